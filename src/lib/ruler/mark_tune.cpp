// The first-cylinder-mark method: the heavy pulses of the logic channel about one cycle apart.
#include "ruler/autotune_methods.h"
#include "ruler/autotune_scale.h"
#include "ruler/cylinders.h"
#include "ruler/messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace harvik::ruler::tune {
namespace {

constexpr double kHeavy = 0.8; // of the heaviest pulse: kept whatever its distance

// Samples the current ruler spans per cycle.
double samplesPerCycle(const RulerState& s, const SampledSignal& signal) {
    if (s.Maximum == s.Minimum)
        return 0; // no angle scale: the distance test is left out
    const double fractionPerDegree = (s.EndPosition - s.StartPosition) / (s.Maximum - s.Minimum);
    return std::abs(fractionPerDegree * kCycleDegrees * (s.SigMax - s.SigMin) / signal.period);
}

// Walking from the heaviest pulse forward and then backward, the pulses kept: heavy ones, and
// those whose weight, lowered by their distance's difference from a cycle, stays above half the
// mean.
std::vector<double> keptMarks(const std::vector<Pulse>& pulses, double cycle) {
    double mean = 0, smallest = pulses.front().weight, largest = smallest;
    for (const Pulse& p : pulses) {
        mean += p.weight;
        smallest = std::min(smallest, p.weight);
        largest = std::max(largest, p.weight);
    }
    mean /= static_cast<double>(pulses.size());
    if (2 * smallest < mean) {
        double sum = 0, count = 0;
        for (const Pulse& p : pulses) {
            if (p.weight > mean / 2) {
                sum += p.weight;
                ++count;
            }
        }
        mean = sum / count;
    }
    const auto heaviest = static_cast<std::ptrdiff_t>(
        std::max_element(pulses.begin(), pulses.end(),
                         [](const Pulse& a, const Pulse& b) { return a.weight < b.weight; }) -
        pulses.begin());
    std::vector<double> kept{static_cast<double>(pulses[std::size_t(heaviest)].first)};
    for (const int direction : {1, -1}) {
        double last = kept.front();
        for (std::ptrdiff_t k = heaviest + direction;
             k >= 0 && k < static_cast<std::ptrdiff_t>(pulses.size()); k += direction) {
            const Pulse& p = pulses[std::size_t(k)];
            const double at = static_cast<double>(p.first);
            const double distance = std::abs(at - last);
            const bool near =
                cycle > 0 && (1 - std::abs(distance - cycle) * 0.8 / cycle) * p.weight >= mean / 2;
            if (p.weight >= kHeavy * largest || near) {
                kept.push_back(at);
                last = at;
            }
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

} // namespace

Result<AutotuneResult> tuneMark(const RulerState& s, const AutotuneRequest& r, Scan& scan) {
    if (!scan.at(0))
        return Error::cancelled();
    const std::vector<Pulse> pulses =
        logicPulses(r.signal.values, 1 / r.signal.period, r.logicDigital);
    const std::vector<double> marks =
        pulses.empty() ? std::vector<double>{} : keptMarks(pulses, samplesPerCycle(s, r.signal));
    if (marks.size() < 2)
        return failure(text::kNoMarks);
    return placeOnEvents(s, r.signal, marks, kCycleDegrees, std::string(text::kStatusMark),
                         {roundEven(s.SparkAngle), {}});
}

} // namespace harvik::ruler::tune
