/*
 * Shared helpers for walking samples. A Scan is asked at every sample through at(), which only
 * calls report at multiples of 65536, so progress and stop checks stay cheap; runsAbove returns
 * nothing once it sees a stop. RunningSums builds its prefix sums once, so any window mean costs
 * one subtraction and one division. logicPulses picks pulse rules for a digital or an analogue
 * logic channel and hands them to pulsesBy. pulsesBy groups on-samples into pulses and lets
 * closePulse drop or merge them.
 */
#include "ruler/autotune_signal.h"

#include "util/rounding.h"

#include <algorithm>
#include <functional>

namespace harvik::ruler::tune {

Scan::Scan(const AutotuneControl& control, std::size_t samples, int passes)
    : control_(control), total_(static_cast<double>(samples) * passes), samples_(samples) {}

bool Scan::report(std::size_t i) {
    if (control_.stop.stop_requested()) {
        // Remembered so a caller can tell a stopped scan from one that simply found nothing.
        stopped_ = true;
        return false;
    }
    if (control_.progress && total_ > 0)
        control_.progress(std::min(1.0, (static_cast<double>(pass_ * samples_ + i)) / total_));
    return true;
}

RunningSums::RunningSums(std::span<const double> values)
    : size_(values.size()), prefix_(new double[values.size() + 1]) {
    // prefix_[i] is the sum of the first i values, so the sum over [from, to) is prefix_[to] -
    // prefix_[from].
    prefix_[0] = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        prefix_[i + 1] = prefix_[i] + values[i];
}

double RunningSums::mean(std::ptrdiff_t from, std::ptrdiff_t to) const {
    const auto n = static_cast<std::ptrdiff_t>(size());
    // After clamping, the window always holds at least one value. Example, size 10: mean(12, 15)
    // becomes [9, 10), which is values[9]; mean(-3, -1) becomes [0, 1), which is values[0].
    from = std::clamp<std::ptrdiff_t>(from, 0, n - 1);
    to = std::clamp<std::ptrdiff_t>(to, from + 1, n);
    return (prefix_[static_cast<std::size_t>(to)] - prefix_[static_cast<std::size_t>(from)]) /
           static_cast<double>(to - from);
}

Extent extentOf(std::span<const double> values) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // An empty span gives an Extent of zeros.
    return lo == values.end() ? Extent{} : Extent{*lo, *hi};
}

std::vector<Run> runsAbove(std::span<const double> values, double level, std::size_t w,
                           Scan& scan) {
    // A w of 0 is treated as 1.
    w = std::max<std::size_t>(w, 1);
    std::vector<Run> runs;
    bool inRun = false;
    std::size_t first = 0, lastAbove = 0, below = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!scan.at(i))
            return {};
        if (values[i] > level) {
            if (!inRun)
                first = i;
            inRun = true;
            // lastAbove marks the run's end, so the trailing samples below the level are not part
            // of it.
            lastAbove = i;
            below = 0;
        } else if (inRun && ++below >= w) {
            if (lastAbove - first + 1 >= w)
                runs.push_back({first, lastAbove});
            inRun = false;
        }
    }
    return runs;
}

double centroid(std::span<const double> values, const Run& run, double floor) {
    double moment = 0, mass = 0;
    for (std::size_t i = run.first; i <= run.last; ++i) {
        const double h = values[i] - floor;
        moment += static_cast<double>(i - run.first) * h;
        mass += h;
    }
    // If no sample rises above floor, the middle of the run is used. Example: run 4 to 6 with
    // heights 1, 2, 1 gives moment 4 and mass 4, so 4 + 1 = 5.
    return static_cast<double>(run.first) + (mass > 0 ? moment / mass : 0.5 * (run.length() - 1));
}

std::optional<std::size_t> turningPoint(std::span<const double> values, std::size_t from,
                                        std::ptrdiff_t limit, int direction, Turn turn,
                                        double hysteresis) {
    const double sign = turn == Turn::Minimum ? 1 : -1; // search the minimum of sign * value
    double extreme = sign * values[from];
    std::size_t at = from;
    for (auto i = static_cast<std::ptrdiff_t>(from); i != limit; i += direction) {
        const double x = sign * values[static_cast<std::size_t>(i)];
        // A rise of at most hysteresis neither moves the extreme nor ends the search. Example,
        // minimum search with hysteresis 1 over 5, 3, 3.5, 2, 4.5: the extreme moves to 3, then 2,
        // and 4.5 > 3 returns the index of 2.
        if (x < extreme) {
            extreme = x;
            at = static_cast<std::size_t>(i);
        } else if (x > extreme + hysteresis) {
            return at;
        }
    }
    // The limit was reached before the signal left its extreme by more than the hysteresis.
    return std::nullopt;
}

namespace {

// The rules of one kind of logic pulse.
struct PulseRules {
    std::function<bool(double)> on;     // the sample belongs to a pulse
    std::function<double(double)> mass; // what an on-sample adds to the weight
    double endGap;                      // samples off that end a pulse (more than)
    double minLength;                   // samples a pulse must exceed
    double mergeLength;                 // merge pulses shorter than this (0: never)
};

void closePulse(std::vector<Pulse>& pulses, const Pulse& p, const PulseRules& rules) {
    const auto length = [](const Pulse& q) {
        return static_cast<double>(q.last - q.first + 1);
    };
    // Pulses no longer than minLength are dropped before any merge.
    if (!(length(p) > rules.minLength))
        return;
    if (!pulses.empty() && rules.mergeLength > 0) {
        Pulse& prev = pulses.back();
        const double gap = static_cast<double>(p.first - prev.last);
        // Example: a previous pulse of 10 samples, a new one of 8, gap 20 < 2 x 18: both are
        // merged into one pulse, and the samples in the gap add no weight.
        if (length(prev) < rules.mergeLength && length(p) < rules.mergeLength &&
            gap < 2 * (length(prev) + length(p))) {
            prev.last = p.last;
            prev.weight += p.weight;
            return;
        }
    }
    pulses.push_back(p);
}

std::vector<Pulse> pulsesBy(std::span<const double> values, const PulseRules& rules) {
    std::vector<Pulse> pulses;
    std::optional<Pulse> open;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (rules.on(values[i])) {
            if (!open)
                open = Pulse{i, i, 0};
            open->last = i;
            open->weight += rules.mass(values[i]);
        } else if (open && static_cast<double>(i - open->last) > rules.endGap) {
            closePulse(pulses, *open, rules);
            open.reset();
        }
    }
    // A pulse still open at the last sample is closed too.
    if (open)
        closePulse(pulses, *open, rules);
    return pulses;
}

// A sample between the two levels belongs to neither side.
constexpr double kAnalogueHigh = 0.546875;
constexpr double kAnalogueLow = 0.453125;

} // namespace

std::vector<Pulse> logicPulses(std::span<const double> values, double rate, bool digital) {
    if (digital) {
        const auto ones = static_cast<double>(
            std::count_if(values.begin(), values.end(), [](double v) { return v >= 0.5; }));
        const double zeros = static_cast<double>(values.size()) - ones;
        // Example: 1000 samples with 150 ones: 850 > 600, so the ones are the pulses. With neither
        // level four times the other there are no pulses.
        if (!(zeros > 4 * ones) && !(ones > 4 * zeros))
            return {};
        const bool rare = zeros > 4 * ones;
        return pulsesBy(values,
                        {[rare](double v) { return (v >= 0.5) == rare; },
                         [](double) { return 1.0; }, 0.5e-3 * rate, 0.05e-3 * rate, 3.5e-3 * rate});
    }
    double up = 0, down = 0;
    for (const double v : values) {
        // Only the distance beyond 0.5 of samples outside the band is summed.
        up += v > kAnalogueHigh ? v - 0.5 : 0;
        down += v < kAnalogueLow ? 0.5 - v : 0;
    }
    if (!(up > 2 * down) && !(down > 2 * up))
        return {};
    const bool high = up > 2 * down;
    return pulsesBy(values,
                    {[high](double v) { return high ? v > kAnalogueHigh : v < kAnalogueLow; },
                     [](double v) { return std::abs(v - 0.5); }, 1e-3 * rate, 1e-3 * rate, 0});
}

} // namespace harvik::ruler::tune
