// The crank-sensor method: the teeth of a wheel with a gap, completed across the gaps and
// numbered from the first tooth after a gap; the tooth at the reference angle is found by its
// number.
#include "ruler/autotune_methods.h"
#include "ruler/autotune_scale.h"
#include "ruler/messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::ruler::tune {
namespace {

// The shortest accepted half-wave, in seconds. teethOf turns it into samples, e.g. 25 samples at
// 1,000,000 samples per second, and both half-waves of a tooth must be longer than that.
constexpr double kHalfWaveSeconds = 0.000025;
constexpr int kMinTeeth = 5;
// 10^0.7 is about 5, so levelsOf gives up when one group outnumbers the other more than about five
// to one; e.g. 600 upper against 100 lower samples gives log10(6) ≈ 0.78.
constexpr double kMaxGroupRatio = 0.7; // |log10(upper / lower)|
// The signal counts as square when fewer than 5 % of its samples lie strictly between the two
// detection levels. Square teeth are placed at the falling edge instead of by centroids.
constexpr double kSquareShare = 0.05;
constexpr double kEdgeShare = 0.75;

// Gives the remainder in [0, n) for positive n, unlike %, which keeps the sign of a: floorMod(-3,
// 60) is 57.
std::int64_t floorMod(std::int64_t a, std::int64_t n) {
    const std::int64_t r = a % n;
    return r < 0 ? r + n : r;
}

// Detection (2) and acceptance (3) levels above and below the mean.
struct Levels {
    // m is the mean; h2 and l2 lie 20 % and h3 and l3 30 % of the way from m to the upper and
    // lower group means, e.g. m 0, upper 1, lower -1 give 0.2, -0.2, 0.3, -0.3.
    double m = 0, h2 = 0, l2 = 0, h3 = 0, l3 = 0;
    bool square = false;
};

// The mean skips samples the scan does not pass, and the split into groups stops at the first such
// sample; the caller checks scan.stopped() before using the result. Samples within 0.1 * (d - m)
// of the mean, d being the mean absolute deviation, join neither group. An empty group or
// unbalanced counts give nullopt, which the caller reports as an asymmetric signal.
std::optional<Levels> levelsOf(std::span<const double> v, Scan& scan) {
    double sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        sum += scan.at(i) ? v[i] : 0;
    const double n = static_cast<double>(v.size());
    const double m = sum / n;
    double deviation = 0;
    for (const double x : v)
        deviation += std::abs(x - m);
    const double d = deviation / n;
    double upper = 0, lower = 0, upperCount = 0, lowerCount = 0;
    scan.nextPass();
    for (std::size_t i = 0; i < v.size() && scan.at(i); ++i) {
        if (v[i] > m + 0.1 * (d - m)) {
            upper += v[i];
            ++upperCount;
        } else if (v[i] < m - 0.1 * (d - m)) {
            lower += v[i];
            ++lowerCount;
        }
    }
    if (upperCount == 0 || lowerCount == 0 ||
        std::abs(std::log10(upperCount / lowerCount)) > kMaxGroupRatio)
        return std::nullopt;
    const double u = upper / upperCount, l = lower / lowerCount;
    Levels lv{m, m + 0.2 * (u - m), m - 0.2 * (m - l), m + 0.3 * (u - m), m - 0.3 * (m - l)};
    const auto between =
        std::count_if(v.begin(), v.end(), [&](double x) { return x > lv.l2 && x < lv.h2; });
    lv.square = static_cast<double>(between) < kSquareShare * n;
    return lv;
}

// A half-wave: from its first to its last sample beyond the detection level; noise that brings
// the signal back between the levels for a moment does not end it, only the other side does.
struct HalfWave {
    std::size_t first = 0;
    std::size_t last = 0;
    double sum = 0;   // of the samples beyond the level
    double count = 0; // samples beyond the level
    double mean() const { return sum / count; }
    std::size_t length() const { return last - first + 1; }
    void add(std::size_t i, double x) {
        last = i;
        sum += x;
        ++count;
    }
};

// The centroid of the samples beyond 75 % of the way from `level` to the half-wave's extreme.
double edgeCentroid(std::span<const double> v, const HalfWave& h, double level, bool high) {
    double extreme = v[h.first];
    for (std::size_t i = h.first; i <= h.last; ++i)
        extreme = high ? std::max(extreme, v[i]) : std::min(extreme, v[i]);
    const double edge = level + kEdgeShare * (extreme - level);
    double moment = 0, mass = 0;
    for (std::size_t i = h.first; i <= h.last; ++i) {
        const double beyond = high ? v[i] - edge : edge - v[i];
        if (beyond >= 0) {
            // The tiny addend keeps mass above zero when every sample reached sits exactly on the
            // edge, so the result is then their mean index instead of 0/0.
            moment += static_cast<double>(i) * (beyond + 1e-300);
            mass += beyond + 1e-300;
        }
    }
    return moment / mass;
}

// Limits a half-wave mean to twice the acceptance level's distance from m when it lies further
// than 2.5 times that distance.
double limited(double mean, double m, double acceptance) {
    // Example with m 0 and acceptance 0.3: a mean of 1.0 lies beyond 0.75 and becomes 0.6, while a
    // mean of 0.7 stays, so one outsized tooth cannot drag the adapted levels far.
    const double reach = acceptance - m;
    return std::abs(mean - m) > 2.5 * std::abs(reach) ? m + 2 * reach : mean;
}

// The tooth positions (fractional indices).
std::vector<double> teethOf(std::span<const double> v, Levels lv, double rate, Scan& scan) {
    const auto shortest = static_cast<std::size_t>(roundEven(kHalfWaveSeconds * rate));
    std::vector<double> teeth;
    // lv was passed by value, so the level adaptation in judge lasts only for this call.
    HalfWave high, low;
    enum class Side { None, High, Low } side = Side::None;
    // Nothing is recorded until the signal has once gone below l2, so the first high half-wave is
    // a whole one and not one cut off by the start of the data.
    bool armed = false;
    // When a new high half-wave begins: the pair before it, and the levels adapted to it.
    const auto judge = [&] {
        // A pair is judged only when a following high half-wave begins, so the last high/low pair
        // of the data never becomes a tooth. The negated comparisons also reject a NaN mean.
        if (high.length() <= shortest || low.length() <= shortest || !(high.mean() > lv.h3) ||
            !(low.mean() < lv.l3))
            return;
        // For square signals the tooth is the falling edge, half a sample after the last high
        // sample; otherwise it is the average of the high half-wave's peak centroid and the low
        // half-wave's trough centroid.
        teeth.push_back(lv.square ? static_cast<double>(high.last) + 0.5
                                  : 0.5 * (edgeCentroid(v, high, lv.h2, true) +
                                           edgeCentroid(v, low, lv.l2, false)));
        const double hm = limited(high.mean(), lv.m, lv.h3);
        const double lm = limited(low.mean(), lv.m, lv.l3);
        // Each level moves halfway toward where this tooth puts it: with m 0, h3 0.3 and a limited
        // high mean of 1, h3 becomes (0.5 + 0.3) / 2 = 0.4, and h2 stays (0.2 + 0.2) / 2 = 0.2.
        lv.h3 = ((hm - lv.m) / 2 + lv.m + lv.h3) / 2;
        lv.l3 = ((lm - lv.m) / 2 + lv.m + lv.l3) / 2;
        lv.h2 = (0.2 * (hm - lv.m) + lv.m + lv.h2) / 2;
        lv.l2 = (0.2 * (lm - lv.m) + lv.m + lv.l2) / 2;
    };
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Returns no teeth at all once the scan stops passing samples; the caller then reports
        // cancellation.
        if (!scan.at(i))
            return {};
        const double x = v[i];
        if (!armed) {
            armed = x < lv.l2;
            continue;
        }
        if (x > lv.h2) {
            if (side == Side::Low)
                judge();
            if (side != Side::High)
                high = HalfWave{i, i, 0, 0};
            side = Side::High;
            high.add(i, x);
        } else if (x < lv.l2 && side != Side::None) {
            if (side == Side::High)
                low = HalfWave{i, i, 0, 0};
            side = Side::Low;
            low.add(i, x);
        }
    }
    return teeth;
}

// The teeth completed across the gaps, each with its number (from 1 after a gap) and whether it
// was detected.
struct Wheel {
    std::vector<double> positions;
    std::vector<std::int32_t> numbers;
    std::vector<bool> detected;
};

// Example for a 60-2 wheel with teeth 10 samples apart: ordinary intervals round to 1 pitch, and a
// gap of 30 samples rounds to 3 = missing + 1 pitches and is kept. An interval of 20 samples (2
// pitches) fails as a periodicity error.
Result<Wheel> completeWheel(const std::vector<double>& teeth, const CrankWheel& w) {
    std::vector<double> d;
    for (std::size_t k = 1; k < teeth.size(); ++k)
        d.push_back(teeth[k] - teeth[k - 1]);
    // The smallest interval is taken as the tooth pitch, and at least two intervals within 10 %
    // above it must exist.
    const double pitch = d.empty() ? 0 : *std::min_element(d.begin(), d.end());
    const auto regular =
        std::count_if(d.begin(), d.end(), [&](double x) { return x <= 1.1 * pitch; });
    if (teeth.size() < kMinTeeth || regular < 2 || !(pitch > 0))
        return failure(text::kCrankTooFewTeeth);
    const std::int32_t present = w.teeth - w.missing;
    std::vector<std::size_t> gaps; // index of the interval
    for (std::size_t k = 0; k < d.size(); ++k) {
        const double pitches = roundEven(d[k] / pitch);
        if (pitches == w.missing + 1)
            gaps.push_back(k);
        else if (pitches > 1)
            return failure(text::kCrankPeriodicity);
    }
    if (gaps.empty())
        return failure(text::kCrankNoGap);
    // The first gap must come within the first present intervals, and later gaps exactly present
    // intervals apart, e.g. every 58 intervals on a 60-2 wheel.
    if (gaps.front() >= static_cast<std::size_t>(present))
        return failure(text::kCrankPeriodicity);
    for (std::size_t g = 1; g < gaps.size(); ++g)
        if (gaps[g] - gaps[g - 1] != static_cast<std::size_t>(present))
            return failure(text::kCrankPeriodicity);
    Wheel wheel;
    std::int64_t firstAfterGap = 0;
    for (std::size_t k = 0; k < teeth.size(); ++k) {
        wheel.positions.push_back(teeth[k]);
        wheel.detected.push_back(true);
        if (k < d.size() && std::find(gaps.begin(), gaps.end(), k) != gaps.end()) {
            // Fills each gap with missing evenly spaced undetected teeth, e.g. at a third and two
            // thirds of the gap interval when two are missing. Right after the fill, the size is
            // the index of the first tooth after the first gap.
            for (std::int32_t q = 1; q <= w.missing; ++q) {
                wheel.positions.push_back(teeth[k] + d[k] * q / (w.missing + 1));
                wheel.detected.push_back(false);
            }
            if (k == gaps.front())
                firstAfterGap = static_cast<std::int64_t>(wheel.positions.size());
        }
    }
    // Numbering counts from the first tooth after the first gap and wraps through the wheel's
    // count. On a 60-2 wheel that tooth gets 1, the two filled teeth before it get 59 and 60, and
    // the teeth before the first gap count backward from 58.
    for (std::size_t k = 0; k < wheel.positions.size(); ++k)
        wheel.numbers.push_back(
            static_cast<std::int32_t>(floorMod(std::int64_t(k) - firstAfterGap, w.teeth) + 1));
    return wheel;
}

} // namespace

std::optional<Error> checkWheel(const CrankWheel& w) {
    if (w.teeth < 1 || w.missing < 1 || w.tdcTooth < 1) {
        std::string missing(text::kCrankParametersMissing);
        for (const auto& [value, line] : {std::pair{w.teeth, text::kCrankMissingTeeth},
                                          std::pair{w.missing, text::kCrankMissingSkip},
                                          std::pair{w.tdcTooth, text::kCrankMissingTdc}})
            if (value < 1)
                missing += line;
        return failure(missing);
    }
    // Rejects a wheel with less than one whole degree per tooth or with fewer than two present
    // teeth.
    if (360 / w.teeth < 1 || w.teeth - w.missing < 2)
        return failure(text::kCrankParametersInvalid);
    return std::nullopt;
}

Result<AutotuneResult> tuneCrank(const RulerState& s, const AutotuneRequest& r, Scan& scan) {
    const std::span<const double> v = r.signal.values;
    const auto levels = levelsOf(v, scan);
    // Cancellation is checked before the nullopt, because the scan may have cut levelsOf short.
    if (scan.stopped())
        return Error::cancelled();
    if (!levels)
        return failure(text::kCrankAsymmetric);
    scan.nextPass();
    const std::vector<double> teeth = teethOf(v, *levels, 1 / r.signal.period, scan);
    if (scan.stopped())
        return Error::cancelled();
    auto wheel = completeWheel(teeth, r.wheel);
    if (!wheel)
        return wheel.failure();
    // Example: 60 teeth give 6 degrees, 36 give 10.
    const double a = 360 / r.wheel.teeth; // whole degrees per tooth
    const double g = referenceAngle(s.Minimum, a);
    // The tooth number at the reference angle, counting from the TDC tooth at angle 0. With a 6, g
    // 12 and TDC tooth 20 on a 60-tooth wheel: floorMod(2 + 19, 60) + 1 = 22.
    const auto target = static_cast<std::int32_t>(
        floorMod(static_cast<std::int64_t>(g / a) + r.wheel.tdcTooth - 1, r.wheel.teeth) + 1);
    const auto candidate = [&](std::size_t k) {
        return wheel->numbers[k] == target;
    };
    std::vector<double> positions;
    for (const double p : wheel->positions)
        positions.push_back(positionOf(s, r.signal, p));
    // Fails unless some tooth carrying the target number lies near the reference angle.
    if (!nearestEvent(s, positions, g, candidate))
        return failure(text::kCrankNoMatch);
    auto result =
        placeOnEvents(s, r.signal, wheel->positions, a, crankStatusText(r.wheel), {0, candidate});
    // Control points replace the existing ones and mark only detected teeth inside the tuned
    // ruler's start and end, each labelled with its tooth number. Filled-in teeth get none.
    if (result && r.controlPoints) {
        const RulerState tuned = tunedState(s, *result);
        result->replacePoints = true;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            if (wheel->detected[k] && positions[k] >= tuned.StartPosition &&
                positions[k] <= tuned.EndPosition)
                result->points.push_back(tunePoint(tuned, r, positions[k], levels->m,
                                                   std::to_string(wheel->numbers[k])));
        }
    }
    return result;
}

} // namespace harvik::ruler::tune
