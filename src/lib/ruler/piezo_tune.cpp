// The piezo method: the rising zero crossing of every strong pulsation, one per cylinder, and
// the valve-related turning points around it.
#include "ruler/autotune_methods.h"
#include "ruler/autotune_scale.h"
#include "ruler/cylinders.h"
#include "ruler/messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::ruler::tune {
namespace {

constexpr double kRunSeconds = 0.003;
constexpr double kGapShare = 0.33;      // of the two runs' summed lengths
constexpr double kLowHysteresis = 0.02; // of the run's peak, for the minima before the event
constexpr double kPeakHysteresis = 0.08;
constexpr double kMainPeakShare = 0.66;

struct PiezoRun {
    double crossing = 0; // fractional index of the rising zero crossing
    Run run;
    double peak = 0;
};

// Runs above zero that are long, strong, preceded by a long stretch at or below zero and far
// enough from the previous one. Noise around a crossing makes short runs: they neither count nor
// break the stretch below zero that precedes a long one.
std::vector<PiezoRun> piezoRuns(std::span<const double> v, double largest, std::size_t w,
                                Scan& scan) {
    std::vector<PiezoRun> runs;
    std::size_t below = 0, first = 0, belowBefore = 0;
    double peak = 0;
    bool above = false;
    const auto close = [&](std::size_t last) {
        const Run run{first, last};
        if (run.length() <= w)
            return;
        below = 0;
        if (belowBefore <= w || !(peak > largest / 2))
            return;
        if (!runs.empty()) {
            const Run& prev = runs.back().run;
            if (!(double(first - prev.last) > kGapShare * double(prev.length() + run.length())))
                return;
        }
        const double crossing =
            first == 0 ? 0.0 : double(first - 1) + v[first - 1] / (v[first - 1] - v[first]);
        runs.push_back({crossing, run, peak});
    };
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!scan.at(i))
            return {};
        if (v[i] > 0) {
            if (!above) {
                first = i;
                belowBefore = below;
                peak = v[i];
            }
            above = true;
            peak = std::max(peak, v[i]);
        } else {
            if (above)
                close(i - 1);
            above = false;
            ++below;
        }
    }
    return runs;
}

// Every interval within 0.5 ... 2 times the median interval: a false or a missed event moves
// the mean as well, the median stays.
bool periodic(const std::vector<PiezoRun>& runs) {
    std::vector<double> d;
    for (std::size_t k = 1; k < runs.size(); ++k)
        d.push_back(runs[k].crossing - runs[k - 1].crossing);
    if (d.empty())
        return true;
    std::vector<double> sorted = d;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2),
                     sorted.end());
    const double median = sorted[sorted.size() / 2];
    return std::all_of(d.begin(), d.end(),
                       [&](double x) { return x >= 0.5 * median && x <= 2 * median; });
}

// The turning points around one event: before it the last one or two minima, after it the main
// peak and the minimum after it.
std::vector<std::size_t> valvePoints(std::span<const double> v, const PiezoRun& run,
                                     std::ptrdiff_t from, std::ptrdiff_t to, int valves) {
    std::vector<std::size_t> found;
    const auto start = static_cast<std::size_t>(run.run.first);
    const double low = kLowHysteresis * run.peak;
    std::size_t at = start;
    for (int k = 0; k < (valves < 3 ? 1 : 2); ++k) {
        const auto minimum = turningPoint(v, at, from, -1, Turn::Minimum, low);
        if (!minimum)
            break;
        found.push_back(*minimum);
        const auto rise = turningPoint(v, *minimum, from, -1, Turn::Maximum, low);
        if (!rise)
            break;
        at = *rise;
    }
    const double high = kPeakHysteresis * run.peak;
    at = start;
    std::optional<std::size_t> peak;
    while (const auto p = turningPoint(v, at, to, 1, Turn::Maximum, high)) {
        peak = p;
        if (v[*p] > kMainPeakShare * run.peak)
            break;
        const auto dip = turningPoint(v, *p, to, 1, Turn::Minimum, high);
        if (!dip)
            break;
        at = *dip;
    }
    if (peak) {
        found.push_back(*peak);
        if (const auto after = turningPoint(v, *peak, to, 1, Turn::Minimum, high))
            found.push_back(*after);
    }
    return found;
}

std::vector<RulerPoint> piezoPoints(const RulerState& tuned, const AutotuneRequest& r,
                                    const std::vector<PiezoRun>& runs) {
    const std::span<const double> v = r.signal.values;
    std::vector<RulerPoint> points;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const double position = positionOf(tuned, r.signal, runs[k].crossing);
        if (position < tuned.StartPosition || position > tuned.EndPosition)
            continue;
        const auto from = k > 0 ? std::ptrdiff_t(runs[k - 1].run.last) : std::ptrdiff_t(-1);
        const auto to =
            k + 1 < runs.size() ? std::ptrdiff_t(runs[k + 1].run.first) : std::ptrdiff_t(v.size());
        for (const std::size_t i : valvePoints(v, runs[k], from, to, tuned.RulerValveCount))
            points.push_back(tunePoint(tuned, r, positionOf(tuned, r.signal, double(i)), v[i], {}));
    }
    return points;
}

} // namespace

Result<AutotuneResult> tunePiezo(const RulerState& s, const AutotuneRequest& r, Scan& scan) {
    const std::span<const double> v = r.signal.values;
    const auto w =
        static_cast<std::size_t>(std::max(1.0, roundEven(kRunSeconds / r.signal.period)));
    const std::vector<PiezoRun> runs = piezoRuns(v, extentOf(v).largest, w, scan);
    if (scan.stopped())
        return Error::cancelled();
    if (runs.size() < 2)
        return failure(text::kNoPiezoRuns);
    if (!periodic(runs))
        return failure(text::kPiezoPeriodicity);
    std::vector<double> events;
    for (const PiezoRun& run : runs)
        events.push_back(run.crossing);
    const double step =
        roundEven(kCycleDegrees / static_cast<double>(std::max<std::size_t>(1, s.order.size())));
    auto result = placeOnEvents(s, r.signal, events, step, std::string(text::kStatusPiezo));
    if (result && r.controlPoints) {
        result->replacePoints = true;
        result->points = piezoPoints(tunedState(s, *result), r, runs);
    }
    return result;
}

} // namespace harvik::ruler::tune
