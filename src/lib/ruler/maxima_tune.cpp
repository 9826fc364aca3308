// The maximum methods: the ruler's ends move to the nearest strong maxima, the scale stays
// continuous.
#include "ruler/autotune_methods.h"
#include "ruler/autotune_scale.h"
#include "ruler/messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::ruler::tune {
namespace {

// The shortest run that is kept, in seconds. It is multiplied by the sample rate, rounded and
// never allowed below one sample: 0.0005 s at 100000 samples per second gives 50.
constexpr double kRunSeconds = 0.0005;
constexpr double kHysteresis = 0.05; // of the signal's span
// A candidate one ruler length away from an end keeps half its strength in the score, and one two
// lengths away keeps none.
constexpr double kDistanceWeight = 0.5;

struct Candidate {
    double index = 0;
    double strength = 0;
};

// Strength is the run's mean height above the lowest value, divided by half the span. A run
// averaging at the midpoint scores 1, and a run at the very top scores 2.
std::vector<Candidate> meanMaxima(std::span<const double> v, double rate, Scan& scan) {
    const Extent e = extentOf(v);
    const double half = (e.largest - e.smallest) / 2;
    const auto w = static_cast<std::size_t>(std::max(1.0, roundEven(kRunSeconds * rate)));
    std::vector<Candidate> out;
    for (const Run& run : runsAbove(v, e.smallest + half, w, scan)) {
        double mass = 0;
        for (std::size_t i = run.first; i <= run.last; ++i)
            mass += v[i] - e.smallest;
        out.push_back({centroid(v, run, e.smallest), mass / double(run.length()) / half});
    }
    return out;
}

// A hysteresis peak finder. It arms once the signal rises h above its lowest value since the last
// peak, and it records the highest sample once the signal falls h below it. A peak still open at
// the end of the signal is dropped.
std::vector<Candidate> peakMaxima(std::span<const double> v, Scan& scan) {
    const Extent e = extentOf(v);
    const double h = kHysteresis * (e.largest - e.smallest);
    std::vector<Candidate> out;
    double low = v.front(), high = v.front();
    std::size_t highAt = 0;
    bool armed = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!scan.at(i))
            return {};
        if (!armed) {
            low = std::min(low, v[i]);
            if (v[i] > low + h) {
                armed = true;
                high = v[i];
                highAt = i;
            }
        } else if (v[i] > high) {
            high = v[i];
            highAt = i;
        } else if (v[i] < high - h) {
            out.push_back({double(highAt), (high - e.smallest) / h});
            armed = false;
            low = v[i];
        }
    }
    return out;
}

} // namespace

Result<AutotuneResult> tuneMaximum(const RulerState& s, const AutotuneRequest& r, Scan& scan) {
    const bool mean = r.method == AutotuneMethod::MeanMaximum;
    std::vector<Candidate> candidates = mean
                                            ? meanMaxima(r.signal.values, 1 / r.signal.period, scan)
                                            : peakMaxima(r.signal.values, scan);
    // This is checked before the count, because a cancelled scan returns no candidates and must
    // not be reported as lacking maxima.
    if (scan.stopped())
        return Error::cancelled();
    if (candidates.size() < 2)
        return failure(text::kNoMaxima);
    const double length = s.EndPosition - s.StartPosition;
    std::vector<double> ends;
    // The start picks first and its winner is erased, so the end never takes the same maximum.
    for (const double end : {s.StartPosition, s.EndPosition}) {
        const auto score = [&](const Candidate& c) {
            if (!(length > 0)) // coinciding ends: the strongest
                return c.strength;
            const double distance = std::abs(end - positionOf(s, r.signal, c.index));
            // For example, with a length of 0.4 and a candidate 0.2 from this end: (1 - 0.2 × 0.5
            // / 0.4) × strength = 0.75 × strength.
            return (1 - distance * kDistanceWeight / length) * c.strength;
        };
        const auto best = std::max_element(
            candidates.begin(), candidates.end(),
            [&](const Candidate& a, const Candidate& b) { return score(a) < score(b); });
        ends.push_back(positionOf(s, r.signal, best->index));
        candidates.erase(best);
    }
    // The end's pick can lie before the start's, hence the sort.
    std::sort(ends.begin(), ends.end());
    AutotuneResult result;
    result.StartPosition = ends[0];
    result.EndPosition = ends[1];
    result.statusText = mean ? text::kStatusMeanMaximum : text::kStatusPeakMaximum;
    return result;
}

} // namespace harvik::ruler::tune
