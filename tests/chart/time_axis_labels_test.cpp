/*
 * Tests the time axis helpers. timeGridIncrement picks the grid step for a visible span in each
 * AxisFormat, and clockLabelPattern and formatClockTime choose and apply a clock pattern.
 * timeLabelText and cursorTimeText turn a value into axis or cursor text from the format,
 * exponent, span and separators held in a TimeLabelContext.
 */
#include "chart/time_axis_labels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::chart {
namespace {

struct IncrementCase {
    AxisFormat format;
    double span;
    double increment;
};

TEST(TimeGridIncrement, EachFormatByItsOwnThresholds) {
    const IncrementCase cases[] = {
        {AxisFormat::afNorm, 1, 0.05},
        {AxisFormat::afNorm, 0.02, 0.001},
        // Clock time: whole days and hours from the table, below an hour the divisions of S.
        {AxisFormat::afDateTime, 1e6, 86400},
        {AxisFormat::afDateTime, 500000, 43200},
        {AxisFormat::afDateTime, 90000, 10800},
        {AxisFormat::afDateTime, 12000, 600},
        {AxisFormat::afDateTime, 3600, 300},
        {AxisFormat::afDateTime, 3000, 180},
        {AxisFormat::afDateTime, 1500, 90},
        {AxisFormat::afDateTime, 600, 30},
        {AxisFormat::afDateTime, 200, 15},
        {AxisFormat::afDateTime, 100, 3},
        {AxisFormat::afDateTime, 25, 1.5},
        {AxisFormat::afDateTime, 8, 0.5},
        {AxisFormat::afDateTime, 4, 0.25},
        {AxisFormat::afDateTime, 2, 0.05},
        {AxisFormat::afDateTime, 0.5, 0.025}, // below a second as plain seconds
        // Degrees: the table, a scale for wide spans, arc minutes and seconds below 3 degrees.
        {AxisFormat::afDegree, 1440, 120},
        {AxisFormat::afDegree, 100, 6},
        {AxisFormat::afDegree, 10, 0.5},
        {AxisFormat::afDegree, 4, 0.25},
        {AxisFormat::afDegree, 2000, 250},
        {AxisFormat::afDegree, 2, 300.0 / 3600},
        {AxisFormat::afDegree, 0.5, 90.0 / 3600},
    };
    // The tolerance is relative because increments such as 300 / 3600 degrees have no exact binary
    // value.
    for (const auto& c : cases)
        EXPECT_NEAR(timeGridIncrement(c.format, c.span), c.increment, c.increment * 1e-9)
            << static_cast<int>(c.format) << " span " << c.span;
    // A zero or negative span gives no increment.
    EXPECT_EQ(timeGridIncrement(AxisFormat::afDateTime, 0), 0);
    EXPECT_EQ(timeGridIncrement(AxisFormat::afNorm, -1), 0);
}

TEST(ClockLabels, PatternFollowsSpanAndLargestTime) {
    // Finer spans add parts: a 2 s span shows milliseconds, 100 s shows seconds and 600 s only
    // hours and minutes. A largest time of 90000 s, over a day, adds the day.
    EXPECT_EQ(clockLabelPattern(2, 3700), "hh:nn:ss:zzz");
    EXPECT_EQ(clockLabelPattern(600, 3700), "hh:nn");
    EXPECT_EQ(clockLabelPattern(100, 3700), "hh:nn:ss");
    EXPECT_EQ(clockLabelPattern(600, 90000), "dd/hh:nn");

    EXPECT_EQ(formatClockTime(3661.5, "hh:nn:ss:zzz"), "01:01:01:500");
    EXPECT_EQ(formatClockTime(90000, "dd/hh:nn"), "02/01:00"); // day 0 is the 1st
    EXPECT_EQ(formatClockTime(-61, "hh:nn:ss"), "-00:01:01");
    EXPECT_EQ(formatClockTime(32 * 86400.0, "dd"), "02"); // the 2nd of February
    // 59.9996 s rounds to 60.000 at millisecond precision, and the carry reaches the minutes.
    EXPECT_EQ(formatClockTime(59.9996, "nn:ss:zzz"), "01:00:000");
}

TEST(TimeLabelText, FormatsOfTheThreeKinds) {
    TimeLabelContext norm;
    norm.Exponent = -3;
    norm.Span = 0.02;
    norm.MaxVisible = 0.02;
    norm.Dimension = "с";
    // Exponent -3 scales 0.02 to 20, and the text with the unit puts the milli prefix on the
    // dimension.
    EXPECT_EQ(timeLabelText(0.02, norm, false), "20");
    EXPECT_EQ(timeLabelText(0.02, norm, true), "20 мс");
    norm.Exponent = 0;
    norm.Span = 2000;
    norm.GroupSeparator = ' ';
    norm.DecimalSeparator = ',';
    // The groups of three and the decimal point take the separators set in the context.
    EXPECT_EQ(timeLabelText(1234.5, norm, false), "1 234,5");
    // Automatic decimals from the span per pixel: 1 ms over 500 pixels needs five.
    norm.Span = 0.001;
    EXPECT_EQ(timeLabelText(0.000123456, norm, false), "0,00012");
    norm.AutoFormat = false;
    // Without the automatic format the same value keeps no decimals and prints as 0.
    EXPECT_EQ(timeLabelText(0.000123456, norm, false), "0");

    TimeLabelContext clock;
    clock.Format = AxisFormat::afDateTime;
    clock.Span = 2;
    clock.MaxVisible = 3700;
    EXPECT_EQ(timeLabelText(3661.25, clock, false), "01:01:01:250");
    clock.Span = 600;
    EXPECT_EQ(timeLabelText(3661.25, clock, false), "01:01");
    // At the same span the cursor text is finer than the axis label: at 600 s it keeps the seconds
    // that the label drops.
    EXPECT_EQ(cursorTimeText(3661.25, clock), "01:01:01");
    clock.Span = 0.5;
    EXPECT_EQ(cursorTimeText(3661.25, clock), "01:01:250");
    clock.Span = 86400;
    EXPECT_EQ(cursorTimeText(90000, clock), "02/01:00");

    TimeLabelContext degree;
    degree.Format = AxisFormat::afDegree;
    degree.Span = 100;
    degree.DegreePeriod = 720;
    EXPECT_EQ(timeLabelText(725, degree, false), "2:5°");
    EXPECT_EQ(timeLabelText(NAN, degree, false), "-");
}

} // namespace
} // namespace harvik::chart
