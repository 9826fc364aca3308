/*
 * Tests the axis model without a mouse. Two free functions are covered: axisLimits, which turns a
 * nominal range with shift, drift and scale into the shown limits, and fitToSignal, which picks
 * drift and scale to frame a trace. For AxisControl, the tests check how setters clamp or refuse
 * values and which property codes they report to listeners, how load and restoreOriginal behave,
 * and how maximize and minimize remember a band. They also cover how edge moves keep a height of
 * 7, and how each Arrange command sets the bands, layouts and grids of the visible axes.
 */
#include "chart/axis_control.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>

namespace harvik::chart {
namespace {

TEST(AxisLimits, FromRangeShiftDriftScale) {
    struct Case {
        double minimum, maximum, shift, drift, scale;
        double axisMin, axisMax;
    };
    // The cases fit this sequence: the shift moves the range by (Shift − 0.5) × span, Scale is
    // applied about the value 0, then Drift is added. Worked for the last row: shifting −100 ...
    // 100 by −0.25 × 200 gives −150 ... 50; scaling by 0.5 gives −75 ... 25; adding drift 10 gives
    // −65 ... 35.
    const Case cases[] = {
        {-100, 100, 0.5, 0, 1, -100, 100}, // the nominal range exactly
        {-100, 100, 0.6, 0, 1, -80, 120},  // both limits up by 10 % of the span
        {0, 10, 0.5, 2, 1, 2, 12},         // the drift adds to both
        {-100, 100, 0.5, 0, 0.5, -50, 50}, // scaled about the middle
        {-100, 100, 1, 0, 0.5, 0, 100},    // zero at the bottom stays there when scaled
        {-100, 100, 0.25, 10, 0.5, -65, 35},
    };
    for (const Case& c : cases) {
        const AxisLimits l = axisLimits(c.minimum, c.maximum, c.shift, c.drift, c.scale);
        EXPECT_DOUBLE_EQ(l.Minimum, c.axisMin) << c.shift << " " << c.drift << " " << c.scale;
        EXPECT_DOUBLE_EQ(l.Maximum, c.axisMax) << c.shift << " " << c.drift << " " << c.scale;
    }
    // Exactly, not nearly.
    const AxisLimits nominal = axisLimits(-3.3, 7.7, 0.5, 0, 1);
    // EXPECT_EQ rather than EXPECT_DOUBLE_EQ: with nominal settings the stored limits must come
    // back bit for bit.
    EXPECT_EQ(nominal.Minimum, -3.3);
    EXPECT_EQ(nominal.Maximum, 7.7);
}

TEST(AxisFit, TheTraceFillsNinetyPercentCentred) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double shift, scale; // of the nominal range -100 ... 100
        double low, high;
        std::optional<AxisLimits> fitted;
    };
    // The fitted span is the trace width / 0.9, clamped to 0.1 ... 1 of the nominal 200, and
    // centred on the trace. For 10 ... 100 that is 90 / 0.9 = 100, centred on 55, giving 5 ...
    // 105. For 1 ... 2 it is 1.11, raised to 20, so −8.5 ... 11.5 about 1.5. A constant trace
    // keeps its span, 0.25 × 200 = 50, centred on 3.
    const Case cases[] = {
        {"a trace of half the range", 0.5, 1, 10, 100, AxisLimits{5, 105}},
        {"the zero shift stays", 0.2, 1, 10, 100, AxisLimits{5, 105}},
        // The same trace negated (an inverted channel): the limits mirror.
        {"a negated trace", 0.8, 0.3, -100, -10, AxisLimits{-105, -5}},
        {"wider than the nominal range: scale 1", 0.5, 0.5, -300, 500, AxisLimits{0, 200}},
        {"narrower than a tenth: scale 0.1", 0.5, 1, 1, 2, AxisLimits{-8.5, 11.5}},
        {"a constant keeps its scale", 0.5, 0.25, 3, 3, AxisLimits{-22, 28}},
        {"no values", 0.5, 1, nan, nan, std::nullopt},
        {"low above high", 0.5, 1, 5, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        AxisControlProperties p;
        p.Shift = c.shift;
        p.Scale = c.scale;
        // A drift already set is replaced, not added to.
        p.Drift = 40; // replaced
        const auto fit = fitToSignal(p, c.low, c.high);
        ASSERT_EQ(fit.has_value(), c.fitted.has_value()) << c.what;
        if (!fit)
            continue;
        // Scale comes back unchanged only for a constant trace, even where a clamp lands on the
        // old value.
        EXPECT_EQ(fit->Scale == c.scale, c.low == c.high) << c.what;
        // The fit returns drift and scale only, so the limits are rebuilt with the untouched Shift
        // and range.
        const AxisLimits l = axisLimits(p.Minimum, p.Maximum, p.Shift, fit->Drift, fit->Scale);
        EXPECT_NEAR(l.Minimum, c.fitted->Minimum, 1e-9) << c.what;
        EXPECT_NEAR(l.Maximum, c.fitted->Maximum, 1e-9) << c.what;
    }
    // A range with Minimum equal to Maximum has no span to fit into.
    AxisControlProperties broken;
    broken.Minimum = 5;
    broken.Maximum = 5;
    EXPECT_FALSE(fitToSignal(broken, 0, 1));
}

class AxisControlChanges : public ::testing::Test {
protected:
    void SetUp() override {
        // Records each reported property as its integer code, so tests can compare whole
        // sequences.
        tool.addListener([this](ActxProperty p) { codes.push_back(static_cast<int>(p)); });
    }
    AxisControl tool;
    std::vector<int> codes;
};

TEST_F(AxisControlChanges, SettersClampRefuseAndReport) {
    tool.setShift(1.7);
    EXPECT_EQ(tool.props().Shift, 1);
    tool.setShift(-0.2);
    EXPECT_EQ(tool.props().Shift, 0);
    tool.setScale(0.05);
    EXPECT_EQ(tool.props().Scale, 0.1);
    tool.setScale(3);
    EXPECT_EQ(tool.props().Scale, 1);
    tool.setScale(1); // unchanged: no report
    tool.setDrift(2.5);
    // Five reports under code 2: the four clamped changes and the drift. setScale(1) on a scale
    // already at 1 reports nothing.
    EXPECT_EQ(codes, (std::vector<int>{2, 2, 2, 2, 2}));

    codes.clear();
    // The default range is −100 ... 100, and a refused setter leaves it as it was and reports
    // nothing.
    EXPECT_FALSE(tool.setMinimum(100)); // would equal the maximum
    EXPECT_FALSE(tool.setMaximum(-200));
    EXPECT_FALSE(tool.setRange(5, 1));
    EXPECT_EQ(tool.props().Minimum, -100);
    EXPECT_EQ(tool.props().Maximum, 100);
    EXPECT_TRUE(tool.setMaximum(50));
    EXPECT_TRUE(tool.setRange(0, 10));
    EXPECT_EQ(codes, (std::vector<int>{1, 1}));

    codes.clear();
    // Returns true, but the clamped start equals the current 0, so nothing is reported. Likewise
    // the end clamped to 100 is unchanged.
    EXPECT_TRUE(tool.setStartPosition(-5)); // clamped to 0: no change
    EXPECT_EQ(tool.band(), (AxisBand{0, 100}));
    EXPECT_FALSE(tool.setStartPosition(100)); // not below the end
    EXPECT_TRUE(tool.setEndPosition(140));    // clamped to 100
    EXPECT_FALSE(tool.setBand({30, 10}));
    EXPECT_TRUE(tool.setBand({10, 30}));
    EXPECT_EQ(tool.band(), (AxisBand{10, 30}));
    // Only setBand({10, 30}) changed the band, hence one report under code 0.
    EXPECT_EQ(codes, (std::vector<int>{0}));

    codes.clear();
    tool.setFlag(AxisFlag::VisibleGrid, false);
    tool.setFlag(AxisFlag::VisibleMarkerBox, true);
    tool.setFlag(AxisFlag::VisibleMarkerBox, true);
    tool.setLayout(AxisLayout::alRight);
    tool.setSeriesWidth(3);
    tool.setColor(0x00FF00);
    tool.setGridTransparency(130);
    EXPECT_EQ(tool.props().GridTransparency, 100);
    // The second VisibleMarkerBox call changes nothing and adds no report, so seven calls give six
    // codes.
    EXPECT_EQ(codes, (std::vector<int>{3, 11, 12, 13, 14, 15}));
}

TEST_F(AxisControlChanges, ListenersComeAndGo) {
    int second = 0;
    // addListener returns an id that removeListener takes; only listeners still registered hear
    // later changes.
    const int id = tool.addListener([&](ActxProperty) { ++second; });
    tool.setDrift(1);
    tool.removeListener(id);
    tool.setDrift(2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(codes.size(), 2u);
}

TEST_F(AxisControlChanges, LoadMakesTheOriginalSet) {
    AxisControlProperties loaded;
    loaded.Minimum = 5;
    loaded.Maximum = 5; // kept while loading
    loaded.StartPosition = 20;
    loaded.EndPosition = 40;
    loaded.Caption = "U1";
    tool.load(loaded);
    // load reports every property code once, whether or not its value changed.
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kActxPropertyCount));
    EXPECT_EQ(tool.props().Minimum, 5);
    // A degenerate range is stored as loaded but flagged invalid.
    EXPECT_FALSE(tool.rangeValid()); // kept, but not to be drawn
    EXPECT_EQ(tool.original().Caption, "U1");

    loaded.Minimum = -1;
    tool.load(loaded);
    EXPECT_TRUE(tool.rangeValid());
    tool.setBand({0, 100});
    tool.setShift(0.9);
    tool.setFlag(AxisFlag::VisibleLabel, true);
    tool.setCaption("other");
    codes.clear();
    tool.restoreOriginal();
    EXPECT_EQ(tool.props(), tool.original());
    // restoreOriginal reports only the codes whose values differ from the loaded set.
    EXPECT_EQ(codes, (std::vector<int>{0, 2, 5}));
}

TEST(AxisControlBandMemory, MaximizeAndMinimizeRestore) {
    AxisControl tool;
    ASSERT_TRUE(tool.setBand({20, 40}));
    // Command 0 toggles between maximized and the remembered band; command 1 does the same for
    // minimized, with a height of 7 about the band's centre: 30 ± 3.5.
    Arrange(tool, 0, {});
    EXPECT_EQ(tool.band(), (AxisBand{0, 100}));
    EXPECT_TRUE(tool.maximized());
    Arrange(tool, 0, {});
    EXPECT_EQ(tool.band(), (AxisBand{20, 40}));

    Arrange(tool, 1, {});
    EXPECT_EQ(tool.band(), (AxisBand{26.5, 33.5}));
    // Maximizing from the minimized band stores that band, so un-maximizing returns to 26.5 ...
    // 33.5, no longer marked minimized.
    Arrange(tool, 0, {}); // maximize remembers the minimized band
    Arrange(tool, 0, {});
    EXPECT_EQ(tool.band(), (AxisBand{26.5, 33.5}));
    EXPECT_FALSE(tool.minimized());
    Arrange(tool, 1, {}); // minimize again: a band of 7 about the same centre
    EXPECT_EQ(tool.band(), (AxisBand{26.5, 33.5}));

    // The centre of a minimized band stays within 3.5 ... 96.5.
    ASSERT_TRUE(tool.setBand({0, 4}));
    // Centre 2 is raised to 3.5, giving 0 ... 7; the second command restores 0 ... 4.
    Arrange(tool, 1, {});
    EXPECT_EQ(tool.band(), (AxisBand{0, 7}));
    Arrange(tool, 1, {});
    EXPECT_EQ(tool.band(), (AxisBand{0, 4}));

    // Any other change of the band forgets the remembered one.
    Arrange(tool, 0, {});
    // The clamped move lands on the current band, so the memory survives.
    tool.moveBandTo(-10); // no change: still remembered
    EXPECT_TRUE(tool.maximized());
    ASSERT_TRUE(tool.setBand({10, 90}));
    EXPECT_FALSE(tool.maximized());
    Arrange(tool, 0, {});
    EXPECT_EQ(tool.band(), (AxisBand{0, 100}));
}

TEST(AxisControlBandMoves, EdgesKeepTheMinimumHeight) {
    AxisControl tool;
    ASSERT_TRUE(tool.setBand({30, 37}));
    // Each refused edge move would leave a height under 7.
    tool.moveTopEdge(35);
    EXPECT_EQ(tool.band(), (AxisBand{30, 37}));
    tool.moveBottomEdge(31);
    EXPECT_EQ(tool.band(), (AxisBand{30, 37}));
    tool.moveBottomEdge(120);
    EXPECT_EQ(tool.band(), (AxisBand{30, 100}));
    tool.moveBandTo(50);
    EXPECT_EQ(tool.band(), (AxisBand{30, 100})); // a height of 70 fits only from 30 on
    tool.moveTopEdge(-3);
    EXPECT_EQ(tool.band(), (AxisBand{0, 100}));
}

// Three visible axes: `acting` is the first; bands, InitOrder, side and grid before.
class ArrangeTable : public ::testing::Test {
protected:
    void SetUp() override {
        for (AxisControl& t : tools)
            t.load({});
        const AxisBand bands[] = {{60, 80}, {0, 30}, {40, 50}};
        const std::uint8_t orders[] = {2, 0, 1};
        for (std::size_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(tools[i].setBand(bands[i]));
            tools[i].setInitOrder(orders[i]);
        }
        tools[1].setLayout(AxisLayout::alRight);
        tools[1].setFlag(AxisFlag::VisibleGrid, false);
        tools[0].Events.OnAlignOriginal = [this](AxisControl& t) {
            aligned.push_back(&t);
        };
    }
    std::array<AxisControl, 3> tools;
    std::vector<AxisControl*> visible{&tools[0], &tools[1], &tools[2]};
    std::vector<AxisControl*> aligned;
};

// Cases run with tools[0] acting on t0 60 ... 80, t1 0 ... 30 and t2 40 ... 50, with InitOrder 2,
// 0, 1. Stretch orders the axes by centre (15, 45, 70), gives each non-acting one a height of 7,
// and leaves the acting one 100 − 14 = 86. Centre all keeps heights 20, 30 and 10 about 50. The
// pair command puts the first of each InitOrder pair left with a grid, the second right without,
// and a lone axis left with a grid.
TEST_F(ArrangeTable, EveryCommand) {
    constexpr double third = 100.0 / 3;
    struct Case {
        int k;
        AxisBand bands[3];
        AxisLayout layouts[3];
        bool grids[3];
    };
    const AxisLayout L = AxisLayout::alLeft;
    const AxisLayout R = AxisLayout::alRight;
    const Case cases[] = {
        // stretch: by centre from the top t1, t2, t0; the acting one gets 107 - 7 x 3
        {3, {{14, 100}, {0, 7}, {7, 14}}, {L, R, L}, {true, false, true}},
        // centre all: heights kept
        {4, {{40, 60}, {35, 65}, {45, 55}}, {L, R, L}, {true, false, true}},
        // stack by InitOrder: t1, t2, t0
        {5, {{2 * third, 100}, {0, third}, {third, 2 * third}}, {L, R, L}, {true, false, true}},
        // pairs by InitOrder: (t1, t2) share the upper half, t0 alone below
        {6, {{50, 100}, {0, 50}, {0, 50}}, {L, L, R}, {true, true, false}},
        // align original: only the owner's event
        {2, {{60, 80}, {0, 30}, {40, 50}}, {L, R, L}, {true, false, true}},
    };
    for (const Case& c : cases) {
        // SetUp is rerun so every command starts from the same bands, layouts and grids.
        SetUp();
        aligned.clear();
        Arrange(tools[0], c.k, visible);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(tools[i].band().Start, c.bands[i].Start, 1e-12) << c.k << " tool " << i;
            EXPECT_NEAR(tools[i].band().End, c.bands[i].End, 1e-12) << c.k << " tool " << i;
            EXPECT_EQ(tools[i].props().Layout, c.layouts[i]) << c.k << " tool " << i;
            EXPECT_EQ(tools[i].flag(AxisFlag::VisibleGrid), c.grids[i]) << c.k << " tool " << i;
        }
        // Only command 2 fires OnAlignOriginal, once and only on the acting tool, and it leaves
        // the bands as they were.
        EXPECT_EQ(aligned.size(), c.k == 2 ? 1u : 0u) << c.k;
    }
}

} // namespace
} // namespace harvik::chart
