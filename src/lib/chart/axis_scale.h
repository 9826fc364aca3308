#pragma once
// Mapping between an axis' values and pixels, and the grid increment of an axis.

#include <cstdint>
#include <vector>

namespace harvik::chart {

// Minimum lies at PixelStart and Maximum at PixelEnd; an inverted or vertical axis simply has
// PixelStart > PixelEnd.
struct AxisMapping {
    double Minimum = 0;
    double Maximum = 1;
    double PixelStart = 0;
    double PixelEnd = 1;

    double pixelOf(double value) const;
    double valueAt(double pixel) const;
    bool operator==(const AxisMapping&) const = default;
};

// Grid increment for a visible span D > 0: S = 10^ceil(log10 D); repeat: stop when D >= 0.75 S;
// S /= 2, stop when D >= 0.7 S; S /= 2.5, stop when D >= 0.75 S; S /= 2; never below a
// thousandth of the start. The increment is S / 20.
double gridIncrement(double span);

// Multiples of `increment` within [minimum, maximum] (an empty list for a bad increment).
std::vector<double> gridValues(double minimum, double maximum, double increment,
                               std::size_t limit = 1000);

} // namespace harvik::chart
