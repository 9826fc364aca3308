/*
 * Checks how a knob's scale picks which ticks get labels and where the labels go. scaleOf builds
 * an automatic value list from settings and derives each entry's label text, a width of 5 px per
 * byte and an angle in radians. chooseLabelledTicks marks the labelled ticks from those and the
 * knob geometry, and placeLabels gives each tick a box. labelCapacity bounds how many labels fit,
 * and initialLabelBox is one label's starting place.
 */
#include "chart/knob_label_spread.h"
#include "chart/knob_labels.h"
#include "chart/knob_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace harvik::chart {
namespace {

// An automatic list's labels, 5 px a byte of text, with their angles on the scale.
struct Scale {
    AutoList list;
    std::vector<std::string> texts;
    std::vector<double> widths;
    std::vector<double> angles;
};

Scale scaleOf(const AutoListSettings& s) {
    Scale out{automaticList(s), {}, {}, {}};
    const std::size_t n = out.list.Values.size();
    for (std::size_t i = 0; i < n; ++i) {
        out.texts.push_back(knobLabel(out.list.Values[i], {}));
        // The width counts bytes, so a multi-byte prefix character adds more than 5 px.
        out.widths.push_back(5.0 * static_cast<double>(out.texts.back().size()));
        // entryAngleDegrees spreads the n entries from StartAngle to EndAngle, and the result goes
        // to radians for the label functions.
        out.angles.push_back(entryAngleDegrees(i, n, s.StartAngle, s.EndAngle) * std::numbers::pi /
                             180);
    }
    return out;
}

std::vector<bool> labelled(const AutoListSettings& s, const AutoList& list,
                           const KnobGeometry& g = {}) {
    Scale scale = scaleOf(s);
    // The marks are chosen from the list passed in, while the texts, widths and angles come from
    // the list built from the settings. The callers here pass that same list.
    scale.list = list;
    return chooseLabelledTicks(list, scale.texts, scale.widths, scale.angles, g, s.Clip, '.');
}

TEST(KnobLabels, CapacityFromTheScaleHeight) {
    // (cos 50° + 1) x (21 + 5 + 4) on each side, over 1.2 x 8.
    EXPECT_NEAR(labelCapacity(KnobGeometry{}),
                2 * (std::cos(50 * std::numbers::pi / 180) + 1) * 30 / 9.6, 1e-9);
    KnobGeometry upperHalfOnly;
    upperHalfOnly.StartAngle = 180;
    upperHalfOnly.EndAngle = 180;
    // By the formula above, an angle of 180 makes cos + 1 zero, so no label fits.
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
        // Apart from the two ends, a labelled tick must have a grid number of 1, 2, 3 or 5.
        EXPECT_TRUE(end || g == 1 || g == 2 || g == 5 || g == 3) << list.Values[i];
    }
    EXPECT_GE(count, 4u); // at least the decades
    // The count may not exceed the capacity of the default geometry by one or more.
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
        // 20 is the label width passed in.
        const LabelBox b = initialLabelBox(t, 20, g);
        const double cx = b.X + b.W / 2;
        const double cy = b.Y + b.H / 2;
        // The box centre lies beyond the tick's outer end, at ScaleRadius plus TicksLength.
        EXPECT_GT(std::hypot(cx - g.Cx, cy - g.Cy), tickEnd) << degrees;
        // On the tick's side of the centre; centred over the top tick.
        if (degrees == 180) {
            EXPECT_NEAR(cx, g.Cx, 1e-6);
        } else {
            // Angle 0 points down from the centre and 180 up, so angles below 180 sit left of the
            // centre.
            EXPECT_EQ(cx < g.Cx, degrees < 180) << degrees;
        }
    }
}

TEST(KnobLabels, TopDecadeDividedFinelyTakesTheLinearPatterns) {
    AutoListSettings s;
    s.Down = 1;
    s.Up = 200;
    s.Step = TSeriesStep::ssDecimal;
    const AutoList list = automaticList(s); // 1 ... 9, 10 ... 90, 100, 110 ... 200
    // Nine values in each of the first two decades and eleven from 100 to 200 in steps of 10 make
    // 29.
    ASSERT_EQ(list.Values.size(), 29u);
    ASSERT_DOUBLE_EQ(list.Values[27], 190);
    const std::vector<bool> major = labelled(s, list);
    EXPECT_TRUE(major[0]);  // 1
    EXPECT_TRUE(major[9]);  // 10
    EXPECT_TRUE(major[18]); // 100
    // Periods of ten from 100: 200 starts one, 190 (nine ticks on) does not.
    EXPECT_TRUE(major[28]);
    EXPECT_FALSE(major[27]);
    // The same list falling labels the same values.
    std::swap(s.Down, s.Up);
    // Swapping Down and Up yields the list in reverse order, so reversing its marks must give the
    // same marks.
    const AutoList falling = automaticList(s);
    std::vector<bool> fallingMajor = labelled(s, falling);
    std::reverse(fallingMajor.begin(), fallingMajor.end());
    EXPECT_EQ(fallingMajor, major);
}

struct PlacementCase {
    const char* name;
    double down, up;
    TSeriesStep step;
    KnobGeometry g;
};

// A 60 by 45 control with a shorter radius and shorter ticks than the default, which crowds the
// labels.
KnobGeometry small() {
    KnobGeometry g;
    g.Width = 60;
    g.Height = 45;
    g.Cx = 30;
    g.Cy = 24;
    g.ScaleRadius = 16;
    g.TicksLength = 4;
    return g;
}

TEST(KnobLabels, PlacedLabelsStayApartInsideTheControlBesideTheirTicks) {
    const PlacementCase cases[] = {
        {"default list", 0.001, 1000, TSeriesStep::ssAuto, {}},
        {"rate range", 1000, 200000, TSeriesStep::ssAuto, {}},
        {"rate range falling", 200000, 1000, TSeriesStep::ssAuto, {}},
        {"to 100K", 10, 100000, TSeriesStep::ssAuto, {}},
        {"decimal", 1, 200, TSeriesStep::ssDecimal, {}},
        {"linear", 1, 100, TSeriesStep::ssLinear, {}},
        {"small control", 0.001, 1000, TSeriesStep::ssAuto, small()},
        {"small control, to 100K", 10, 100000, TSeriesStep::ssBase2, small()},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        AutoListSettings s;
        s.Down = c.down;
        s.Up = c.up;
        s.Step = c.step;
        s.ScaleRadius = c.g.ScaleRadius;
        const Scale scale = scaleOf(s);
        // Clip is true for every case here.
        std::vector<bool> major = chooseLabelledTicks(scale.list, scale.texts, scale.widths,
                                                      scale.angles, c.g, true, '.');
        // placeLabels returns one box per tick, indexed like the ticks; only the marked ones are
        // checked.
        const std::vector<LabelBox> boxes = placeLabels(major, scale.widths, scale.angles, c.g);
        const double tickEnd = c.g.ScaleRadius + c.g.TicksLength;
        std::vector<LabelBox> placed;
        for (std::size_t i = 0; i < major.size(); ++i) {
            if (!major[i])
                continue;
            const LabelBox& b = boxes[i];
            SCOPED_TRACE(scale.texts[i]);
            EXPECT_GE(b.X, 0);
            EXPECT_GE(b.Y, 0);
            EXPECT_LE(b.X + b.W, c.g.Width);
            EXPECT_LE(b.Y + b.H, c.g.Height);
            // Beside its tick: on its side of the centre, near its outer end.
            const double t = scale.angles[i];
            // The tick's outer end: angle 0 points down (positive y), and growing angles swing
            // toward smaller x.
            const double endX = c.g.Cx - tickEnd * std::sin(t);
            const double endY = c.g.Cy + tickEnd * std::cos(t);
            // The gap along each axis from the tick end to the box, zero when the end lies within
            // the box's span.
            const double dx = std::max({b.X - endX, 0.0, endX - (b.X + b.W)});
            const double dy = std::max({b.Y - endY, 0.0, endY - (b.Y + b.H)});
            EXPECT_LE(std::hypot(dx, dy), 1.5 * c.g.TextHeight);
            const double nearX = std::clamp(c.g.Cx, b.X, b.X + b.W);
            const double nearY = std::clamp(c.g.Cy, b.Y, b.Y + b.H);
            // The box's point nearest the centre must stay outside the tick circle, allowing half
            // a pixel.
            EXPECT_GT(std::hypot(nearX - c.g.Cx, nearY - c.g.Cy), tickEnd - 0.5); // off the ticks
            // Labels within 0.05 rad of the top tick may straddle the centre line, so the side
            // check skips them.
            if (std::fabs(t - std::numbers::pi) > 0.05) {
                EXPECT_EQ(b.X + b.W / 2 < c.g.Cx, t < std::numbers::pi);
            }
            for (const LabelBox& other : placed) {
                // Boxes that only share an edge count as apart.
                const bool apart = b.X >= other.X + other.W || other.X >= b.X + b.W ||
                                   b.Y >= other.Y + other.H || other.Y >= b.Y + b.H;
                EXPECT_TRUE(apart) << b.X << "," << b.Y << " against " << other.X << "," << other.Y;
            }
            placed.push_back(b);
        }
        // Each case must place at least two labels.
        EXPECT_GE(placed.size(), 2u);
    }
}

} // namespace
} // namespace harvik::chart
