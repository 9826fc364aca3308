/*
 * Derives what a channel's display needs from its sensor. conversionFor turns the sensor into a
 * ChannelConversion, and rangeSeriesFor builds the selector's ascending value list from it.
 * axisSpan, axisZeroPosition and inputAmplitude then combine the conversion and the series for a
 * chosen range value x. A null sensor gives a plain ±1000 V channel with a 0.1..1000 series.
 */
#include "scope/channel_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace harvik::scope {
namespace {

constexpr double kZeroEnd = 0.001;
constexpr double kCoincide = 1e-6;
constexpr double kMaxDecadeSpan = 1000;
constexpr std::array<double, 6> kFixedMantissas = {1, 1.5, 2, 3, 5, 7};
// Stand-in steps for lists outside the fixed-step bounds.
constexpr std::array<double, 3> kAutoMantissas = {1, 2, 5};

// A value without the binary noise of mantissa x power of ten.
double clean(double v) {
    // Printing with 12 significant digits and parsing back rounds away float error, so a product
    // such as 1.5 × 10^-3 comes back as exactly the parsed 0.0015.
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", v);
    return std::strtod(text, nullptr);
}

double decadeBelow(double top) {
    // The power of ten at top / 1000, with the exponent truncated toward zero. For top 50: 0.05
    // has log -1.30, truncated to -1, giving 0.1. For top 5000 the result is 1.
    return std::pow(10.0, std::trunc(std::log10(top / kMaxDecadeSpan)));
}

template <std::size_t N>
std::vector<double> seriesValues(double bottom, double top,
                                 const std::array<double, N>& mantissas) {
    // The list starts with bottom itself. Each mantissa × 10^e strictly between bottom and top,
    // with a 1e-9 relative margin, is appended in ascending order; top closes the list. For
    // example, bottom 0.1 and top 1 with the fixed steps give 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1.
    std::vector<double> values{bottom};
    for (int e = static_cast<int>(std::floor(std::log10(bottom))) - 1;
         e <= static_cast<int>(std::ceil(std::log10(top))); ++e) {
        for (double m : mantissas) {
            const double v = clean(m * std::pow(10.0, e));
            if (v > bottom * (1 + 1e-9) && v < top * (1 - 1e-9))
                values.push_back(v);
        }
    }
    if (top > bottom)
        values.push_back(top);
    return values;
}

SeriesSign signOf(double end) {
    // Zero counts as negative; callers pass only an end already known to be non-zero.
    return end > 0 ? SeriesSign::Positive : SeriesSign::Negative;
}

} // namespace

ChannelConversion conversionFor(const sensors::Sensor* sensor) {
    ChannelConversion c;
    if (sensor == nullptr)
        return c;
    c.hasSensor = true;
    c.y1 = sensor->y1;
    c.y2 = sensor->y2;
    c.unit = sensor->unit.empty() ? "В" : sensor->unit;
    c.exponent = sensor->exponent;
    // An end within a thousandth of zero counts as zero.
    for (double* end : {&c.y1, &c.y2})
        if (std::fabs(*end) <= kZeroEnd)
            *end = 0;
    c.unipolar =
        std::fabs(c.y1) > kZeroEnd && std::fabs(c.y2) > kZeroEnd && (c.y1 > 0) == (c.y2 > 0);
    c.falling = c.y1 > c.y2;
    if (sensor->kind == sensors::ConversionKind::Linear)
        c.linear = LinearConversion::fromPoints(sensor->x1, sensor->y1, sensor->x2, sensor->y2);
    // A line without slope cannot turn values back into volts.
    if (c.linear && c.linear->k == 0)
        c.linear.reset();
    c.voltsFalling = sensor->x1 > sensor->x2;
    return c;
}

double RangeSeries::nearest(double x) const {
    if (values.empty())
        return x;
    // An empty series returns x unchanged. On a tie the earlier, smaller entry wins, e.g. x = 1.5
    // in {1, 2} gives 1.
    return *std::ranges::min_element(values, {}, [x](double v) { return std::fabs(v - x); });
}

RangeSeries rangeSeriesFor(const ChannelConversion& c) {
    RangeSeries s;
    const double a1 = std::fabs(c.y1);
    const double a2 = std::fabs(c.y2);
    // No sensor, or a sensor whose two ends are both zero: plain volts.
    if (c.hasSensor && std::max(a1, a2) > kZeroEnd) {
        // With one end zero, the series runs from the decade below up to the other end's
        // magnitude, signed by that end. For example, y1 = 0 and y2 = -50 give 0.1..50, Negative.
        if (a1 <= kZeroEnd || a2 <= kZeroEnd) {
            const double end = a1 <= kZeroEnd ? c.y2 : c.y1;
            s.top = std::fabs(end);
            s.bottom = decadeBelow(s.top);
            s.sign = signOf(end);
        } else if (c.unipolar) {
            s.sign = signOf(c.y2);
            s.top = std::max(a1, a2);
            s.bottom = std::min(a1, a2);
            if (s.top / s.bottom > kMaxDecadeSpan)
                s.bottom = decadeBelow(s.top);
        } else {
            // Ends of opposite sign keep the Real sign and span from the decade below up to the
            // larger magnitude.
            s.top = std::max(a1, a2);
            s.bottom = decadeBelow(s.top);
        }
    }
    // Outside these bounds the 1, 2, 5 steps are used: 2..10 gives 2, 5, 10.
    s.fixedSteps = s.top >= 1 && s.top <= 1000 && s.bottom >= 0.0001 && s.bottom <= 0.1;
    s.values = s.fixedSteps ? seriesValues(s.bottom, s.top, kFixedMantissas)
                            : seriesValues(s.bottom, s.top, kAutoMantissas);
    return s;
}

AxisSpan axisSpan(const ChannelConversion& c, const RangeSeries& series, double x) {
    if (!c.unipolar) {
        const double a = series.largest();
        // The half-height scales the sensor's half-span by x / largest. With ends ±1000, largest
        // 1000 and x = 100, the span is ±100; without a sensor it is simply ±x.
        const double h = c.hasSensor ? std::fabs(c.y2 - c.y1) / 2 * x / a : x;
        AxisSpan span{-h, h};
        if (std::fabs(span.high - span.low) < kCoincide)
            span.high += kCoincide;
        return span;
    }
    const auto& v = series.values;
    // A rising unipolar axis runs from the series' smallest value up to x; a falling one runs from
    // x up to the largest.
    AxisSpan span = c.falling ? AxisSpan{x, series.largest()} : AxisSpan{series.smallest(), x};
    // A span of zero height is widened by half the neighbouring step. With values {2, 5, 10},
    // rising, and x = 2, the span {2, 2} becomes {2, 3.5}.
    if (std::fabs(span.high - span.low) < kCoincide) {
        if (v.size() < 2)
            (c.falling ? span.low : span.high) += c.falling ? -kCoincide : kCoincide;
        else if (c.falling)
            span.low -= (v[v.size() - 1] - v[v.size() - 2]) / 2;
        else
            span.high += (v[1] - v[0]) / 2;
    }
    // A negative series is mirrored, so {2, 3.5} becomes {-3.5, -2}.
    if (series.sign == SeriesSign::Negative)
        span = {-span.high, -span.low};
    return span;
}

double axisZeroPosition(const ChannelConversion& c) {
    if (!c.hasSensor || c.unipolar || c.y1 == c.y2)
        return 0.5;
    // The fraction of the axis below zero. For example, y1 = -200 and y2 = 600 give 600 / 800 =
    // 0.75.
    return c.falling ? c.y1 / (c.y1 - c.y2) : c.y2 / (c.y2 - c.y1);
}

double inputAmplitude(const ChannelConversion& c, const RangeSeries& series, double x) {
    if (c.linear) {
        const AxisSpan span = axisSpan(c, series, x);
        // Each span end is turned back into volts through the sensor line, and the larger
        // magnitude is returned. With k = 10, b = 0 and a span of ±100, the result is 10 V.
        const auto volts = [&](double v) {
            return std::fabs((v - c.linear->b) / c.linear->k);
        };
        return std::max(volts(span.low), volts(span.high));
    }
    if (c.unipolar)
        return series.largest();
    return x;
}

} // namespace harvik::scope
