#include "analysis/ring_calibration.h"

#include "analysis/messages.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace harvik::analysis {
namespace {

constexpr double kSlowestCalibrationRpm = 1500;
constexpr double kFastestCalibrationRpm = 3500;
constexpr double kUniformShare = 0.05; // the slowing down changes by less than this
constexpr double kPitchShare = 0.1;    // intervals within this of the smallest are pitches

// The interval i (teeth[i] <= at < teeth[i + 1]) holding a sample time within the teeth.
std::size_t intervalOf(std::span<const double> teeth, double at) {
    const auto it = std::upper_bound(teeth.begin(), teeth.end(), at);
    const auto i = static_cast<std::size_t>(it - teeth.begin());
    return std::clamp<std::size_t>(i, 1, teeth.size() - 1) - 1;
}

// The mean of the values within 10 % of the smallest positive one; nothing without one.
std::optional<double> pitchOf(const std::vector<double>& intervals) {
    double smallest = 0;
    for (double d : intervals)
        smallest = d > 0 && (smallest == 0 || d < smallest) ? d : smallest;
    if (smallest <= 0)
        return std::nullopt;
    double sum = 0;
    int count = 0;
    for (double d : intervals) {
        if (d > 0 && d <= smallest * (1 + kPitchShare)) {
            sum += d;
            ++count;
        }
    }
    return sum / count;
}

// Tooth angles averaged over the revolution triples of a uniform slow-down from 1500-3500 rpm:
// the quadratic through the triple's three revolution starts gives the middle revolution's
// angles. Empty when no triple qualifies.
std::vector<double> calibratedAngles(std::span<const double> teeth, std::size_t a, int t,
                                     double fs) {
    const auto n = static_cast<std::size_t>(t);
    std::vector<double> sums(n + 1, 0.0);
    int used = 0;
    std::optional<double> lastUsedG, lastK;
    for (std::size_t d0 = a; d0 + 2 * n < teeth.size(); d0 += n) {
        const double t0 = teeth[d0] / fs, t1 = teeth[d0 + n] / fs, t2 = teeth[d0 + 2 * n] / fs;
        const double f = 60 / (t1 - t0), g = 60 / (t2 - t1), k = (g - f) / (t2 - t1);
        const bool uniform = lastK && std::fabs(k - *lastK) < kUniformShare * std::fabs(*lastK);
        lastK = k;
        if ((lastUsedG && g >= *lastUsedG) || g >= f || f < kSlowestCalibrationRpm ||
            f > kFastestCalibrationRpm || !uniform)
            continue;
        lastUsedG = g;
        ++used;
        for (std::size_t j = 0; j <= n; ++j) {
            // Lagrange form of the quadratic through (t0, 0), (t1, 360), (t2, 720).
            const double x = teeth[d0 + n + j] / fs;
            sums[j] += 360 * (x - t0) * (x - t2) / ((t1 - t0) * (t1 - t2)) +
                       720 * (x - t0) * (x - t1) / ((t2 - t0) * (t2 - t1)) - 360;
        }
    }
    if (used == 0)
        return {};
    for (double& s : sums)
        s /= used;
    return sums;
}

// Nominal angles from the first revolution's intervals: whole pitches per interval, the
// revolution their sum.
std::vector<double> nominalAngles(std::span<const double> teeth, std::size_t a, int t) {
    const auto n = static_cast<std::size_t>(t);
    std::vector<double> intervals;
    for (std::size_t j = 0; j < n; ++j)
        intervals.push_back(teeth[a + j + 1] - teeth[a + j]);
    const std::optional<double> pitch = pitchOf(intervals);
    if (!pitch)
        return {};
    std::vector<double> pitches{0.0};
    for (double d : intervals)
        pitches.push_back(pitches.back() + std::max(1.0, std::nearbyint(d / *pitch)));
    for (double& p : pitches)
        p *= 360 / pitches.back();
    return pitches;
}

} // namespace

Result<CrankRing> calibrateRing(std::span<const double> teeth, std::span<const double> marks,
                                double fs) {
    const Error unknown = Error::badInput(std::string(efficacy_text::kUnknownRing));
    if (teeth.size() < 2 || marks.size() < 2)
        return unknown;
    CrankRing ring;
    ring.firstInterval = intervalOf(teeth, marks.front());
    const std::size_t last = intervalOf(teeth, marks.back());
    ring.teeth = static_cast<int>(std::nearbyint(static_cast<double>(last - ring.firstInterval) /
                                                 static_cast<double>(marks.size() - 1) / 2));
    const auto n = static_cast<std::size_t>(std::max(ring.teeth, 0));
    if (n < 2 || ring.firstInterval + n >= teeth.size())
        return unknown;
    ring.angles = calibratedAngles(teeth, ring.firstInterval, ring.teeth, fs);
    ring.calibrated = !ring.angles.empty();
    if (!ring.calibrated)
        ring.angles = nominalAngles(teeth, ring.firstInterval, ring.teeth);
    if (ring.angles.empty())
        return unknown;
    ring.angles.back() = ring.angles.front() + 360;

    std::vector<double> widths;
    for (std::size_t j = 0; j < n; ++j)
        widths.push_back(ring.angles[j + 1] - ring.angles[j]);
    const std::optional<double> pitch = pitchOf(widths);
    if (!pitch)
        return unknown;
    int total = 0;
    std::string missing;
    for (double w : widths) {
        const int pitches = std::max(1, static_cast<int>(std::nearbyint(w / *pitch)));
        ring.gaps.push_back(pitches);
        total += pitches;
        if (pitches > 1)
            missing += "-" + std::to_string(pitches - 1);
    }
    ring.text = std::to_string(total) + missing;
    return ring;
}

} // namespace harvik::analysis
