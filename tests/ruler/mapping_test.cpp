/*
 * Tests the mapping between signal time, signal fraction, pixels and crank angle on the linear and
 * the piecewise scale, the setters that refuse bad ends, ranges and scale points, and the
 * operations that move the ruler with the window, the strip and its ends. Most cases start from a
 * default RulerState (ends at 0.1 and 0.9, range 0 to 720 degrees) or from piecewiseRuler, and
 * check both directions of a mapping with the same values.
 */
#include "ruler/scale_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::ruler {
namespace {

// Absolute tolerance, since the expected decimal values are not exact in binary floating point.
constexpr double kEps = 1e-9;

// Breakpoints (0.1, 0), (0.3, 180), (0.4, 360), (0.6, 540), (0.9, 720): segments of different
// slopes, so a wrong segment gives a wrong angle.
RulerState piecewiseRuler() {
    RulerState s;
    // Slopes are 900, 1800, 900 and 600 degrees per unit; a refusal is flagged by EXPECT_TRUE, but
    // the ruler is still returned.
    EXPECT_TRUE(setScalePoints(s, {{180, 0.3}, {360, 0.4}, {540, 0.6}}));
    return s;
}

// In the default-ruler test the fraction field carries signal times, not fractions.
struct MappingCase {
    double fraction;
    double angle;
};

TEST(RulerMapping, DefaultRulerMapsTimesToAnglesAndBack) {
    const RulerState s; // 0 ... 720 degrees at 0.1 ... 0.9 of a 1000-unit signal
    // 720 degrees over the times 100 ... 900 give 0.9 degrees per unit, kept beyond the ends: time
    // 0 gives 0 - 100 * 0.9 = -90, and time 1000 gives 720 + 100 * 0.9 = 810.
    const MappingCase cases[] = {{500, 360}, {100, 0}, {0, -90}, {900, 720}, {1000, 810}};
    for (const auto& c : cases) {
        EXPECT_NEAR(angleAtTime(s, c.fraction), c.angle, kEps) << c.fraction;
        EXPECT_NEAR(timeOfAngle(s, c.angle), c.fraction, kEps) << c.angle;
    }
}

TEST(RulerMapping, PiecewiseInterpolatesInsideAndExtendsOutside) {
    const RulerState s = piecewiseRuler();
    // Traced: 0.35 falls in the 1800-degree segment, giving 180 + 0.05 * 1800 = 270, and 0.75
    // gives 540 + 0.15 * 600 = 630.
    const MappingCase cases[] = {
        {0.0, -90}, // first segment extended
        {0.1, 0},   {0.2, 90},   {0.3, 180}, {0.35, 270}, {0.5, 450},
        {0.6, 540}, {0.75, 630}, {0.9, 720}, {1.0, 780}, // last segment (600 degrees per unit)
                                                         // extended
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(angleAtFraction(s, c.fraction), c.angle, kEps) << c.fraction;
        EXPECT_NEAR(fractionOfAngle(s, c.angle), c.fraction, kEps) << c.angle;
    }
}

TEST(RulerMapping, InverseRoundTripsOverTheWholeSignal) {
    // The signal moved to 2 ... 4 checks that times are taken relative to SigMin and SigMax; the
    // step 0.0625 is exact in binary, so t reaches 4.5 without drift.
    for (const RulerState& s : {RulerState{}, piecewiseRuler()}) {
        RulerState shifted = s;
        shifted.SigMin = 2;
        shifted.SigMax = 4;
        for (double t = 1.5; t <= 4.5; t += 0.0625)
            EXPECT_NEAR(timeOfAngle(shifted, angleAtTime(shifted, t)), t, kEps);
    }
}

TEST(RulerMapping, PixelsGoThroughTheTimeAxis) {
    const RulerState s;
    // The expected values imply 1000 time units over 500 pixels: pixel 250 is time 500, and angle
    // 0 is time 100, which is pixel 50.
    const TimePixels axis{0, 1000, 0, 500};
    EXPECT_NEAR(angleAtPixel(s, axis, 250), 360, kEps);
    EXPECT_NEAR(pixelOfAngle(s, axis, 0), 50, kEps);
}

TEST(RulerScale, ScalePointsOutOfOrderOrOutsideAreRefused) {
    // Each ScalePoint is an angle, then a position; angles must lie strictly between Minimum and
    // Maximum, positions within the ends, and both must rise.
    const std::vector<ScalePoint> bad[] = {
        {{360, 0.4}, {180, 0.5}}, // angles descending
        {{180, 0.4}, {360, 0.3}}, // positions descending
        {{0, 0.3}},               // angle at Minimum
        {{720, 0.3}},             // angle at Maximum
        {{180, 0.05}},            // position before the start
        {{180, 0.95}},            // position after the end
    };
    for (const auto& points : bad) {
        RulerState s = piecewiseRuler();
        // The copy shows that a refused list leaves the state whole, not partly applied.
        const RulerState before = s;
        EXPECT_FALSE(setScalePoints(s, points));
        EXPECT_EQ(s, before);
    }
}

TEST(RulerScale, SwitchingToContinuousDiscardsThePoints) {
    RulerState s = piecewiseRuler();
    s.statusText = "ДД";
    setScaleKind(s, RulerScale::rsContinuous);
    EXPECT_TRUE(s.scalePoints.empty());
    EXPECT_NEAR(angleAtFraction(s, 0.5), 360, kEps);

    s = piecewiseRuler();
    s.statusText = "ДД";
    resetScale(s);
    EXPECT_EQ(s.Scale, RulerScale::rsContinuous);
    EXPECT_TRUE(s.scalePoints.empty());
    EXPECT_TRUE(s.statusText.empty());
}

TEST(RulerScale, EndsAndRangeRefuseDegenerateValues) {
    RulerState s;
    EXPECT_FALSE(setEnds(s, 0.5, 0.5));
    EXPECT_FALSE(setEnds(s, 0.6, 0.5));
    EXPECT_FALSE(setRange(s, 100, 100));
    EXPECT_FALSE(setRange(s, std::nan(""), 100));
    EXPECT_EQ(s, RulerState{});
    EXPECT_TRUE(setRange(s, 720, 0)); // a falling scale is allowed
}

TEST(RulerMapping, CoincidingEndsOrPointsNeverDivideByZero) {
    // States a settings file or a recording may carry although the setters refuse them.
    RulerState sameEnds;
    sameEnds.StartPosition = sameEnds.EndPosition = 0.5;
    RulerState sameRange;
    sameRange.Maximum = sameRange.Minimum;
    RulerState samePoints;
    samePoints.Scale = RulerScale::rsPiecewise;
    samePoints.scalePoints = {{180, 0.4}, {360, 0.4}};
    for (const RulerState& s : {sameEnds, sameRange, samePoints}) {
        for (const double x : {0.0, 0.4, 0.5, 1.0}) {
            EXPECT_TRUE(std::isfinite(angleAtFraction(s, x))) << x;
            EXPECT_TRUE(std::isfinite(fractionOfAngle(s, x * 720))) << x;
        }
    }
    // The observed fallbacks: with no width between the ends, a fraction maps to Minimum (0); with
    // no range, an angle maps to StartPosition (0.1).
    EXPECT_EQ(angleAtFraction(sameEnds, 0.7), 0);
    EXPECT_EQ(fractionOfAngle(sameRange, 300), 0.1);
}

TEST(RulerWindow, ANewSignalKeepsTheRulerWhereItWasOnScreen) {
    RulerState s = piecewiseRuler();
    // First signal, window at its second quarter: ends and points follow the screen.
    setSignalWindow(s, {0, 2, 0.25, 0.5});
    // The window has offset 0.25 and length 0.5, so the end 0.1 of the old whole window becomes
    // 0.25 + 0.1 * 0.5 = 0.3, and the point 0.3 becomes 0.4.
    EXPECT_DOUBLE_EQ(s.StartPosition, 0.3);
    EXPECT_DOUBLE_EQ(s.EndPosition, 0.7);
    EXPECT_DOUBLE_EQ(s.scalePoints[0].position, 0.4);
    EXPECT_DOUBLE_EQ(toWindowFraction(s, s.StartPosition), 0.1);

    // Scrolling the same signal: the ruler stays with the signal.
    setSignalWindow(s, {0, 2, 0.5, 0.5});
    EXPECT_DOUBLE_EQ(s.StartPosition, 0.3);

    // Another signal shown whole: back to the same place on screen.
    setSignalWindow(s, {0, 8, 0, 1});
    // The signal extent changed to 0 ... 8, so the positions are rebased from the window 0.25, 0.5
    // to the whole window: (0.3 - 0.25) / 0.5 = 0.1.
    EXPECT_DOUBLE_EQ(s.StartPosition, 0.1);
    EXPECT_DOUBLE_EQ(s.EndPosition, 0.9);
    EXPECT_DOUBLE_EQ(s.scalePoints[0].position, 0.3);
    EXPECT_DOUBLE_EQ(s.referenceOffset, 0);
    EXPECT_DOUBLE_EQ(s.referenceLength, 1);
}

TEST(RulerWindow, LoadedPositionsAreRebasedOnTheNextDrawingEvenForTheSameSignal) {
    RulerState s;
    s.rebasePending = true;
    setSignalWindow(s, {0, 1000, 0.5, 0.25});
    // The default signal is 0 ... 1000, as here, yet rebasePending forces the rebase: 0.5 + 0.1 *
    // 0.25 = 0.525.
    EXPECT_DOUBLE_EQ(s.StartPosition, 0.525);
    EXPECT_FALSE(s.rebasePending);
    EXPECT_DOUBLE_EQ(fromWindowFraction(s, 0.1), 0.525);
}

TEST(RulerStrip, MovingKeepsTheRangeAndStaysInsideTheSignal) {
    RulerState s = piecewiseRuler();
    moveStrip(s, 0.05);
    EXPECT_DOUBLE_EQ(s.StartPosition, 0.15);
    EXPECT_DOUBLE_EQ(s.scalePoints[0].position, 0.35);
    moveStrip(s, 0.5); // cut at the signal's end
    // The end would reach 0.95 + 0.5, but it stops at 1.0.
    EXPECT_DOUBLE_EQ(s.EndPosition, 1.0);
    moveStrip(s, -2);
    EXPECT_DOUBLE_EQ(s.StartPosition, 0.0);
    EXPECT_EQ(s.Minimum, 0);
    EXPECT_EQ(s.Maximum, 720);
}

TEST(RulerStrip, CtrlContinuesTheScaleWhenAnEndIsDragged) {
    // 300 pixels wide (0.8 of the signal), right end dragged 30 pixels (0.08) to the right.
    RulerState s;
    resizeEnd(s, RulerEnd::End, 0.98, true);
    // The slope 720 / 0.8 = 900 degrees per unit is kept, so the added 0.08 gives 720 + 0.08 * 900
    // = 792.
    EXPECT_DOUBLE_EQ(s.Maximum, 792);
    EXPECT_DOUBLE_EQ(s.EndPosition, 0.98);
    EXPECT_NEAR(angleAtFraction(s, 0.5), 360, kEps); // degrees per pixel kept

    RulerState left;
    resizeEnd(left, RulerEnd::Start, 0.2, true);
    EXPECT_DOUBLE_EQ(left.Minimum, 90);
}

TEST(RulerStrip, DraggingAnEndStretchesTheScale) {
    RulerState s = piecewiseRuler();
    resizeEnd(s, RulerEnd::End, 0.98, true); // Ctrl on a piecewise scale still stretches
    EXPECT_EQ(s.Maximum, 720);
    EXPECT_DOUBLE_EQ(s.EndPosition, 0.98);
    // Points keep their place in proportion: the point at 0.6 moves to 0.1 + 0.5 * (0.88 / 0.8) =
    // 0.65.
    EXPECT_NEAR(s.scalePoints[2].position, 0.1 + 0.5 * 0.88 / 0.8, kEps);
    EXPECT_NEAR(angleAtFraction(s, 0.98), 720, kEps);

    const RulerState before = s;
    resizeEnd(s, RulerEnd::End, 0.05, false); // past the other end
    EXPECT_EQ(s, before);
    resizeEnd(s, RulerEnd::Start, -0.5, false); // cut to the signal's start
    EXPECT_DOUBLE_EQ(s.StartPosition, 0);
}

TEST(RulerPoints, ADoubleClickAddsAPointWithTheDefaults) {
    RulerState s;
    s.pointDefaults.PtVisibleRelValue = true;
    s.pointDefaults.PtTextCorner = 2;
    s.pointDefaults.PtAxisIndex = 1;
    // Either flag set refuses the point, as does EnabledPoints false, and nothing is added.
    EXPECT_FALSE(addControlPoint(s, 90, true, false));
    EXPECT_FALSE(addControlPoint(s, 90, false, true));
    s.EnabledPoints = false;
    EXPECT_FALSE(addControlPoint(s, 90, false, false));
    EXPECT_TRUE(s.points.empty());
    s.EnabledPoints = true;
    ASSERT_TRUE(addControlPoint(s, 370, false, false));
    ASSERT_EQ(s.points.size(), 1u);
    const RulerPoint& p = s.points[0];
    // The angle comes from the call; showRelative, channel and labelCorner come from the three
    // defaults set above, and the other fields hold the values a default ruler gives.
    EXPECT_EQ(p.position, 370);
    EXPECT_TRUE(p.showAbsolute);
    EXPECT_TRUE(p.showRelative);
    EXPECT_FALSE(p.showRemark);
    EXPECT_EQ(p.channel, 1);
    EXPECT_EQ(p.labelCorner, 2);
    EXPECT_EQ(p.color, 0xFFFFFFu);
    resetForAcquisition(s);
    EXPECT_TRUE(s.points.empty());
}

} // namespace
} // namespace harvik::ruler
