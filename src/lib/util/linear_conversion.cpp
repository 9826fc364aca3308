/*
 * Builds the line from two points: for (1 V -> 10, 3 V -> 30), k = 20 / 2 = 10 and b = 10 - 10 * 1
 * = 0.
 */
#include "util/linear_conversion.h"

#include <cmath>

namespace harvik {

std::optional<LinearConversion> LinearConversion::fromPoints(double x1, double y1, double x2,
                                                             double y2) {
    if (x1 == x2)
        return std::nullopt;
    const double k = (y2 - y1) / (x2 - x1);
    const double b = y1 - k * x1;
    if (!std::isfinite(k) || !std::isfinite(b))
        return std::nullopt;
    return LinearConversion{k, b};
}

} // namespace harvik
