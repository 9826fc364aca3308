#pragma once
// The recent samples of the analysed signal x and the filtered signal y in a ring of fixed
// size, so that memory stays bounded whatever the length of the recording, with the running
// total of x before each sample (the burn voltage is a mean between two features).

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
          x_(mask_ + 1), y_(mask_ + 1), sumX_(mask_ + 1) {}

    std::int64_t size() const { return next_; }

    void push(double x, double y) {
        const std::int64_t at = next_ & mask_;
        x_[at] = x;
        y_[at] = y;
        sumX_[at] = runX_;
        runX_ += x;
        ++next_;
    }

    double x(std::int64_t j) const { return x_[j & mask_]; }
    double y(std::int64_t j) const { return y_[j & mask_]; }
    // Sum of x over the samples before j (j up to size()).
    Prefix sumXBefore(std::int64_t j) const { return j == next_ ? runX_ : sumX_[j & mask_]; }
    // Sums over [from, to), added up sample by sample.
    double sumX(std::int64_t from, std::int64_t to) const {
        double sum = 0;
        for (std::int64_t j = from; j < to; ++j)
            sum += x(j);
        return sum;
    }
    double sumY(std::int64_t from, std::int64_t to) const {
        double sum = 0;
        for (std::int64_t j = from; j < to; ++j)
            sum += y(j);
        return sum;
    }

private:
    std::int64_t mask_;
    std::vector<double> x_, y_;
    std::vector<Prefix> sumX_;
    Prefix runX_ = 0;
    std::int64_t next_ = 0;
};

} // namespace harvik::analysis
