#pragma once
// Two-point linear conversion from volts to a sensor's unit: points (x1 V -> y1), (x2 V -> y2)
// give k = (y2 - y1) / (x2 - x1) and b = y1 - k * x1, value = k * volts + b.

#include <optional>

namespace harvik {

struct LinearConversion {
    double k = 1.0;
    double b = 0.0;

    // Empty when x1 == x2 (no line through the points) or a coefficient is not finite.
    static std::optional<LinearConversion> fromPoints(double x1, double y1, double x2, double y2);

    double apply(double volts) const { return k * volts + b; }
    // A calibration offset in volts becomes an offset in sensor units; a gain scales by k.
    double convertOffset(double offsetVolts) const { return k * offsetVolts + b; }
    double convertGain(double gainVoltsPerCode) const { return k * gainVoltsPerCode; }
};

} // namespace harvik
