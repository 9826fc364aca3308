/*
 * Tests the pure ruler view helpers against hand-built RulerState values. The helpers cover the
 * strip's hit zones and pixel span, grid multiples, angle and label texts, marker readings and the
 * engine phase bands. Each test builds a state, sometimes changing it through setEnds,
 * setFiringOrder, setMarking or setSparkAngle, and compares a helper's output with literal
 * expected values. Several tests rely on the defaults of a fresh RulerState, which the inline
 * comments spell out.
 */
#include "ruler/ruler_view.h"

#include <gtest/gtest.h>

namespace harvik::ruler {
namespace {

// A ruler whose angle equals the time: ends 0 and 1 of a 0 ... 720 signal.
RulerState identityRuler() {
    RulerState s;
    s.SigMax = 720;
    // Wrapped in EXPECT_TRUE so that a rejected pair of ends fails the test that uses the ruler,
    // not just this helper.
    EXPECT_TRUE(setEnds(s, 0, 1));
    return s;
}

// The cases put the end zones a few pixels either side of an end: Start takes 97 to 104 around the
// left edge at 100, while 95 is outside the strip and 105 is already the inside.
TEST(RulerView, StripZonesAreTheEndsTheInsideAndNothingElse) {
    const StripSpan span{100, 300};
    const struct {
        double x, y;
        StripZone zone;
    } cases[] = {
        {200, 10, StripZone::Move},  {100, 10, StripZone::Start}, {97, 10, StripZone::Start},
        {104, 10, StripZone::Start}, {105, 10, StripZone::Move},  {300, 26, StripZone::End},
        {304, 10, StripZone::End},   {305, 10, StripZone::None},  {200, 9, StripZone::None},
        {200, 27, StripZone::None},  {95, 10, StripZone::None},
    };
    // Rows 10 and 26 are inside the strip and rows 9 and 27 are outside, so the strip spans 10 to
    // 26 vertically from the top passed in.
    for (const auto& c : cases)
        EXPECT_EQ(stripZoneAt(span, 10, c.x, c.y), c.zone) << c.x << "," << c.y;
    // A narrow strip moves from its middle.
    EXPECT_EQ(stripZoneAt({100, 102}, 0, 101, 5), StripZone::Move);
}

TEST(RulerView, StripSpanAndPixelFractionFollowTheTimeAxis) {
    RulerState s; // ends 0.1 and 0.9 of 0 ... 1000
    // Time 0 ... 1000 is drawn on pixels 50 ... 1050, one pixel per time unit with an offset of
    // 50.
    const TimePixels axis{0, 1000, 50, 1050};
    const StripSpan span = stripSpan(s, axis);
    // End 0.1 is time 100, which falls at pixel 50 + 100 = 150; end 0.9 is time 900, at pixel 950.
    EXPECT_DOUBLE_EQ(span.left, 150);
    EXPECT_DOUBLE_EQ(span.right, 950);
    // Pixel 550 is time 500, halfway between the ruler's ends at 100 and 900.
    EXPECT_DOUBLE_EQ(fractionAtPixel(s, axis, 550), 0.5);
}

TEST(RulerView, MultiplesWithinBoundsIncludeTheEnds) {
    // Both bounds are multiples of 180 and both appear in the result, so the bounds are inclusive.
    EXPECT_EQ(multiplesWithin(180, 0, 720), (std::vector<double>{0, 180, 360, 540, 720}));
    // Bounds that are not multiples are narrowed inward: -45 gives -30 first, and 10 stops the
    // list at 0.
    EXPECT_EQ(multiplesWithin(30, -45, 10), (std::vector<double>{-30, 0}));
    // A zero step yields nothing rather than looping forever.
    EXPECT_TRUE(multiplesWithin(0, 0, 10).empty());
    // A tiny step would give a billion values; the result is capped at kMaxMultiples.
    EXPECT_EQ(multiplesWithin(1e-9, 0, 1).size(), kMaxMultiples);
}

TEST(RulerView, AngleTextsShowTenthsOnlyWhenPresent) {
    const struct {
        double angle;
        const char* text;
    } cases[] = {{140, "140°"}, {-2.5, "-2.5°"}, {0.04, "0°"}, {-0.04, "0°"}, {359.96, "360°"}};
    for (const auto& c : cases)
        EXPECT_EQ(angleText(c.angle), c.text) << c.angle;
}

TEST(RulerView, MomentLabelsHoldTheSwitchedParts) {
    RulerState s;
    // ASSERT is used because every expected label below depends on this firing order being
    // accepted.
    ASSERT_TRUE(setFiringOrder(s, "1-3-4-2"));
    setMarking(s, CylinderMarking::cmTotal);
    // The cases place the relative angle of this mark at 520 as -20°, and the cylinder number 3 is
    // shown in the labels.
    const MomentMark mark{1, 3, Moment::IntakeOpening, 520};
    const struct {
        bool abs, rel, cyl;
        std::vector<std::string> lines;
    } cases[] = {
        {false, false, true, {" 3 "}},
        {true, false, true, {"520°", " [3] "}},
        {true, true, false, {"520°", "-20°"}},
        {false, true, true, {"-20°", " [3] "}},
        {false, false, false, {}},
    };
    // The cylinder is padded as " 3 " when it stands alone and bracketed as " [3] " when an angle
    // line sits beside it; with every part off the label has no lines.
    for (const auto& c : cases) {
        s.ValveTimeAbsAngle = c.abs;
        s.ValveTimeRelAngle = c.rel;
        s.ValveTimeCylinder = c.cyl;
        EXPECT_EQ(momentLabelLines(s, mark), c.lines);
    }
}

TEST(RulerView, PointLabelsJoinTheirParts) {
    RulerState s; // cmSingle: P = 180
    RulerPoint p;
    p.position = 370;
    p.showRelative = true;
    // The relative parts match the offset from the nearest multiple of P = 180: 370 - 360 = 10 and
    // 460 - 540 = -80.
    EXPECT_EQ(pointLabelText(s, p, ""), "370° (10°)");
    p.position = 460;
    EXPECT_EQ(pointLabelText(s, p, ""), "460° (-80°)");
    p.showAbsolute = false;
    p.showAxisValue = true;
    p.showRemark = true;
    p.remark = "пик";
    // With the absolute angle off, the relative angle leads, then the axis value in brackets, then
    // the remark.
    EXPECT_EQ(pointLabelText(s, p, "1,5 В"), "(-80°) [1,5 В] пик");
    s.Format = RulerFormat::rfNorm;
    s.Dimension = "мм";
    p = RulerPoint{};
    p.position = 12.5;
    // In rfNorm the position is printed with two decimals and the ruler's dimension instead of a
    // degree sign.
    EXPECT_EQ(pointLabelText(s, p, ""), "12.50 мм");
}

TEST(RulerView, MarkerReadingsAndTheirDifference) {
    // With the identity ruler an angle reads the same as its time, so every expected text is the
    // time itself.
    const RulerState s = identityRuler();
    const struct {
        std::optional<double> t1, t2;
        const char *first, *second, *difference;
    } cases[] = {
        {90, 100, "90°", "100°", "10°"},     {90, 95.5, "90°", "96°", "5°30'"},
        {100, 90, "100°", "90°", "-10°"},    {std::nullopt, 90, "-", "90°", "-"},
        {90, 720.0 * 1001, "90°", "-", "-"},
    };
    // The rows cover rounding to whole degrees, where 95.5 reads "96°" while the 5.5 difference
    // reads "5°30'"; a negative difference; a missing marker, which also blanks the difference;
    // and a time far past the 720 signal, which reads as a dash.
    for (const auto& c : cases) {
        const MarkerReadings r = markerReadings(s, c.t1, c.t2);
        EXPECT_EQ(r.firstText, c.first);
        EXPECT_EQ(r.secondText, c.second);
        EXPECT_EQ(r.differenceText, c.difference);
    }
}

TEST(RulerView, PhaseBandsOfOneCycle) {
    const RulerState s; // OC 40, OO 20, CO 20, CC 40, cmSingle
    // From the default angles: power ends at 180 - 40 = 140, exhaust at 360 - 20 = 340, overlap
    // runs 340 ... 380, intake ends at 540 + 40 = 580, and compression runs to 720. With no spark
    // angle the sparks fall on 0 and 720.
    const std::vector<PhaseBand> expected = {
        {PhaseKind::Power, 0, 140},         {PhaseKind::Exhaust, 140, 340},
        {PhaseKind::Overlap, 340, 380},     {PhaseKind::Intake, 380, 580},
        {PhaseKind::Compression, 580, 720}, {PhaseKind::Spark, 0, 0},
        {PhaseKind::Spark, 720, 720}};
    EXPECT_EQ(phaseBands(s, 0, 0, 720), expected);
}

TEST(RulerView, PhaseBandsOfALaterPositionAreCutToTheRange) {
    RulerState s;
    ASSERT_TRUE(setFiringOrder(s, "1-3-4-2"));
    setMarking(s, CylinderMarking::cmTotal);
    setSparkAngle(s, 10);
    // Position 1 starts at 180: its previous cycle's compression runs to 180, its spark at 170.
    const std::vector<PhaseBand> expected = {{PhaseKind::Compression, 100, 180},
                                             {PhaseKind::Power, 180, 200},
                                             {PhaseKind::Spark, 170, 170}};
    // The later position's bands are cut to the 100 ... 200 window, and a spark angle of 10 puts
    // the spark at 180 - 10 = 170.
    EXPECT_EQ(phaseBands(s, 1, 100, 200), expected);
}

} // namespace
} // namespace harvik::ruler
