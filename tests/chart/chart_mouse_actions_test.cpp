#include "chart/chart_mouse_actions.h"
#include "chart/tool_list.h"

#include <gtest/gtest.h>

namespace harvik::chart {
namespace {

// A plot 500 pixels wide (x 50 ... 550) over 0 ... 100 s with the time strip below it.
class MouseActions : public ::testing::Test {
protected:
    void SetUp() override {
        model.setRange(Placement::Start, 100, 0);
        model.setHasData(true);
        rules.Selection = true;
    }
    ChartActionOutcome send(MouseKind kind, MouseButton button, int x, int y, bool ctrl = false) {
        MouseEvent e;
        e.Kind = kind;
        e.Button = kind == MouseKind::Move ? MouseButton::None : button;
        e.Mods.Ctrl = ctrl;
        e.X = x;
        e.Y = y;
        return actions.mouse(e, geometry, rules);
    }
    // Press, one move and release; the outcomes of the three.
    std::vector<ChartActionOutcome> drag(MouseButton b, int x0, int x1, int y, bool ctrl = false) {
        return {send(MouseKind::Down, b, x0, y, ctrl), send(MouseKind::Move, b, x1, y, ctrl),
                send(MouseKind::Up, b, x1, y, ctrl)};
    }
    double timeAtPixel(int x) const {
        return model.visibleMin() + (x - 50) / 500.0 * (model.visibleMax() - model.visibleMin());
    }

    ScrollControlModel model;
    ChartMouseActions actions{model};
    ChartActionGeometry geometry{{50, 8, 550, 360}, 400};
    ChartActionRules rules;
};

TEST_F(MouseActions, CtrlClickZoomKeepsTheClickedTime) {
    const double before = timeAtPixel(175);
    drag(MouseButton::Left, 175, 175, 100, true);
    EXPECT_EQ(model.zoomIndex(), 9);
    EXPECT_NEAR(timeAtPixel(175), before, 1e-9);
    drag(MouseButton::Left, 175, 175, 100, true);
    EXPECT_EQ(model.zoomIndex(), 8);
    EXPECT_NEAR(timeAtPixel(175), before, 1e-9);
    drag(MouseButton::Right, 175, 175, 100, true);
    EXPECT_EQ(model.zoomIndex(), 9);
    drag(MouseButton::Left, 175, 175, 100, true);
    drag(MouseButton::Middle, 175, 175, 100, true);
    EXPECT_EQ(model.zoomIndex(), kOneToOneStep);
    rules.ZoomIn = false;
    drag(MouseButton::Left, 175, 175, 100, true);
    EXPECT_EQ(model.zoomIndex(), kOneToOneStep);
}

TEST_F(MouseActions, ShortCtrlDragIsAClick) {
    const auto out = drag(MouseButton::Left, 175, 180, 100, true);
    EXPECT_FALSE(out[1].Repaint); // no rectangle drawn for 5 pixels
    EXPECT_EQ(model.zoomIndex(), 9);
    EXPECT_NEAR(timeAtPixel(175), 25, 1e-9);
}

TEST_F(MouseActions, ZoomRectanglePicksTheNearestStep) {
    // A quarter of the plot at 1:1 gives 0.25: the nearest step is 5:1, centred on 12.5 s.
    send(MouseKind::Down, MouseButton::Left, 50, 100, true);
    const auto moved = send(MouseKind::Move, MouseButton::Left, 175, 200, true);
    EXPECT_TRUE(moved.Repaint);
    ASSERT_TRUE(actions.zoomRect());
    EXPECT_EQ(*actions.zoomRect(), (PixelRect{50, 100, 175, 200}));
    send(MouseKind::Up, MouseButton::Left, 175, 200, true);
    EXPECT_EQ(model.zoomIndex(), 8);
    EXPECT_NEAR(model.visibleMin(), 2.5, 1e-9);
    EXPECT_NEAR(model.visibleMax(), 22.5, 1e-9);
    EXPECT_FALSE(actions.zoomRect());

    // Right: the plot over half of it doubles 0.2 to 0.4, nearest 2:1.
    drag(MouseButton::Right, 200, 450, 100, true);
    EXPECT_EQ(model.zoomIndex(), 9);
}

TEST_F(MouseActions, EscDropsTheRectangle) {
    send(MouseKind::Down, MouseButton::Left, 100, 100, true);
    send(MouseKind::Move, MouseButton::Left, 300, 200, true);
    EXPECT_TRUE(actions.cancel());
    send(MouseKind::Up, MouseButton::Left, 300, 200, true);
    EXPECT_EQ(model.zoomIndex(), kOneToOneStep);
    EXPECT_FALSE(actions.cancel());
}

TEST_F(MouseActions, TimeStripDragsTheSignal) {
    drag(MouseButton::Left, 300, 350, 380);
    EXPECT_NEAR(model.visibleMin(), 0, 1e-12); // the window covers the data: nothing moves

    model.setZoomStep(9); // 25 ... 75
    drag(MouseButton::Left, 300, 350, 380);
    EXPECT_NEAR(model.visibleMin(), 20, 1e-9); // a tenth of the plot: a tenth of the window
    drag(MouseButton::Right, 300, 330, 380);
    EXPECT_NEAR(model.visibleMin(), 5, 1e-9); // five times as fast
    rules.Scroll = false;
    drag(MouseButton::Left, 300, 350, 380);
    EXPECT_NEAR(model.visibleMin(), 5, 1e-9);
}

TEST_F(MouseActions, PlainPressClearsTheSelectionAndADragStartsOne) {
    auto out = send(MouseKind::Down, MouseButton::Left, 200, 100);
    EXPECT_TRUE(out.Deselect);
    EXPECT_FALSE(send(MouseKind::Move, MouseButton::Left, 205, 100).BeginSelection);
    out = send(MouseKind::Move, MouseButton::Left, 206, 100);
    ASSERT_TRUE(out.BeginSelection);
    EXPECT_EQ(*out.BeginSelection, (std::pair{200, 206}));
    EXPECT_EQ(actions.action(), ChartAction::None); // the selection tool goes on from here

    rules.Selection = false;
    EXPECT_FALSE(drag(MouseButton::Left, 200, 300, 100)[0].Deselect);
    rules.Selection = true;
    model.setHasData(false);
    EXPECT_FALSE(drag(MouseButton::Left, 200, 300, 100)[0].Deselect);
}

TEST_F(MouseActions, RightClickOpensTheMenu) {
    auto out = drag(MouseButton::Right, 200, 200, 100);
    ASSERT_TRUE(out[2].OpenMenu);
    EXPECT_EQ(*out[2].OpenMenu, (PixelPoint{200, 100}));
    // On the strip too, as long as it did not drag.
    EXPECT_TRUE(drag(MouseButton::Right, 200, 200, 380)[2].OpenMenu);
    rules.PopupMenu = false;
    EXPECT_FALSE(drag(MouseButton::Right, 200, 200, 100)[2].OpenMenu);
    rules.PopupMenu = true;
    rules.Enabled = false;
    EXPECT_FALSE(drag(MouseButton::Right, 200, 200, 100)[2].OpenMenu);
}

TEST_F(MouseActions, CursorTellsWhatAPressWouldDo) {
    Modifiers ctrl;
    ctrl.Ctrl = true;
    EXPECT_STREQ(ChartMouseActions::cursorAt(200, 380, {}, geometry, rules), "SIZE_WE");
    EXPECT_STREQ(ChartMouseActions::cursorAt(200, 100, ctrl, geometry, rules), "MOVE_REF_PT");
    EXPECT_STREQ(ChartMouseActions::cursorAt(200, 100, {}, geometry, rules), "");
    rules.Enabled = false;
    EXPECT_STREQ(ChartMouseActions::cursorAt(200, 380, {}, geometry, rules), "");
}

// A tool attached to stay last sees input after every other tool, even ones attached later or
// brought to the top.
TEST(ToolListLast, LastToolStaysAtTheEnd) {
    struct Probe : ChartToolBase {};
    ToolList list;
    Probe last, a, b;
    list.attach(a);
    list.attachLast(last);
    list.attach(b);
    last.bringToTop();
    b.bringToTop();
    EXPECT_EQ(list.tools(), (std::vector<ChartToolBase*>{&b, &a, &last}));
}

} // namespace
} // namespace harvik::chart
