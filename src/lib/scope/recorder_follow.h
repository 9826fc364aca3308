#pragma once
// The recorder's display while it records: whether the view follows the end of the stream,
// how the scroll bar's positions shrink as the stream grows, which sample range a redraw
// needs, and the pacing of redraws (at most one per 25 ms).

#include <cstdint>

namespace harvik::scope {

struct FollowInput {
    bool chartHasData = false;
    double visibleEnd = 1;      // end of the visible part, fraction of the data shown
    std::uint64_t previous = 0; // M0: samples at the previous update
    std::uint64_t current = 0;  // M: samples stored now
    std::uint64_t window = 0;   // the recorder window in samples
    double rate = 0;
};

struct FollowUpdate {
    bool followEnd = true;
    double totalDuration = 0; // (M - 1) / rate seconds
    double shrinkRatio = 1;   // (M0 - 1) / (M - 1): how older positions move
};

// The view stays where it is when the chart holds data and its visible part ends before the
// fraction (M0 - window) / M0 (0 when M0 = 0); otherwise it follows the end.
FollowUpdate followUpdate(const FollowInput& in);

struct SampleRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0; // past the end
    bool operator==(const SampleRange&) const = default;
};

// The samples a redraw of the visible fractions [start, end] of M samples needs:
// [start x M - 10, end x M + 10] clamped to [0, M], widened by the channels' time shifts
// (earliest and latest shift, in samples).
SampleRange visibleSamples(double start, double end, std::uint64_t total,
                           std::int64_t earliestShift = 0, std::int64_t latestShift = 0);

// Lets a redraw through at most once per interval; a refused one is remembered so that the
// next poll after the interval draws it.
class RedrawPacer {
public:
    static constexpr std::int64_t kIntervalMs = 25;

    // True when a redraw may run now.
    bool request(std::int64_t nowMs);
    // True when a refused request is due now.
    bool poll(std::int64_t nowMs);

private:
    std::int64_t lastMs_ = 0;
    bool drawn_ = false;
    bool pending_ = false;
};

} // namespace harvik::scope
