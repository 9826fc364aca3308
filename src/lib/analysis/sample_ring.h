#pragma once
// The recent samples of the analysed signal x and the filtered signal y, with running sums of
// both, in a ring of fixed size: every window of the detectors is a difference of two running
// sums, so a window costs the same whatever its length, and memory stays bounded whatever the
// length of the recording.

#include "analysis/features.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace harvik::analysis {

class SampleRing {
public:
    // Holds at least `span` samples back from the newest.
    explicit SampleRing(std::int64_t span)
        : mask_(static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(span + 2))) - 1),
          x_(mask_ + 1), y_(mask_ + 1), sumX_(mask_ + 1), sumY_(mask_ + 1) {}

    std::int64_t size() const { return next_; }

    void push(double x, double y) {
        const std::int64_t at = next_ & mask_;
        x_[at] = x;
        y_[at] = y;
        sumX_[at] = runX_;
        sumY_[at] = runY_;
        runX_ += x;
        runY_ += y;
        ++next_;
    }

    double x(std::int64_t j) const { return x_[j & mask_]; }
    double y(std::int64_t j) const { return y_[j & mask_]; }
    // Sum of x over the samples before j (j up to size()).
    Prefix sumXBefore(std::int64_t j) const { return j == next_ ? runX_ : sumX_[j & mask_]; }
    Prefix sumYBefore(std::int64_t j) const { return j == next_ ? runY_ : sumY_[j & mask_]; }
    // Mean of x over [from, to).
    double meanX(std::int64_t from, std::int64_t to) const {
        return static_cast<double>((sumXBefore(to) - sumXBefore(from)) / (to - from));
    }
    double meanY(std::int64_t from, std::int64_t to) const {
        return static_cast<double>((sumYBefore(to) - sumYBefore(from)) / (to - from));
    }

private:
    std::int64_t mask_;
    std::vector<double> x_, y_;
    std::vector<Prefix> sumX_, sumY_;
    Prefix runX_ = 0, runY_ = 0;
    std::int64_t next_ = 0;
};

} // namespace harvik::analysis
