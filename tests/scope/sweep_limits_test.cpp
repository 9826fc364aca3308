/*
 * Checks the bounds that sweep settings get from the mode and the channel count: highest rate,
 * sample length and pre-trigger length, and moving a rate down to an enabled table rate. Also
 * checks the rate table's labels and hints, the sample period in whole clock ticks, length steps
 * for spin presses and typed text, the hint texts, the picture names and the number formatting
 * those texts use.
 */
#include "scope/number_text.h"
#include "scope/rate_table.h"
#include "scope/sweep_limits.h"

#include <gtest/gtest.h>

namespace harvik::scope {
namespace {

struct LimitCase {
    RecordingKind mode;
    int channels;
    double rateLimit;
    double highestRate; // highest enabled table rate
    IntRange length;
};

// In the oscilloscope and frame modes the limits step down at 1, 2, 3–4 and 5–8 channels, the
// length halving from 262144 each time. The recorder divides 500000 by the count and keeps one
// window range. The highest table rate at or below 500000 / 3 ≈ 166667 is 150000, and zero
// channels take the one-channel limits.
TEST(SweepLimits, RateAndLengthFollowTheChannelCountInEachMode) {
    const LimitCase cases[] = {
        {RecordingKind::Oscilloscope, 1, 2000000, 2000000, {100, 262144}},
        {RecordingKind::Frames, 2, 1000000, 1000000, {100, 131072}},
        {RecordingKind::Oscilloscope, 3, 250000, 250000, {100, 65536}},
        {RecordingKind::Oscilloscope, 4, 250000, 250000, {100, 65536}},
        {RecordingKind::Oscilloscope, 5, 125000, 125000, {100, 32768}},
        {RecordingKind::Frames, 8, 125000, 125000, {100, 32768}},
        {RecordingKind::Recorder, 1, 500000, 500000, {500, 10000}},
        {RecordingKind::Recorder, 3, 500000.0 / 3, 150000, {500, 10000}},
        {RecordingKind::Recorder, 8, 62500, 60000, {500, 10000}},
        // No channel on cannot happen, but must not divide by zero.
        {RecordingKind::Oscilloscope, 0, 2000000, 2000000, {100, 262144}},
        {RecordingKind::Recorder, 0, 500000, 500000, {500, 10000}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " n " << c.channels);
        EXPECT_DOUBLE_EQ(rateLimit(c.mode, c.channels), c.rateLimit);
        EXPECT_EQ(kRates[highestRateIndex(c.rateLimit)], c.highestRate);
        EXPECT_EQ(lengthLimits(c.mode, c.channels), c.length);
    }
}

// The upper end is the lesser of the length minus 10 and a cap set by the channel count, 8000 for
// three channels and 32000 for one: a length of 5000 gives 4990 and 105 gives 95. The recorder
// gets 100000 whatever its length.
TEST(SweepLimits, PreTriggerStaysTenBelowTheLengthAndWithinTheMemory) {
    EXPECT_EQ(preTriggerLimits(RecordingKind::Oscilloscope, 3, 65536), (IntRange{10, 8000}));
    EXPECT_EQ(preTriggerLimits(RecordingKind::Oscilloscope, 3, 5000), (IntRange{10, 4990}));
    EXPECT_EQ(preTriggerLimits(RecordingKind::Oscilloscope, 1, 105), (IntRange{10, 95}));
    EXPECT_EQ(preTriggerLimits(RecordingKind::Oscilloscope, 1, 100000), (IntRange{10, 32000}));
    EXPECT_EQ(preTriggerLimits(RecordingKind::Recorder, 8, 500), (IntRange{10, 100000}));
}

// Three recorder channels give a limit of about 166667, so 2000000 falls to 150000; rates under
// the limit stay as they are.
TEST(SweepLimits, ARateAboveTheLimitMovesToTheHighestEnabledRate) {
    EXPECT_EQ(allowedRate(2000000, rateLimit(RecordingKind::Recorder, 3)), 150000);
    EXPECT_EQ(allowedRate(1000, rateLimit(RecordingKind::Recorder, 3)), 1000);
    EXPECT_EQ(allowedRate(750000, rateLimit(RecordingKind::Oscilloscope, 2)), 750000);
}

// Labels use a comma as decimal mark and a К or М suffix, and only some rates show theirs. The
// hint's period keeps at most three decimals without trailing zeros, e.g. 1/600 s is 1,667 мс.
TEST(RateTable, LabelsHintsAndShownLabels) {
    struct Case {
        double rate;
        const char* label;
        bool shown;
        const char* hint;
    };
    const Case cases[] = {
        {500, "500", true, "Выберете частоту дискретизации Fд = 500 Гц (период Тд = 2 мс)"},
        {600, "600", false, "Выберете частоту дискретизации Fд = 600 Гц (период Тд = 1,667 мс)"},
        {1250, "1,25К", false,
         "Выберете частоту дискретизации Fд = 1,25 КГц (период Тд = 800 мкс)"},
        {12500, "12,5К", false,
         "Выберете частоту дискретизации Fд = 12,5 КГц (период Тд = 80 мкс)"},
        {15000, "15К", false,
         "Выберете частоту дискретизации Fд = 15 КГц (период Тд = 66,667 мкс)"},
        {250000, "250К", true, "Выберете частоту дискретизации Fд = 250 КГц (период Тд = 4 мкс)"},
        {1000000, "1М", true, "Выберете частоту дискретизации Fд = 1 МГц (период Тд = 1 мкс)"},
        {1750000, "1,75М", false,
         "Выберете частоту дискретизации Fд = 1,75 МГц (период Тд = 0,571 мкс)"},
        {2000000, "2М", true, "Выберете частоту дискретизации Fд = 2 МГц (период Тд = 0,5 мкс)"},
    };
    for (const Case& c : cases) {
        const std::size_t i = rateIndex(c.rate);
        ASSERT_EQ(kRates[i], c.rate);
        EXPECT_EQ(rateLabel(i), c.label);
        EXPECT_EQ(rateLabelShown(i), c.shown) << c.label;
        EXPECT_EQ(rateHint(i), c.hint);
    }
}

// The period is the whole number of 1/25e6 s ticks in one sample: 25e6 / 750000 = 33.3 keeps 33
// and 25e6 / 600 = 41666.7 keeps 41666. A zero rate gives zero, not a division by zero.
TEST(RateTable, ThePeriodDropsTheFractionOfAClockTick) {
    EXPECT_DOUBLE_EQ(samplePeriod(750000), 33 / 25e6);
    EXPECT_DOUBLE_EQ(samplePeriod(600), 41666 / 25e6);
    // A rate the device really runs at keeps its whole tick count.
    EXPECT_DOUBLE_EQ(samplePeriod(25e6 / 12), 12 / 25e6);
    EXPECT_EQ(samplePeriod(0), 0);
}

TEST(SweepLimits, StepsAndSpinPresses) {
    const std::pair<std::int64_t, std::int64_t> steps[] = {
        {10, 1},   {19, 1},   {20, 2},   {49, 2},     {50, 5},     {99, 5},
        {100, 10}, {200, 20}, {499, 20}, {1000, 100}, {5000, 500}, {262144, 20000}};
    // The step is 1, 2 or 5 times a tenth of the value's power of ten, chosen by its leading
    // digit: 499 gives 20, 5000 gives 500 and 262144 gives 20000.
    for (const auto& [value, step] : steps)
        EXPECT_EQ(lengthStep(value), step) << value;

    const IntRange limits{100, 65536};
    // One press moves by the step at the current value, which is 100 at 1000.
    EXPECT_EQ(spinLength(1000, +1, limits), 1100);
    EXPECT_EQ(spinLength(1000, -1, limits), 900);
    EXPECT_EQ(spinLength(1234, +1, limits), 1300); // snaps to the grid in the press direction
    EXPECT_EQ(spinLength(1234, -1, limits), 1200);
    EXPECT_EQ(spinLength(1000, +1, limits, 10), 2000); // a page is ten steps
    // 65000 has step 5000, so the press would reach 70000, above the limit.
    EXPECT_EQ(spinLength(65000, +1, limits), 65536);   // clamped
    // A down press from 100 would give 90, which is raised back to the minimum.
    EXPECT_EQ(spinLength(100, -1, limits), 100);
}

TEST(SweepLimits, FieldTextIsClampedAndMarkedWhenInvalid) {
    const IntRange limits{100, 65536};
    // An empty field reads as the minimum and still counts as valid. Text out of range or not a
    // number is replaced by a value within the limits and marked invalid.
    EXPECT_EQ(readLengthField("2000", limits), (FieldValue{2000, true}));
    EXPECT_EQ(readLengthField("", limits), (FieldValue{100, true}));
    EXPECT_EQ(readLengthField("70000", limits), (FieldValue{65536, false}));
    EXPECT_EQ(readLengthField("5", limits), (FieldValue{100, false}));
    EXPECT_EQ(readLengthField("12ab", limits), (FieldValue{100, false}));
}

TEST(SweepLimits, HintsAndPictures) {
    // The range in a hint is grouped with spaces, as groupedInteger does.
    EXPECT_EQ(lengthHint(RecordingKind::Oscilloscope, {100, 262144}),
              "Задайте длину выборки (100…262 144)");
    EXPECT_EQ(lengthHint(RecordingKind::Recorder, {500, 10000}),
              "Задайте длину окна самописца (500…10 000)");
    EXPECT_EQ(preTriggerHint({10, 100000}), "Задайте длину пре-триггера (10…100 000)");
    // Frames share the oscilloscope's picture. A logic trigger has no absolute or differential
    // part, and with no trigger only the mode and the edge remain.
    EXPECT_EQ(sweepPictureName(RecordingKind::Frames, true, false, true, true),
              "TIME_OSC_TRIGGER_ANALOG_ABS_RISING");
    EXPECT_EQ(sweepPictureName(RecordingKind::Recorder, true, true, true, false),
              "TIME_REC_TRIGGER_LOGIC_FALLING");
    EXPECT_EQ(sweepPictureName(RecordingKind::Oscilloscope, true, false, false, false),
              "TIME_OSC_TRIGGER_ANALOG_DIF_FALLING");
    EXPECT_EQ(sweepPictureName(RecordingKind::Oscilloscope, false, false, true, true),
              "TIME_OSC_NO_TRIGGER_RISING");
}

TEST(NumberText, DurationsAndGrouping) {
    // durationText picks the unit prefix and prints two decimals with a comma: 100 × 0.5 µs is
    // 50,00 мкс, while a value as small as 1e-16 prints as 0.
    EXPECT_EQ(durationText(100 * 0.5e-6, "с"), "50,00 мкс");
    EXPECT_EQ(durationText(1000 * 1.32e-6, "с"), "1,32 мс");
    EXPECT_EQ(durationText(2.5, "с"), "2,50 с");
    EXPECT_EQ(durationText(1e-16, "с"), "0");
    EXPECT_EQ(groupedInteger(999), "999");
    EXPECT_EQ(groupedInteger(1000), "1 000");
    EXPECT_EQ(groupedInteger(1234567), "1 234 567");
    // trimmedDecimal prints up to the given decimals, then drops trailing zeros and a comma left
    // with nothing after it.
    EXPECT_EQ(trimmedDecimal(1.25, 3), "1,25");
    EXPECT_EQ(trimmedDecimal(2.0, 3), "2");
}

} // namespace
} // namespace harvik::scope
