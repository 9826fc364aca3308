#pragma once
// The notch at 353.55 Hz that every analysed channel passes through: one second-order recursive
// section whose coefficients come from a table row chosen by the sample rate, with its state
// carried from block to block.

#include <span>

namespace harvik::analysis {

struct NotchRow {
    double rate; // Hz
    double b1, a1, a2;
};

// The row whose rate is nearest to fs (the lower on a tie; above the table the first row,
// below it the last).
NotchRow notchRowFor(double fs);

class NotchFilter {
public:
    explicit NotchFilter(const NotchRow& row) : row_(row) {}
    // Filters in place of out (same length as in); the state carries over to the next call.
    void run(std::span<const double> in, std::span<double> out);
    double step(double x) {
        const double y = x + row_.b1 * x1_ + x2_ - row_.a1 * y1_ - row_.a2 * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    NotchRow row_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

} // namespace harvik::analysis
