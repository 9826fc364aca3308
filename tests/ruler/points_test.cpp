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
    EXPECT_EQ(defaultsOf(p), d);
    EXPECT_EQ(p.remark, "x");
    // A corner out of range is kept within 0 ... 3.
    d.PtTextCorner = 7;
    applyDefaults(d, p);
    EXPECT_EQ(p.labelCorner, 3);
}

} // namespace
} // namespace harvik::ruler
