#pragma once
// Labels of a chart's time axis in its three formats: plain seconds with a unit prefix, clock
// time (days, hours, minutes, seconds, milliseconds) and crankshaft degrees; the grid increment
// each format uses, and the texts of the cursor position.

#include <string>

namespace harvik::chart {

enum class AxisFormat { afNorm, afDateTime, afDegree };

// Grid increment for a visible span D > 0 in the given format (0 for a span that is not
// positive).
double timeGridIncrement(AxisFormat format, double span);

// What a label's text depends on besides its value.
struct TimeLabelContext {
    AxisFormat Format = AxisFormat::afNorm;
    int Exponent = 0;      // afNorm: the prefix' power of ten, a multiple of 3
    double Span = 1;       // visible span of the axis
    double MaxVisible = 1; // largest absolute visible time
    int AxisPixels = 0;    // length of the axis on screen, 0 when unknown
    bool AutoFormat = true;
    double DegreePeriod = 0;
    std::string Dimension; // unit after the prefix, e.g. "с"
    char DecimalSeparator = '.';
    char GroupSeparator = 0;
};

// The label of a time value; with the unit requested afNorm appends " " + prefix + dimension.
std::string timeLabelText(double value, const TimeLabelContext& context, bool withUnit);

// The time of the cursor for the position hint: "dd/hh:nn" (span of a day or more), "hh:nn:ss"
// (span above a second) or "nn:ss:zzz" in afDateTime, the label text otherwise.
std::string cursorTimeText(double value, const TimeLabelContext& context);

// A clock-time text of |seconds| counted from the first day of the month ("dd" is 01 at 0),
// "-" in front of a negative value. The pattern letters: dd day, hh hours, nn minutes,
// ss seconds, zzz milliseconds; anything else is copied.
std::string formatClockTime(double seconds, const std::string& pattern);

// The afDateTime label pattern: "hh:nn", "dd/" in front when the largest visible time exceeds a
// day, ":ss" after it when the span is below 300 s and ":zzz" when below 5 s.
std::string clockLabelPattern(double span, double maxVisible);

} // namespace harvik::chart
