#include "chart/knob_labels.h"
#include "chart/knob_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace harvik::chart {
namespace {

// Labels of an automatic list at the default geometry, 5 px a character, 8 px high.
std::vector<bool> labelled(const AutoListSettings& s, const AutoList& list) {
    std::vector<std::string> texts;
    std::vector<double> widths;
    std::vector<double> angles;
    for (std::size_t i = 0; i < list.Values.size(); ++i) {
        texts.push_back(knobLabel(list.Values[i], {}));
        widths.push_back(5.0 * static_cast<double>(texts.back().size()));
        angles.push_back(entryAngleDegrees(i, list.Values.size(), 50, 310) * std::numbers::pi /
                         180);
    }
    return chooseLabelledTicks(list, texts, widths, angles, KnobGeometry{}, s.Clip, '.');
}

TEST(KnobLabels, CapacityFromTheScaleHeight) {
    // (cos 50° + 1) x (21 + 5 + 4) on each side, over 1.2 x 8.
    EXPECT_NEAR(labelCapacity(KnobGeometry{}),
                2 * (std::cos(50 * std::numbers::pi / 180) + 1) * 30 / 9.6, 1e-9);
    KnobGeometry upperHalfOnly;
    upperHalfOnly.StartAngle = 180;
    upperHalfOnly.EndAngle = 180;
    EXPECT_EQ(labelCapacity(upperHalfOnly), 0);
}

TEST(KnobLabels, BaseKindsLabelWholeMantissasThatFit) {
    AutoListSettings s;
    s.Down = 0.1;
    s.Up = 1000;
    s.Step = TSeriesStep::ssBase1p5;
    const AutoList list = automaticList(s);
    const std::vector<bool> major = labelled(s, list);
    std::size_t count = 0;
    for (std::size_t i = 0; i < major.size(); ++i) {
        if (!major[i])
            continue;
        ++count;
        const double g = list.GridNumbers[i];
        const bool end = i == 0 || i + 1 == major.size();
        EXPECT_TRUE(end || g == 1 || g == 2 || g == 5 || g == 3) << list.Values[i];
    }
    EXPECT_GE(count, 4u); // at least the decades
    EXPECT_LT(static_cast<double>(count), labelCapacity(KnobGeometry{}) + 1);
    EXPECT_TRUE(major[6]); // 1
}

TEST(KnobLabels, LinearListsLabelAroundTheAnchor) {
    AutoListSettings s;
    s.Down = 1;
    s.Up = 10;
    s.Step = TSeriesStep::ssLinear;
    s.ScaleRadius = 8;
    const AutoList list = automaticList(s); // 1 ... 10 in steps of 1
    const std::vector<bool> major = labelled(s, list);
    ASSERT_EQ(major.size(), 10u);
    EXPECT_TRUE(major[9]); // 10: the anchor
    EXPECT_GT(std::count(major.begin(), major.end(), true), 1);
}

TEST(KnobLabels, BoxesSitOutsideTheirTicks) {
    const KnobGeometry g;
    const double tickEnd = g.ScaleRadius + g.TicksLength;
    for (double degrees : {50.0, 120.0, 180.0, 240.0, 310.0}) {
        const double t = degrees * std::numbers::pi / 180;
        const LabelBox b = initialLabelBox(t, 20, g);
        const double cx = b.X + b.W / 2;
        const double cy = b.Y + b.H / 2;
        EXPECT_GT(std::hypot(cx - g.Cx, cy - g.Cy), tickEnd) << degrees;
        // On the tick's side of the centre; centred over the top tick.
        if (degrees == 180) {
            EXPECT_NEAR(cx, g.Cx, 1e-6);
        } else {
            EXPECT_EQ(cx < g.Cx, degrees < 180) << degrees;
        }
    }
}

} // namespace
} // namespace harvik::chart
