/*
 * Provides the numbers for the recorder's live display. followUpdate and visibleSamples are pure
 * functions of their arguments, while RedrawPacer keeps the last draw time and a pending flag
 * between calls.
 */
#include "scope/recorder_follow.h"

#include <algorithm>
#include <cmath>

namespace harvik::scope {
namespace {

constexpr double kMarginSamples = 10;

} // namespace

FollowUpdate followUpdate(const FollowInput& in) {
    FollowUpdate out;
    const double m0 = static_cast<double>(in.previous);
    const double m = static_cast<double>(in.current);
    // With M0 = 1000 and a 200-sample window this is 0.8, so a view ending at 0.7 stays where it
    // is.
    const double keepBefore = in.previous == 0 ? 0 : (m0 - static_cast<double>(in.window)) / m0;
    out.followEnd = !(in.chartHasData && in.visibleEnd < keepBefore);
    out.totalDuration = in.rate > 0 && m > 1 ? (m - 1) / in.rate : 0;
    // The ratio stays 1 while there is at most one sample or no earlier count.
    out.shrinkRatio = m > 1 && m0 >= 1 ? (m0 - 1) / (m - 1) : 1;
    return out;
}

SampleRange visibleSamples(double start, double end, std::uint64_t total,
                           std::int64_t earliestShift, std::int64_t latestShift) {
    const double m = static_cast<double>(total);
    // A positive latest shift pulls the first sample earlier, and a negative earliest shift pushes
    // the last one later. For start 0.5, end 0.6 and M = 1000 with no shifts the range is [490,
    // 610].
    const double lo = std::floor(start * m - kMarginSamples) -
                      static_cast<double>(std::max<std::int64_t>(latestShift, 0));
    const double hi = std::ceil(end * m + kMarginSamples) -
                      static_cast<double>(std::min<std::int64_t>(earliestShift, 0));
    const auto clampTo = [m](double v) {
        return static_cast<std::uint64_t>(std::clamp(v, 0.0, m));
    };
    return {clampTo(lo), clampTo(hi)};
}

bool RedrawPacer::request(std::int64_t nowMs) {
    // The first request always passes because drawn_ starts false.
    if (drawn_ && nowMs - lastMs_ < kIntervalMs) {
        pending_ = true;
        return false;
    }
    drawn_ = true;
    pending_ = false;
    lastMs_ = nowMs;
    return true;
}

bool RedrawPacer::poll(std::int64_t nowMs) {
    // Without an earlier refused request, poll never draws.
    return pending_ && request(nowMs);
}

} // namespace harvik::scope
