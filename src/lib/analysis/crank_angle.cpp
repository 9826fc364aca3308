/*
 * Converts between sample time and crank angle over the teeth of one range. toothAngle counts
 * whole ring revolutions from the ring's first interval, using floor division so that teeth before
 * it get negative turns, and adds the ring's per-tooth angle. angleAt and sampleAt interpolate
 * linearly between neighbouring teeth.
 */
#include "analysis/crank_angle.h"

#include <algorithm>
#include <cmath>

namespace harvik::analysis {

CrankAngle::CrankAngle(std::span<const double> teeth, const CrankRing& ring)
    : teeth_(teeth.begin(), teeth.end()), ring_(ring) {}

double CrankAngle::toothAngle(std::size_t i) const {
    const auto t = static_cast<std::int64_t>(ring_.teeth);
    const std::int64_t from =
        static_cast<std::int64_t>(i) - static_cast<std::int64_t>(ring_.firstInterval);
    // Floor division: with 60 teeth and firstInterval 2, tooth 0 gives from -2, turns -1 and index
    // 58, so its angle is -360 + angles[58].
    const std::int64_t turns = from >= 0 ? from / t : -((-from + t - 1) / t);
    return static_cast<double>(turns) * 360 +
           ring_.angles[static_cast<std::size_t>(from - turns * t)];
}

std::optional<double> CrankAngle::angleAt(double sample) const {
    if (teeth_.size() < 2 || sample < teeth_.front() || sample > teeth_.back())
        return std::nullopt;
    const auto it = std::upper_bound(teeth_.begin(), teeth_.end(), sample);
    // Capping at the last tooth keeps i + 1 valid when the sample equals the last tooth's time.
    const auto i =
        std::min<std::size_t>(static_cast<std::size_t>(it - teeth_.begin()), teeth_.size() - 1) - 1;
    const double a0 = toothAngle(i), a1 = toothAngle(i + 1);
    return a0 + (a1 - a0) * (sample - teeth_[i]) / (teeth_[i + 1] - teeth_[i]);
}

std::optional<double> CrankAngle::sampleAt(double angle) const {
    if (teeth_.size() < 2 || angle < toothAngle(0) || angle > toothAngle(teeth_.size() - 1))
        return std::nullopt;
    // Revolutions are counted from the ring's first angle, so within falls in [angles.front(),
    // angles.front() + 360).
    const double turns = std::floor((angle - ring_.angles.front()) / 360);
    const double within = angle - turns * 360;
    const auto at = std::upper_bound(ring_.angles.begin(), ring_.angles.end() - 1, within);
    const auto j = static_cast<std::int64_t>(at - ring_.angles.begin()) - 1;
    const std::int64_t i = static_cast<std::int64_t>(ring_.firstInterval) +
                           static_cast<std::int64_t>(turns) * ring_.teeth +
                           std::max<std::int64_t>(j, 0);
    // Clamping keeps k and k + 1 inside the teeth when the ring index runs past either end.
    const auto k = static_cast<std::size_t>(
        std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(teeth_.size()) - 2));
    const double a0 = toothAngle(k), a1 = toothAngle(k + 1);
    return teeth_[k] + (teeth_[k + 1] - teeth_[k]) * (angle - a0) / (a1 - a0);
}

} // namespace harvik::analysis
