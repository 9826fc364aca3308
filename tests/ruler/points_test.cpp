/*
 * Tests how each point's display settings and the ruler's point defaults work together. A part
 * counts as shown only when every point shows it, or, with no points, when the defaults do. The
 * setters write both the existing points and the defaults that later points copy.
 */
#include "ruler/ruler_points.h"

#include <gtest/gtest.h>

namespace harvik::ruler {
namespace {

TEST(RulerPoints, APartIsShownWhenEveryPointHasIt) {
    RulerState s;
    // Without points the defaults answer: the absolute angle only.
    EXPECT_TRUE(pointPartShown(s, PointPart::Absolute));
    EXPECT_FALSE(pointPartShown(s, PointPart::Relative));
    ASSERT_TRUE(addControlPoint(s, 10, false, false));
    ASSERT_TRUE(addControlPoint(s, 20, false, false));
    s.points[0].showRelative = true;
    // Only one of the two points shows it, so the part counts as not shown.
    EXPECT_FALSE(pointPartShown(s, PointPart::Relative));
    s.points[1].showRelative = true;
    EXPECT_TRUE(pointPartShown(s, PointPart::Relative));
}

TEST(RulerPoints, SwitchingAPartReachesEveryPointAndTheNextOnes) {
    const PointPart parts[] = {PointPart::Absolute, PointPart::Relative, PointPart::AxisValue,
                               PointPart::Remark, PointPart::ColorAsAxis};
    for (PointPart part : parts) {
        for (bool on : {true, false}) {
            RulerState s;
            ASSERT_TRUE(addControlPoint(s, 10, false, false));
            setPointPart(s, part, on);
            ASSERT_TRUE(addControlPoint(s, 20, false, false));
            // The point added after the switch takes the part from the defaults; once the points
            // are cleared, the defaults alone give the same answer.
            EXPECT_EQ(pointPartShown(s, part), on) << static_cast<int>(part);
            s.points.clear();
            EXPECT_EQ(pointPartShown(s, part), on) << static_cast<int>(part);
        }
    }
}

TEST(RulerPoints, AxisAndColourGoToEveryPointAndTheDefaults) {
    RulerState s;
    ASSERT_TRUE(addControlPoint(s, 10, false, false));
    setPointsAxis(s, 3);
    setPointsColor(s, 0x00FF00);
    ASSERT_TRUE(addControlPoint(s, 20, false, false));
    // The second point was added after both calls, so its values show that the defaults changed
    // too.
    for (const RulerPoint& p : s.points) {
        EXPECT_EQ(p.channel, 3);
        EXPECT_EQ(p.color, 0x00FF00u);
    }
}

TEST(RulerPoints, DefaultsRoundTripThroughAPoint) {
    PointDefaults d;
    d.PtVisibleRemark = true;
    d.PtAxisIndex = 2;
    d.PtTextCorner = 3;
    d.PtColor = 0x123456;
    d.PtColorAsAxis = true;
    d.PtTextBgDraw = false;
    RulerPoint p;
    p.remark = "x";
    applyDefaults(d, p);
    // The remark is not among the defaults: applyDefaults leaves it, and defaultsOf reads back
    // exactly what was written.
    EXPECT_EQ(defaultsOf(p), d);
    EXPECT_EQ(p.remark, "x");
    // A corner out of range is kept within 0 ... 3.
    d.PtTextCorner = 7;
    applyDefaults(d, p);
    EXPECT_EQ(p.labelCorner, 3);
}

TEST(RulerPoints, TheSettingsDialogsResultReachesWhatItNames) {
    const auto ruler = [] {
        RulerState s;
        EXPECT_TRUE(addControlPoint(s, 10, false, false));
        EXPECT_TRUE(addControlPoint(s, 20, false, false));
        s.points[1].remark = "b";
        return s;
    };
    RulerPoint edited;
    edited.position = 10;
    edited.remark = "a";
    edited.showRemark = true;
    edited.labelCorner = 2;
    const PointDefaults settings = defaultsOf(edited);

    RulerState s = ruler(); // one point only
    // With neither flag set, the indexed point becomes edited whole, its position and remark
    // included; the other point and the defaults stay as they were.
    applyPointSettings(s, 0, edited, false, false);
    EXPECT_EQ(s.points[0], edited);
    EXPECT_FALSE(s.points[1].showRemark);
    EXPECT_EQ(s.pointDefaults, PointDefaults{});

    s = ruler(); // the defaults (no point)
    // Without an index only the defaults change; the points keep their own settings.
    applyPointSettings(s, std::nullopt, edited, false, false);
    EXPECT_EQ(s.pointDefaults, settings);
    EXPECT_FALSE(s.points[0].showRemark);

    s = ruler(); // a point, as the defaults and for all
    // With both flags set, the display settings also reach the defaults and the other point.
    applyPointSettings(s, 0, edited, true, true);
    EXPECT_EQ(s.pointDefaults, settings);
    EXPECT_TRUE(s.points[1].showRemark);
    EXPECT_EQ(s.points[1].labelCorner, 2);
    EXPECT_EQ(s.points[1].remark, "b"); // its own comment stays
    EXPECT_DOUBLE_EQ(s.points[1].position, 20);
}

} // namespace
} // namespace harvik::ruler
