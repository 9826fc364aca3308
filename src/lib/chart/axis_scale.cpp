/*
 * Converts between axis values and pixels linearly, and picks a grid step and the grid values for
 * a visible span.
 */
#include "chart/axis_scale.h"

#include <algorithm>
#include <cmath>

namespace harvik::chart {

double AxisMapping::pixelOf(double value) const {
    const double span = Maximum - Minimum;
    // A zero value span maps every value to PixelStart instead of dividing by zero.
    if (span == 0)
        return PixelStart;
    return PixelStart + (value - Minimum) / span * (PixelEnd - PixelStart);
}

double AxisMapping::valueAt(double pixel) const {
    const double pixels = PixelEnd - PixelStart;
    // A zero pixel range maps every pixel to Minimum.
    if (pixels == 0)
        return Minimum;
    return Minimum + (pixel - PixelStart) / pixels * (Maximum - Minimum);
}

double gridIncrement(double span) {
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    const double start = std::pow(10.0, std::ceil(std::log10(span)));
    double s = start;
    // Each step divides S by the next factor and stops when D reaches the fraction of the new S.
    constexpr struct {
        double divisor;
        double fraction;
    } kSteps[] = {{2, 0.7}, {2.5, 0.75}, {2, 0.75}};
    if (span >= 0.75 * s)
        return s / 20;
    // Example: span 3 gives start 10; 3 < 7.5, then S becomes 5 (3 < 3.5), then 2 (3 >= 1.5), so
    // the increment is 0.1.
    for (std::size_t i = 0; s > start / 1000; i = (i + 1) % std::size(kSteps)) {
        s /= kSteps[i].divisor;
        if (span >= kSteps[i].fraction * s)
            break;
    }
    return std::max(s, start / 1000) / 20;
}

std::vector<double> gridValues(double minimum, double maximum, double increment,
                               std::size_t limit) {
    std::vector<double> out;
    if (!(increment > 0) || !(maximum >= minimum))
        return out;
    // The small slack lets a bound that is a multiple up to rounding count as a grid line. Each
    // value is k times the increment, so no error builds up from step to step.
    const double first = std::ceil(minimum / increment - 1e-9);
    const double last = std::floor(maximum / increment + 1e-9);
    for (double k = first; k <= last && out.size() < limit; ++k)
        out.push_back(k * increment);
    return out;
}

} // namespace harvik::chart
