/*
 * Tests the ruler's cylinder geometry in crankshaft degrees over a 720-degree cycle. It covers
 * checking firing orders, the period between dead centres, valve moment angles and the marks that
 * fall in a visible range, valve zones, engine-speed intervals, and dragging a moment line to
 * change a valve angle. It also checks the step and text chosen for scale labels. States are built
 * with rulerWith, which sets the order before the marking. The expected numbers rely on
 * RulerState's default order and valve angles.
 */
#include "ruler/cylinders.h"
#include "ruler/scale_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace harvik::ruler {
namespace {

// The order must be accepted, or the test fails here.
RulerState rulerWith(std::string_view order, CylinderMarking marking) {
    RulerState s;
    EXPECT_TRUE(setFiringOrder(s, order));
    setMarking(s, marking);
    return s;
}

// Keeps just the angles, so mark lists compare as plain numbers.
std::vector<double> anglesOf(const std::vector<MomentMark>& marks) {
    std::vector<double> angles;
    for (const MomentMark& m : marks)
        angles.push_back(m.angle);
    return angles;
}

// Valid orders are dash-separated permutations of 1 to n with n at most 12. A refused order leaves
// the default 1-3-4-2 in place.
TEST(FiringOrder, OnlyPermutationsOfOneToTheCountAreAccepted) {
    const struct {
        std::string_view text;
        bool valid;
    } cases[] = {
        {"1-3-4-2", true}, {"1-5-3-6-2-4", true}, {"1-2-3-4-5-6-7-8-9-10-11-12", true},
        {"1", true},       {"1-2-2-4", false},    {"1-5-3", false},
        {"", false},       {"1--2", false},       {"1-2-", false},
        {"a-1", false},    {"0-1", false},        {"1-2-3-4-5-6-7-8-9-10-11-12-13", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidFiringOrder(c.text), c.valid) << c.text;
        RulerState s;
        EXPECT_EQ(setFiringOrder(s, c.text), c.valid) << c.text;
        EXPECT_EQ(s.CylinderOrder, c.valid ? c.text : "1-3-4-2");
    }
    // Every order offered in the menu must itself pass the check, and there are 19 of them.
    for (std::string_view offered : offeredFiringOrders())
        EXPECT_TRUE(isValidFiringOrder(offered)) << offered;
    EXPECT_EQ(offeredFiringOrders().size(), 19u);
}

// Here cmSingle spaces dead centres 180 apart for both counts, while cmTotal uses 720 divided by
// the cylinder count: 180 for four cylinders and 120 for six.
TEST(CylinderPeriod, FollowsMarkingAndCylinderCount) {
    EXPECT_EQ(cylinderPeriod(rulerWith("1-3-4-2", CylinderMarking::cmSingle)), 180);
    EXPECT_EQ(cylinderPeriod(rulerWith("1-3-4-2", CylinderMarking::cmTotal)), 180);
    EXPECT_EQ(cylinderPeriod(rulerWith("1-5-3-6-2-4", CylinderMarking::cmSingle)), 180);
    EXPECT_EQ(cylinderPeriod(rulerWith("1-5-3-6-2-4", CylinderMarking::cmTotal)), 120);
}

TEST(DeadCentres, AtEveryMultipleOfThePeriodInTheVisibleRange) {
    // Dead centres are the multiples of the period inside the range, both ends included: -130 to
    // 250 with period 120 gives -120, 0, 120 and 240. Full transparency hides them all.
    EXPECT_EQ(deadCentres(rulerWith("1-3-4-2", CylinderMarking::cmTotal), -10, 720),
              (std::vector<double>{0, 180, 360, 540, 720}));
    EXPECT_EQ(deadCentres(rulerWith("1-5-3-6-2-4", CylinderMarking::cmTotal), -130, 250),
              (std::vector<double>{-120, 0, 120, 240}));
    RulerState hidden = rulerWith("1-3-4-2", CylinderMarking::cmSingle);
    hidden.DeadPointTransparency = 100;
    EXPECT_TRUE(deadCentres(hidden, 0, 720).empty());
}

TEST(ValveMoments, FourCylindersInFiringOrder) {
    const RulerState s = rulerWith("1-3-4-2", CylinderMarking::cmTotal);
    // Intake opening of position 1 (cylinder 3): 360 - 20 + 180.
    EXPECT_EQ(momentAngle(s, 1, Moment::IntakeOpening), 520);
    // The range stops just short of 720, so the next cycle's marks are left out. Four cylinders
    // times four moments gives 16 marks, sorted by angle.
    const auto marks = momentMarks(s, 0, 719.9);
    ASSERT_EQ(marks.size(), 16u); // every moment of every cylinder once per cycle
    EXPECT_EQ(anglesOf(marks), (std::vector<double>{20, 40, 140, 160, 200, 220, 320, 340, 380, 400,
                                                    500, 520, 560, 580, 680, 700}));
    const auto it = std::find_if(marks.begin(), marks.end(),
                                 [](const MomentMark& m) { return m.angle == 520; });
    ASSERT_NE(it, marks.end());
    EXPECT_EQ(it->cylinder, 3);
    EXPECT_EQ(it->moment, Moment::IntakeOpening);
}

TEST(ValveMoments, SixCylindersRepeatEveryCycle) {
    const RulerState s = rulerWith("1-5-3-6-2-4", CylinderMarking::cmTotal);
    // Exhaust closing of position 3 (cylinder 6): 360 + 20 + 3 x 120 = 740, shown at 20 too.
    EXPECT_EQ(momentAngle(s, 3, Moment::ExhaustClosing), 740);
    // Angles past the cycle come back by 720, so 740 also shows at 20, beside another mark there,
    // and marks[0] is cylinder 6's.
    const auto marks = momentMarks(s, 0, 100);
    EXPECT_EQ(anglesOf(marks), (std::vector<double>{20, 20, 100, 100}));
    EXPECT_EQ(marks[0].cylinder, 6);
}

TEST(ValveMoments, OnlyMarkedPositionsAndShownMoments) {
    // With cmSingle only position 0 is marked, giving its four moments. Hiding exhaust closing
    // drops the mark at 380.
    RulerState s = rulerWith("1-3-4-2", CylinderMarking::cmSingle);
    EXPECT_EQ(anglesOf(momentMarks(s, 0, 719)), (std::vector<double>{140, 340, 380, 580}));
    setMomentShown(s, Moment::ExhaustClosing, false);
    EXPECT_EQ(anglesOf(momentMarks(s, 0, 719)), (std::vector<double>{140, 340, 580}));

    // In total marking the last marked position cannot be unmarked. An index past the order's
    // length is accepted but does not count as marked.
    setMarking(s, CylinderMarking::cmTotal);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(setCylinderMarked(s, i, false));
    EXPECT_FALSE(setCylinderMarked(s, 0, false)); // the last marked one stays
    EXPECT_EQ(markedPositions(s), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(setCylinderMarked(s, 7, false)); // beyond the order: not counted
    // Turning valve timing off removes every moment mark.
    s.ValveTimeVisible = false;
    EXPECT_TRUE(momentMarks(s, 0, 719).empty());
}

// relativeAngle returns the offset from the nearest multiple of the period: 460 is nearer 540 than
// 360, so it gives -80, and 540 itself gives 0.
TEST(RelativeAngle, FoldedAroundTheNearestMultipleOfThePeriod) {
    const struct {
        double angle, period, relative;
    } cases[] = {{370, 180, 10},  {460, 180, -80}, {90, 180, 90},
                 {-10, 180, -10}, {380, 120, 20},  {540, 180, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(relativeAngle(c.angle, c.period), c.relative) << c.angle;
}

TEST(Zones, KindsInPriorityAndCutToTheRange) {
    // Zones stay empty until RangeValid and a zone kind are set. The flag is true for the exhaust
    // zone (140 to 380, from opening to closing) and false for intake (340 to 580).
    RulerState s = rulerWith("1-3-4-2", CylinderMarking::cmSingle);
    EXPECT_TRUE(zones(s, 0, 720).empty());
    s.RangeValid = true;
    s.RangeOpen = true;
    EXPECT_EQ(zones(s, 0, 720), (std::vector<Zone>{{0, true, 140, 380}, {0, false, 340, 580}}));
    // Cut to the range, next cycle included where it meets it.
    EXPECT_EQ(zones(s, 200, 1000),
              (std::vector<Zone>{{0, true, 200, 380}, {0, true, 860, 1000}, {0, false, 340, 580}}));
    // The overlap kind gives the intake part before 360 and the exhaust part after it.
    s.RangeOpen = false;
    s.RangeOverlap = true;
    EXPECT_EQ(zones(s, 0, 720), (std::vector<Zone>{{0, false, 340, 360}, {0, true, 360, 380}}));
    // With neither open nor overlap set, four short zones remain, and RangeVvt moves the third one
    // from 370..390 to 380..400.
    s.RangeOverlap = false;
    EXPECT_EQ(
        zones(s, 0, 720),
        (std::vector<Zone>{
            {0, true, 130, 160}, {0, true, 170, 195}, {0, false, 370, 390}, {0, false, 560, 600}}));
    s.RangeVvt = true;
    EXPECT_EQ(zones(s, 0, 720)[2], (Zone{0, false, 380, 400}));
}

TEST(Zones, ShiftedByThePositionInTotalMarking) {
    // Total marking shifts each position's zones by its place in the order times the 120-degree
    // period, so position 1's intake overlap moves from 340..360 to 460..480.
    const RulerState s = [] {
        RulerState r = rulerWith("1-5-3-6-2-4", CylinderMarking::cmTotal);
        r.RangeOverlap = true;
        return r;
    }();
    const auto all = zones(s, 0, 720);
    ASSERT_EQ(all.size(), 12u); // position 3's exhaust overlap wraps to 0 ... 20
    EXPECT_EQ(all[2], (Zone{1, false, 460, 480}));
}

TEST(EngineSpeed, CycleAndCylinderIntervals) {
    RulerState s;
    s.SigMax = 0.125; // 720 degrees over 0.8 of the signal: 0.1 s
    s.RpmAvr = true;
    // RpmAvr measures over the whole cycle: 720 degrees in 0.1 s is two turns, which gives 1200
    // rpm. RpmCyl uses the 180-degree cylinder period and gives four marks per cycle.
    ASSERT_EQ(speedInterval(s), 720);
    auto marks = speedMarks(s, 720, 0, 719);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], (SpeedMark{0, 720, 1200, true}));

    s.RpmAvr = false;
    s.RpmCyl = true;
    ASSERT_EQ(speedInterval(s), 180);
    marks = speedMarks(s, 180, 0, 719);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[3].startAngle, 540);
    EXPECT_EQ(marks[3].rpm, 1200);

    s.SigMax = 1e6; // far too slow to show
    EXPECT_FALSE(speedMarks(s, 180, 0, 10)[0].shown);
    // With neither mode set there is no interval, and a zero interval or an infinite range yields
    // no marks.
    s.RpmCyl = false;
    EXPECT_FALSE(speedInterval(s).has_value());
    EXPECT_TRUE(speedMarks(s, 0, 0, 720).empty());
    EXPECT_TRUE(speedMarks(s, 720, 0, INFINITY).empty());
}

TEST(MomentDrag, OpeningsAreAdvancesAndValuesStayInRange) {
    RulerState s;
    // Dragging an opening line right makes it later, so its advance OC falls. From 140.04 to
    // 145.06 rounds to 5.1, so 40 becomes 34.9, and only position 0 changes.
    auto drag = beginMomentDrag(0, Moment::ExhaustOpening, 140.04);
    dragMomentTo(s, drag, 145.06, false); // 5.1 degrees to the right after rounding
    EXPECT_DOUBLE_EQ(s.valveAngles[0].OC, 34.9);
    EXPECT_EQ(s.valveAngles[1].OC, 40);
    // Drags far either way clamp OC to the range -10 to 90.
    dragMomentTo(s, drag, 400, false);
    EXPECT_EQ(s.valveAngles[0].OC, -10);
    dragMomentTo(s, drag, -400, false);
    EXPECT_EQ(s.valveAngles[0].OC, 90);

    // Closing angles count after the centre, so dragging right by 5 raises CO from 20 to 25.
    auto closing = beginMomentDrag(0, Moment::ExhaustClosing, 380);
    dragMomentTo(s, closing, 385, false);
    EXPECT_EQ(s.valveAngles[0].CO, 25);
}

TEST(MomentDrag, CtrlMovesAllPositionsOnlyWithTotalMarking) {
    // In single marking Ctrl changes only the dragged position.
    RulerState s = rulerWith("1-3-4-2", CylinderMarking::cmSingle);
    auto drag = beginMomentDrag(0, Moment::IntakeClosing, 580);
    dragMomentTo(s, drag, 590, true);
    EXPECT_EQ(s.valveAngles[0].CC, 50);
    EXPECT_EQ(s.valveAngles[11].CC, 40);

    // In total marking Ctrl shifts every position by the same 10 and clamps each one on its own,
    // so 85 stops at 90.
    setMarking(s, CylinderMarking::cmTotal);
    s.valveAngles[2].CC = 85;
    drag = beginMomentDrag(1, Moment::IntakeClosing, 760);
    dragMomentTo(s, drag, 770, true);
    EXPECT_EQ(s.valveAngles[0].CC, 60);
    EXPECT_EQ(s.valveAngles[2].CC, 90); // clamped one by one
    EXPECT_EQ(s.valveAngles[11].CC, 50);

    // With moment moving disabled, a drag leaves the state untouched.
    s.EnabledValveTimeMove = false;
    const RulerState before = s;
    dragMomentTo(s, drag, 790, true);
    EXPECT_EQ(s, before);
}

TEST(MomentDrag, PressPicksTheNearestLineWithinTwoPixels) {
    // lineNear returns the closest line within two pixels, ends included: 101.6 is 1.4 from 103,
    // 98 is exactly 2 from 100, and 205 is 5 from 200, too far.
    const std::vector<double> lines = {100, 103, 200};
    EXPECT_EQ(lineNear(lines, 101.6), 1u);
    EXPECT_EQ(lineNear(lines, 98), 0u);
    EXPECT_FALSE(lineNear(lines, 205).has_value());
}

// labelStep picks the step from the size of the span and ignores its sign. Degree steps go down to
// fractions of an arc second, and a zero span gives step 0.
TEST(LabelSteps, ChosenFromTheVisibleSpan) {
    const struct {
        RulerFormat format;
        double span;
        double step;
    } cases[] = {
        {RulerFormat::rfDegree, 720, 30},
        {RulerFormat::rfDegree, 900, 60},
        {RulerFormat::rfDegree, -900, 60},
        {RulerFormat::rfDegree, 14400, 960},
        {RulerFormat::rfDegree, 20000, 1000},
        {RulerFormat::rfDegree, 3, 0.25},
        {RulerFormat::rfDegree, 2.25, 0.25},
        {RulerFormat::rfDegree, 1, 180.0 / 3600},
        {RulerFormat::rfDegree, 0.5, 90.0 / 3600},
        {RulerFormat::rfDegree, 1e-4, 0.05 / 3600},
        {RulerFormat::rfNorm, 7.5, 0.5},
        {RulerFormat::rfNorm, 7, 0.25},
        {RulerFormat::rfNorm, 3, 0.1},
        {RulerFormat::rfNorm, 1, 0.05},
        {RulerFormat::rfNorm, 0.12, 0.005},
        {RulerFormat::rfNorm, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(labelStep(c.format, c.span), c.step, 1e-12 * std::max(1.0, c.step)) << c.span;
    // A step of 30 at 0.5 per unit is only 15 wide, less than 40, so it grows to 120, which is 60
    // wide. At 4 per unit, 30 already spans 120 and stays.
    EXPECT_EQ(fitLabelStep(30, 0.5, 40), 120);
    EXPECT_EQ(fitLabelStep(30, 4, 40), 30);
}

// degreeLabelText shows minutes when the span is small, drops degrees when every visible angle is
// below 1, uses thousand and million prefixes for large values, and shows NaN as a dash.
TEST(LabelTexts, DegreesMinutesSecondsAndPrefixes) {
    const struct {
        double degrees, span, largest;
        std::string_view text;
    } cases[] = {
        {std::nan(""), 720, 720, "-"},
        {0.0001, 720, 720, "0°"},  // below one arc second
        {359.6, 720, 720, "360°"}, // rounded without minutes
        {-90, 720, 720, "-90°"},
        {10.9999, 10, 20, "11°00'"}, // minutes carried into the degrees
        {10.5, 10, 20, "10°30'"},
        {0.5, 0.1, 0.6, "30'00\""},   // all visible angles below 1: no degrees
        {3600, 20000, 7200, "3.6К°"}, // thousands prefix from 3600 on
        {7654321, 2e7, 8e6, "7.654М°"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(degreeLabelText(c.degrees, c.span, c.largest), c.text) << c.degrees;
    // normLabelText scales by thousands with a prefix placed before the unit, so 0.25 with no unit
    // shows as 250 м and -1.25 shows as -1.2.
    EXPECT_EQ(normLabelText(1500, "об"), "1.5 Коб");
    EXPECT_EQ(normLabelText(0.25, ""), "250 м");
    EXPECT_EQ(normLabelText(-1.25, "В"), "-1.2 В");
    EXPECT_EQ(normLabelText(0, "В"), "0 В");
}

} // namespace
} // namespace harvik::ruler
