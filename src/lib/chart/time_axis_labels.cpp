/*
 * Chooses grid increments and label texts for a time axis in three formats. timeGridIncrement uses
 * the clock steps for afDateTime, the degree steps for afDegree and the shared gridIncrement
 * otherwise, and degree spans below 3 reuse the clock steps. The label functions pick a pattern or
 * a decimal count from the context and pass clock values to formatClockTime, which walks its
 * pattern.
 */
#include "chart/time_axis_labels.h"

#include "chart/axis_scale.h"
#include "util/eng_format.h"
#include "util/rounding.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace harvik::chart {
namespace {

constexpr double kDay = 86400;

// Clock-time spans from a day and a half of a day up: the first threshold the span reaches
// gives the increment.
constexpr struct {
    double threshold;
    double increment;
} kClockSteps[] = {
    {864000, 86400}, {432000, 43200}, {172800, 21600}, {86400, 10800},
    {43200, 3600},   {21600, 1800},   {10800, 600},    {3600, 300},
};

// Below an hour S runs 3600, 1800, 600, 300, 60, 30, 10, 5, 1: each round first checks
// three quarters of S, then divides by 2, 3 and 2 checking the fraction after each, and
// finally divides by 5.
constexpr struct {
    double divisor;
    double fraction;
} kClockDivisions[] = {{2, 2.0 / 3}, {3, 0.75}, {2, 0.6}};

// Spans of an hour or more take the first table row they reach: 100000 s gives 10800. Below that,
// S shrinks and S / 20 is returned at the first fraction reached. For 2000 s, 2700 is missed, S
// becomes 1800 and 2000 >= 1200 gives 90. Spans from 1 to 3 s pass every check and get 0.05.
double clockIncrement(double span) {
    for (const auto& step : kClockSteps)
        if (span >= step.threshold)
            return step.increment;
    if (span < 1)
        return gridIncrement(span);
    double s = 3600;
    while (s > 1) {
        if (span >= 0.75 * s)
            break;
        for (const auto& d : kClockDivisions) {
            s /= d.divisor;
            if (span >= d.fraction * s)
                return s / 20;
        }
        s /= 5;
    }
    return s / 20;
}

constexpr struct {
    double threshold;
    double increment;
} kDegreeSteps[] = {{1440, 120}, {720, 60}, {360, 30}, {180, 15}, {90, 6},
                    {45, 3},     {30, 2},   {12, 1},   {6, 0.5}};

// Spans over 1440 are divided by 1000 until they fit, and the step is scaled back: 5000 becomes 5,
// which is below every threshold, so the step is 250. Spans under 3 are treated as seconds after
// multiplying by 3600: 2 gives 7200 s, step 300, so 1/12.
double degreeIncrement(double span) {
    if (span < 3)
        return clockIncrement(span * 3600) / 3600;
    double scale = 1;
    while (span > 1440) {
        span /= 1000;
        scale *= 1000;
    }
    for (const auto& step : kDegreeSteps)
        if (span >= step.threshold)
            return step.increment * scale;
    return 0.25 * scale;
}

std::string twoDigits(long long v) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", v);
    return buffer;
}

} // namespace

// The negated test also sends NaN to 0.
double timeGridIncrement(AxisFormat format, double span) {
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    switch (format) {
    case AxisFormat::afDateTime:
        return clockIncrement(span);
    case AxisFormat::afDegree:
        return degreeIncrement(span);
    case AxisFormat::afNorm:
        break;
    }
    return gridIncrement(span);
}

std::string formatClockTime(double seconds, const std::string& pattern) {
    if (!std::isfinite(seconds))
        return "-";
    const long long ms = roundEvenToInt(std::fabs(seconds) * 1000);
    const long long msPerDay = static_cast<long long>(kDay) * 1000;
    // Day 0 is the first of January: the day of the month rolls over as a calendar does.
    const std::chrono::year_month_day date{
        std::chrono::sys_days{std::chrono::year{1900} / std::chrono::January / 1} +
        std::chrono::days{ms / msPerDay}};
    // Time within the day, so hh stays below 24 and whole days show only through dd. For example,
    // 90061.5 s is day 1 (dd 02) plus 3661500 ms, and dd/hh:nn:ss:zzz yields 02/01:01:01:500.
    const long long inDay = ms % msPerDay;
    // A value that rounds to 0 ms gets no minus sign.
    std::string text = seconds < 0 && ms > 0 ? "-" : "";
    // zzz is tried before the two-letter codes; any other character, a lone letter included, is
    // copied.
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string rest = pattern.substr(i);
        if (rest.starts_with("zzz")) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%03lld", inDay % 1000);
            text += buffer;
            i += 3;
        } else if (rest.starts_with("dd")) {
            text += twoDigits(static_cast<unsigned>(date.day()));
            i += 2;
        } else if (rest.starts_with("hh")) {
            text += twoDigits(inDay / 3'600'000);
            i += 2;
        } else if (rest.starts_with("nn")) {
            text += twoDigits(inDay / 60'000 % 60);
            i += 2;
        } else if (rest.starts_with("ss")) {
            text += twoDigits(inDay / 1000 % 60);
            i += 2;
        } else {
            text += pattern[i++];
        }
    }
    return text;
}

// Example: span 60 s with 100 s visible gives hh:nn:ss, and span 2 s gives hh:nn:ss:zzz.
std::string clockLabelPattern(double span, double maxVisible) {
    std::string pattern = maxVisible > kDay ? "dd/hh:nn" : "hh:nn";
    if (span < 300)
        pattern += ":ss";
    if (span < 5)
        pattern += ":zzz";
    return pattern;
}

std::string timeLabelText(double value, const TimeLabelContext& c, bool withUnit) {
    switch (c.Format) {
    case AxisFormat::afDateTime:
        return formatClockTime(value, clockLabelPattern(c.Span, c.MaxVisible));
    case AxisFormat::afDegree:
        return formatDegreeLabel(value, c.DegreePeriod, c.Span);
    case AxisFormat::afNorm:
        break;
    }
    if (std::isnan(value))
        return "-";
    // Without AutoFormat, afNorm always shows 3 decimals.
    const int decimals = c.AutoFormat ? timeAxisDecimals(c.Span, c.Exponent, c.AxisPixels) : 3;
    return formatTimeLabel(value, c.Exponent, decimals, withUnit ? c.Dimension : "",
                           c.DecimalSeparator, c.GroupSeparator);
}

std::string cursorTimeText(double value, const TimeLabelContext& c) {
    if (c.Format != AxisFormat::afDateTime)
        return timeLabelText(value, c, true);
    // A span of exactly 1 s gets nn:ss:zzz.
    const char* pattern = c.Span >= kDay ? "dd/hh:nn" : c.Span > 1 ? "hh:nn:ss" : "nn:ss:zzz";
    return formatClockTime(value, pattern);
}

} // namespace harvik::chart
