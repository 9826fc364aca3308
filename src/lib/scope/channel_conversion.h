#pragma once
// What a channel takes from its sensor: the range series of its range selector, the axis span
// for a range value, the axis zero position, and the volts behind a displayed span.

#include "sensors/records.h"
#include "util/linear_conversion.h"

#include <optional>
#include <string>
#include <vector>

namespace harvik::scope {

enum class SeriesSign { Real, Positive, Negative };

struct ChannelConversion {
    bool hasSensor = false;
    bool unipolar = false; // both ends non-zero with the same sign
    bool falling = false;  // y1 > y2: the channel is shown inverted
    double y1 = -1000;
    double y2 = 1000;
    std::string unit = "В";
    int exponent = 0;
    // The sensor's two-point line when it has one that can be inverted (x1 != x2).
    std::optional<LinearConversion> linear;
    // The sensor's first point lies at a higher voltage than its second.
    bool voltsFalling = false;
};

ChannelConversion conversionFor(const sensors::Sensor* sensor);

struct RangeSeries {
    double bottom = 0.1;
    double top = 1000;
    SeriesSign sign = SeriesSign::Real;
    // The fixed 1, 1.5, 2, 3, 5, 7 steps; else the selector chooses the steps.
    bool fixedSteps = true;
    std::vector<double> values; // ascending, from bottom to top

    double largest() const { return values.empty() ? top : values.back(); }
    double smallest() const { return values.empty() ? bottom : values.front(); }
    // The entry nearest to x.
    double nearest(double x) const;
};

RangeSeries rangeSeriesFor(const ChannelConversion& conversion);

struct AxisSpan {
    double low = 0;
    double high = 0;
    bool operator==(const AxisSpan&) const = default;
};

// The vertical axis span for range value x.
AxisSpan axisSpan(const ChannelConversion& conversion, const RangeSeries& series, double x);

// The axis zero position (the axis control's shift): 0.5 unipolar, y2 / (y2 - y1) rising,
// y1 / (y1 - y2) falling.
double axisZeroPosition(const ChannelConversion& conversion);

// The input amplitude in volts that the device range must hold for range value x.
double inputAmplitude(const ChannelConversion& conversion, const RangeSeries& series, double x);

} // namespace harvik::scope
