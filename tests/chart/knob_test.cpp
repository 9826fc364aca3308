/*
 * Tests the knob helpers. automaticList builds value lists from AutoListSettings (range, step
 * kind, clipping and ring geometry), knobLabel and knobHint turn values into text, and KnobModel
 * selects among entries spread over an arc. The selection tests build their models through
 * modelOf, which places every entry on 50°–310°, so each expectation about angles and snapping
 * depends on that arc. angleOfPoint and WheelSteps are checked on their own.
 */
#include "chart/knob_list.h"
#include "chart/knob_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace harvik::chart {
namespace {

// Most list checks need only the values; Falling, Kind and GridNumbers are read from the full
// AutoList where a test needs them.
std::vector<double> valuesOf(const AutoListSettings& s) {
    return automaticList(s).Values;
}

// The tolerance is relative, 1e-9 of the expected value, because list values come from mantissa
// times decade (0.1 × 3 is not exactly 0.3 in binary). The sizes are checked first, so a missing
// or extra entry fails before any value is compared.
void expectValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], expected[i] * 1e-9) << "entry " << i;
}

// From 0.1 to 1000 in base-1.5 steps, each decade holds the mantissas 1, 1.5, 2, 3, 5 and 7: four
// decades give 24 values, and clipping ends the list at 1000 itself, for 25 in all.
TEST(KnobAutoList, Base1p5WithClipping) {
    AutoListSettings s;
    s.Down = 0.1;
    s.Up = 1000;
    s.Step = TSeriesStep::ssBase1p5;
    std::vector<double> expected;
    for (double decade : {0.1, 1.0, 10.0, 100.0})
        for (double m : {1.0, 1.5, 2.0, 3.0, 5.0, 7.0})
            expected.push_back(m * decade);
    expected.push_back(1000);
    expectValues(valuesOf(s), expected);
    // Swapped ends: the same values falling.
    std::swap(s.Down, s.Up);
    // Swapping the ends gives the same 25 values in reverse order with Falling set.
    const AutoList falling = automaticList(s);
    EXPECT_TRUE(falling.Falling);
    std::reverse(expected.begin(), expected.end());
    expectValues(falling.Values, expected);
}

// On the default ring, 1000 ... 200000 gets base 1.25 with 11 mantissas per decade: 22 values up
// to 80000, then only 100000 ... 200000 from the last decade.
TEST(KnobAutoList, AutoPicksTheFinestBaseKindThatFits) {
    AutoListSettings s; // default geometry: ring 40, ticks space 1, 50°-310°
    s.Down = 1000;
    s.Up = 200000;
    const AutoList list = automaticList(s);
    EXPECT_EQ(list.Kind, TSeriesStep::ssBase1p25);
    std::vector<double> expected;
    for (double decade : {1000.0, 10000.0})
        for (double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0})
            expected.push_back(m * decade);
    for (double v : {100000.0, 120000.0, 150000.0, 200000.0})
        expected.push_back(v);
    expectValues(list.Values, expected);
    // Grid numbers: whole mantissas count, 1.2, 1.5 and 2.5 do not.
    EXPECT_EQ(list.GridNumbers[0], 1);
    EXPECT_EQ(list.GridNumbers[1], 0);
    EXPECT_EQ(list.GridNumbers[3], 2);
}

TEST(KnobAutoList, LinearAndDecimalGrids) {
    AutoListSettings s;
    s.Down = 0;
    s.Up = 10;
    // The steps are multiplicative, so a lower end of 0 gives an empty list.
    EXPECT_TRUE(valuesOf(s).empty()); // down must be positive
    s.Down = 1;
    s.Step = TSeriesStep::ssLinear;
    s.ScaleRadius = 8; // room for 12 ticks: a step of 1
    expectValues(valuesOf(s), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Without clipping, the ends 1.3 and 9.6 widen to the whole steps around them, so the list is
    // 1 ... 10 again.
    s.Clip = false;
    s.Down = 1.3;
    s.Up = 9.6;
    expectValues(valuesOf(s), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    s.Clip = true;
    s.ScaleRadius = 21;
    s.Step = TSeriesStep::ssDecimal;
    s.Down = 1;
    s.Up = 200;
    const AutoList decimal = automaticList(s);
    ASSERT_GE(decimal.Values.size(), 20u);
    // In the decimal grid the step grows from 1 to 10 at the decade: index 9 is 10 and index 10 is
    // 20.
    EXPECT_DOUBLE_EQ(decimal.Values[9], 10);
    EXPECT_EQ(decimal.GridNumbers[9], 10); // a decade value counts by the step that reached it
    EXPECT_DOUBLE_EQ(decimal.Values[10], 20);
    EXPECT_DOUBLE_EQ(decimal.Values.back(), 200);
}

TEST(KnobAutoList, UnmetPreconditionsGiveNothing) {
    AutoListSettings equal;
    equal.Down = equal.Up = 5;
    AutoListSettings sameAngles;
    sameAngles.StartAngle = sameAngles.EndAngle = 180;
    AutoListSettings tiny;
    tiny.ScaleRadius = 0.5;
    // Each case empties the list on its own: equal ends leave no range, equal angles leave no arc,
    // and a radius of 0.5 leaves no room for ticks.
    for (const AutoListSettings& s : {equal, sameAngles, tiny})
        EXPECT_TRUE(automaticList(s).Values.empty());
    // p10 gives the largest power of ten not above its argument (999 → 100, 0.05 → 0.01). nice
    // steps up the 1, 2, 5 series: 1 → 2, 2.1 → 5, 60 → 100.
    EXPECT_DOUBLE_EQ(p10(999), 100);
    EXPECT_DOUBLE_EQ(p10(1000), 1000);
    EXPECT_DOUBLE_EQ(p10(0.05), 0.01);
    EXPECT_DOUBLE_EQ(nice(1), 2);
    EXPECT_DOUBLE_EQ(nice(2.1), 5);
    EXPECT_DOUBLE_EQ(nice(60), 100);
}

TEST(KnobTexts, LabelsAndHints) {
    LabelSettings l;
    EXPECT_EQ(knobLabel(1500, l), "1.5К");
    l.Sign = TSeriesSign::ssPositive;
    l.Dimension = "В";
    // Under ldWithoutPrefix the unit shows only where no prefix is used: 5 gives "+5В", but 0.05
    // gives "+50м".
    l.LabelsDimension = TLabelDimension::ldWithoutPrefix;
    EXPECT_EQ(knobLabel(5, l), "+5В");
    EXPECT_EQ(knobLabel(0.05, l), "+50м");
    HintSettings h;
    h.HintMain = "Выберете частоту дискретизации Fд = %sГц %s";
    h.HintInvert = "(период Тд = %sс)";
    h.Sign = TSeriesSign::ssNatural;
    h.DecimalSeparator = ',';
    // The first %s in HintMain takes 600 with its unit. The second takes HintInvert filled with
    // the period 1/600 s, which is 1.667 ms with the comma separator. The natural sign adds no
    // "+".
    EXPECT_EQ(knobHint(600, h),
              "Выберете частоту дискретизации Fд = 600 Гц (период Тд = 1,667 мс)");
    // A unit with a per cent sign is text, never a format.
    HintSettings unit;
    unit.HintMain.clear();
    // With HintMain empty, the hint is "±", the value and the unit written out exactly.
    unit.Dimension = "%s%n";
    EXPECT_EQ(knobHint(2, unit), "±2 %s%n");
}

// The rate selector's neighbourhood and the base-1.5 list.
KnobModel modelOf(std::vector<double> values) {
    // Each entry carries only a value; labels, hints and offsets keep their defaults.
    TSeriesValues entries;
    for (double v : values) {
        TSeriesValue e;
        e.Value = v;
        entries.push_back(e);
    }
    KnobModel m;
    m.setEntries(entries, 50, 310);
    return m;
}

TEST(KnobSelection, SnapsToTheNearestEnabledEntry) {
    KnobModel m = modelOf({0.1, 0.15, 0.2, 0.3, 0.5});
    EXPECT_DOUBLE_EQ(m.value(), 0.5); // no value: the last entry of the run
    // 0.26 is 0.04 from 0.3 and 0.06 from 0.2, so 0.3 is chosen.
    m.setValue(0.26);
    EXPECT_DOUBLE_EQ(m.value(), 0.3);
    m.setValue(1250);
    KnobModel rate = modelOf({1000, 1250, 1500, 2000});
    rate.setValue(1375); // a tie takes the larger
    EXPECT_DOUBLE_EQ(rate.value(), 1500);
    // A value below the first entry snaps to it, but 0 leaves no entry selected (index -1).
    rate.setValue(5);
    EXPECT_DOUBLE_EQ(rate.value(), 1000);
    rate.setValue(0);
    EXPECT_EQ(rate.index(), -1);
    rate.setValue(2000);
    rate.setLimits(0, 1500); // the selection moves into the run
    EXPECT_DOUBLE_EQ(rate.value(), 1500);
    // The limits disable the 2000 entry. selectIndex(3) is clamped into the run, whose last entry
    // is already selected, so it returns false.
    EXPECT_FALSE(rate.enabled(3));
    EXPECT_FALSE(rate.selectIndex(3)); // clamped into the run: already there
    // A lower limit of 1100 disables 1000. selectFirst and selectLast return true because each one
    // moves the selection.
    rate.setLimits(1100, 1500);
    EXPECT_TRUE(rate.selectFirst());
    EXPECT_DOUBLE_EQ(rate.value(), 1250); // Home: the first enabled entry
    EXPECT_TRUE(rate.selectLast());
    EXPECT_DOUBLE_EQ(rate.value(), 1500);
    KnobModel falling = modelOf({2000, 1500, 1250, 1000});
    // In a falling list 1300 snaps to 1250 (50 away against 200), which sits at index 2.
    falling.setValue(1300);
    EXPECT_EQ(falling.index(), 2);
    EXPECT_TRUE(modelOf({}).run() == std::nullopt);
}

TEST(KnobSelection, AnglesPointsAndWheel) {
    // Entries are spread evenly: index i of 5 lies at 50 + i × 65°, and a single entry sits at the
    // start angle.
    EXPECT_DOUBLE_EQ(entryAngleDegrees(0, 5, 50, 310), 50);
    EXPECT_DOUBLE_EQ(entryAngleDegrees(4, 5, 50, 310), 310);
    EXPECT_DOUBLE_EQ(entryAngleDegrees(0, 1, 50, 310), 50);
    const double pi = std::numbers::pi;
    // Angles are radians measured from straight down and turning clockwise on screen, where y
    // grows downward.
    EXPECT_NEAR(*angleOfPoint(0, 0, 0, 10), 0, 1e-12);        // below
    EXPECT_NEAR(*angleOfPoint(0, 0, -10, 0), pi / 2, 1e-12);  // left
    EXPECT_NEAR(*angleOfPoint(0, 0, 0, -10), pi, 1e-12);      // top
    EXPECT_NEAR(*angleOfPoint(0, 0, 10, 0), 1.5 * pi, 1e-12); // right
    // The centre point itself has no angle.
    EXPECT_FALSE(angleOfPoint(3, 3, 3, 3));
    KnobModel m = modelOf({1, 2, 3, 4, 5}); // 50°, 115°, 180°, 245°, 310°
    // An angle outside the arc picks the nearest end: 0 rad gives entry 0, and just under 2π gives
    // entry 4.
    EXPECT_EQ(m.indexAtAngle(0), 0);
    EXPECT_EQ(m.indexAtAngle(pi), 2);
    EXPECT_EQ(m.indexAtAngle(147.5 * pi / 180), 2); // midway: the higher index
    EXPECT_EQ(m.indexAtAngle(2 * pi - 0.01), 4);
    WheelSteps wheel;
    // Deltas add up to whole notches: three steps of 40 make one notch, and -240 then gives -2.
    EXPECT_EQ(wheel.add(40), 0);
    EXPECT_EQ(wheel.add(40), 0);
    EXPECT_EQ(wheel.add(40), 1); // three touchpad steps make one notch
    EXPECT_EQ(wheel.add(-240), -2);
}

} // namespace
} // namespace harvik::chart
