/*
 * Measures, for each firing-order position and each engine cycle, how much the crank speeds up
 * across the power stroke, and averages that into idle, load and compression bars. crankSpeed
 * turns consecutive teeth into an rpm series. cylinderEfficacy walks 720-degree cycles from the
 * origin angle and classifies each cycle by its own speed against the previous cycle's. It uses
 * runDownSpan on the rpm series to find the run-down cycles. Every angle-to-time lookup goes
 * through CrankAngle::sampleAt, and the walk ends at the first cycle that cannot be placed in
 * time.
 */
#include "analysis/cylinder_efficacy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace harvik::analysis {
namespace {

// One cycle is two crank revolutions, and each firing-order position gets this divided by the
// cylinder count.
constexpr double kCycleDegrees = 720;
// Speeds in degrees per second: idle 600-1200 rpm, load 1500-5000 rpm.
constexpr double kIdleLow = 3600, kIdleHigh = 7200, kIdleSteadyShare = 0.05;
constexpr double kLoadLow = 9000, kLoadHigh = 30000;
constexpr double kRunDownBelowRpm = 600;  // the engine has stopped turning on its own
constexpr double kRunDownFromRpm = 2600;  // the run-down starts after the last faster tooth
constexpr double kCompressionSpan = 0.25; // the compression bar's full scale

// The start angles between which cycles count as run-down: from the last tooth faster than
// 2600 rpm (or the start) to the last tooth, when the last speed is below 600 rpm.
struct AngleSpan {
    // With from above to, no start angle satisfies from <= start <= to, so no cycle counts as
    // run-down.
    double from = 1, to = 0; // empty by default
};

// speed[k] covers the interval ending at tooth k+1, so the last entry ends at tooth speed.size(),
// and the fast entry found scanning back starts the span at tooth k+1. With no entry above 2600
// rpm, from stays at minus infinity and the span begins at the start.
AngleSpan runDownSpan(const CrankAngle& crank, const std::vector<SeriesPoint>& speed) {
    if (speed.empty() || speed.back().value >= kRunDownBelowRpm)
        return {};
    AngleSpan span{-std::numeric_limits<double>::infinity(), crank.toothAngle(speed.size())};
    for (std::size_t k = speed.size(); k-- > 0;) {
        if (speed[k].value > kRunDownFromRpm) {
            span.from = crank.toothAngle(k + 1);
            break;
        }
    }
    return span;
}

struct Sums {
    double idle = 0, load = 0, runDown = 0;
    int idleCount = 0, loadCount = 0, runDownCount = 0;
};

} // namespace

// Degrees per second divided by 6 is rpm: 6 degrees in 1 ms is 6000 deg/s, which is 1000 rpm. The
// series has one point fewer than the teeth, and it is empty below two teeth.
std::vector<SeriesPoint> crankSpeed(const CrankAngle& crank, double fs) {
    std::vector<SeriesPoint> out;
    for (std::size_t i = 1; i < crank.teeth(); ++i) {
        const double seconds = (crank.toothSample(i) - crank.toothSample(i - 1)) / fs;
        const double degrees = crank.toothAngle(i) - crank.toothAngle(i - 1);
        out.push_back({crank.toothSample(i) / fs, degrees / 6 / seconds});
    }
    return out;
}

EfficacyBars cylinderEfficacy(const CrankAngle& crank, const std::vector<SeriesPoint>& speed,
                              const std::vector<std::uint8_t>& order, std::size_t syncPosition,
                              double origin, double fs) {
    const std::size_t n = order.size();
    const double sector = kCycleDegrees / static_cast<double>(n);
    // For n = 4, before = 49.5 and after = 130.5. The speed before the stroke is then taken over
    // [a - 49.5, a + 9] and the speed in it over [a + 9, a + 130.5].
    const double before = 234.0 / static_cast<double>(n) - 9; // the speed before the stroke
    const double after = 486.0 / static_cast<double>(n) + 9;  // the speed in the stroke
    EfficacyBars bars;
    for (std::size_t p = 0; p < n; ++p)
        bars.cylinders.push_back({order[(syncPosition + p) % n], {}, 0, 0, 0});
    std::vector<Sums> sums(n);
    const AngleSpan runDown = runDownSpan(crank, speed);
    const auto seconds = [&](double angle) -> std::optional<double> {
        const std::optional<double> sample = crank.sampleAt(angle);
        return sample ? std::optional(*sample / fs) : std::nullopt;
    };
    double previousSpeed = 0;
    for (int c = 0;; ++c) {
        const double start = origin + c * kCycleDegrees;
        const auto t0 = seconds(start), tEnd = seconds(start + kCycleDegrees);
        if (!t0 || !tEnd || *tEnd - *t0 <= 0)
            break;
        const double duration = *tEnd - *t0;
        const double s = kCycleDegrees / duration;
        // The first cycle compares with itself, so it passes the steadiness test of idle but can
        // never count as load, which needs s > s0.
        const double s0 = c == 0 ? s : previousSpeed;
        previousSpeed = s;
        // For example, s = 5000 and s0 = 4900 deg/s give 100 / 5000 = 0.02, below 0.05, so the
        // cycle is steady.
        const bool idle =
            s >= kIdleLow && s <= kIdleHigh && std::fabs(s - s0) / s < kIdleSteadyShare;
        const bool load = s >= kLoadLow && s <= kLoadHigh && (s - s0) / s > 0;
        const bool down = start >= runDown.from && start <= runDown.to;
        bars.idleCycles += idle;
        bars.loadCycles += load;
        bars.runDownCycles += down;
        for (std::size_t p = 0; p < n; ++p) {
            const double a = start + static_cast<double>(p) * sector;
            const auto t1 = seconds(a - before), t2 = seconds(a + 9), t3 = seconds(a + after);
            const auto tdc = seconds(a);
            if (!t1 || !t2 || !t3 || !tdc || *t2 <= *t1 || *t3 <= *t2)
                continue;
            // v and w are mean speeds in deg/s over the two intervals, and their difference over
            // the first interval's duration is an acceleration in deg/s².
            const double v = (before + 9) / (*t2 - *t1);
            const double w = (after - 9) / (*t3 - *t2);
            const double acceleration = (w - v) / (*t2 - *t1);
            bars.cylinders[p].acceleration.push_back({*tdc, acceleration / 1000});
            Sums& sum = sums[p];
            if (idle) {
                // Idle and load add the speed gain relative to this cycle's speed. Run-down adds
                // the acceleration scaled by the cycle duration and divided by the previous
                // cycle's speed.
                sum.idle += (w - v) / s;
                ++sum.idleCount;
            }
            if (load) {
                sum.load += (w - v) / s;
                ++sum.loadCount;
            }
            if (down) {
                sum.runDown += acceleration * duration / s0;
                ++sum.runDownCount;
            }
        }
    }
    std::vector<double> r(n, 0.0);
    for (std::size_t p = 0; p < n; ++p) {
        const Sums& sum = sums[p];
        CylinderEfficacy& cyl = bars.cylinders[p];
        // The averages become per cent, and a position with no qualifying cycle gets 0.
        cyl.idle = sum.idleCount > 0 ? sum.idle / sum.idleCount * 100 : 0;
        cyl.load = sum.loadCount > 0 ? sum.load / sum.loadCount * 100 : 0;
        r[p] = sum.runDownCount > 0 ? sum.runDown / sum.runDownCount : 0;
    }
    // analyseEfficacy rejects an empty order, so r holds at least one entry.
    const double best = *std::max_element(r.begin(), r.end());
    for (std::size_t p = 0; p < n; ++p)
        bars.cylinders[p].compression = (r[p] + kCompressionSpan - best) * 100 / kCompressionSpan;
    return bars;
}

} // namespace harvik::analysis
