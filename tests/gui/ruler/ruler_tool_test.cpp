// The ruler tool on a chart scene: the strip moves and sizes under the mouse (Ctrl continues the
// scale), a moment line drags its valve angle, a double click adds a control point, a right click
// asks for the menu, and a control point drags and goes with a double click.

#include "gui/chart/chart_scene.h"
#include "gui/ruler/ruler_box_binding.h"
#include "gui/ruler/ruler_marker_box.h"
#include "gui/ruler/ruler_points_tool.h"
#include "gui/ruler/ruler_tool.h"
#include "ruler/cylinders.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace harvik::gui::ruler {
namespace {

namespace rl = harvik::ruler;
using harvik::chart::MouseButton;
using harvik::chart::MouseEvent;
using harvik::chart::MouseKind;

// A 1016 by 400 scene with the ruler strip set to 0.1 to 0.4 of the plot and a points tool
// attached; tests drive it with synthetic mouse events.
class RulerToolTest : public ::testing::Test {
protected:
    RulerToolTest() {
        // No vertical axes: the plot runs from x = 8 to 1008, one pixel per time unit.
        scene.setSize(1016, 400);
        scene.timeAxis().Minimum = 0;
        scene.timeAxis().Maximum = 1000;
        EXPECT_TRUE(rl::setEnds(state, 0.1, 0.4)); // pixels 108 ... 408
        tool.setVisible(true);
        scene.attach(tool);
        scene.attach(points);
        // The first paint lays out the strip, so stripRect and stripTop hold real values before
        // any event.
        paint();
    }

    // Renders into a throwaway image only to refresh the layout; the pixels are never checked.
    void paint() {
        QImage image(scene.width(), scene.height(), QImage::Format_ARGB32);
        QPainter painter(&image);
        scene.paint(painter, false);
    }

    // Builds one mouse event, dispatches it through the scene's tools and returns whether any tool
    // marked it handled.
    bool send(MouseKind kind, int x, int y, MouseButton button = MouseButton::None,
              bool ctrl = false, bool alt = false) {
        MouseEvent e;
        e.Kind = kind;
        e.Button = button;
        e.X = x;
        e.Y = y;
        e.Mods.Ctrl = ctrl;
        e.Mods.Alt = alt;
        scene.tools().dispatchMouse(e);
        return e.Handled;
    }

    // A full press, move and release with the modifier held throughout, then a repaint so the next
    // hit test sees the new layout.
    void drag(int x0, int y0, int x1, int y1, bool ctrl = false) {
        send(MouseKind::Down, x0, y0, MouseButton::Left, ctrl);
        send(MouseKind::Move, x1, y1, MouseButton::None, ctrl);
        send(MouseKind::Up, x1, y1, MouseButton::Left, ctrl);
        paint();
    }

    // Vertical middle of the strip, a y that always lands on the strip.
    int stripY() const { return tool.stripTop() + rl::kStripHeight / 2; }

    chart::ChartScene scene;
    rl::RulerState state;
    // The tool edits state in place, and the tests read the state directly.
    RulerTool tool{state};
    // Built on the ruler tool, so it has to be declared after it.
    RulerPointsTool points{tool};
};

TEST_F(RulerToolTest, SizingAnEndStretchesOrWithCtrlContinuesTheScale) {
    ASSERT_EQ(tool.stripRect().Left, 108);
    ASSERT_EQ(tool.stripRect().Right, 408);
    // Ctrl keeps the scale at 720 / 300 = 2.4 units per pixel, so 30 more pixels add 72 and the
    // Maximum grows from 720 to 792.
    drag(408, stripY(), 438, stripY(), true);
    EXPECT_DOUBLE_EQ(state.Maximum, 792);
    EXPECT_DOUBLE_EQ(state.EndPosition, 0.43);

    // Without Ctrl the range stays 0 to 792 and is stretched over the wider strip.
    drag(438, stripY(), 468, stripY());
    EXPECT_DOUBLE_EQ(state.Maximum, 792);
    EXPECT_DOUBLE_EQ(state.EndPosition, 0.46);
    EXPECT_DOUBLE_EQ(state.Minimum, 0);
}

TEST_F(RulerToolTest, MovingTheStripKeepsTheRangeAndFollowsTheMouseDown) {
    const int top = tool.stripTop();
    // A 50-pixel move right is 0.05 of the 1000-pixel plot, so both ends shift by 0.05; the 40
    // pixels of vertical motion move the strip top.
    drag(250, stripY(), 300, stripY() + 40);
    EXPECT_NEAR(state.StartPosition, 0.15, 1e-12);
    EXPECT_NEAR(state.EndPosition, 0.45, 1e-12);
    EXPECT_DOUBLE_EQ(state.Minimum, 0);
    EXPECT_DOUBLE_EQ(state.Maximum, 720);
    EXPECT_EQ(tool.stripTop(), top + 40);
}

TEST_F(RulerToolTest, DraggingTheExhaustOpeningLineLowersItsAdvance) {
    // One pixel per degree: the exhaust opening of 180 - 40 = 140 degrees lies at x = 248.
    ASSERT_TRUE(rl::setEnds(state, 0.1, 0.82));
    paint();
    // Five pixels right is five degrees, taking the advance from 40 to 35.
    drag(248, 200, 253, 200);
    EXPECT_DOUBLE_EQ(state.valveAngles[0].OC, 35);
    // Far to the right the angle stops at its smallest value.
    drag(253, 200, 400, 200);
    EXPECT_DOUBLE_EQ(state.valveAngles[0].OC, rl::kMomentAngleMin);
}

TEST_F(RulerToolTest, ADoubleClickOnTheStripAddsAPointThatDragsAndGoes) {
    // With Alt held, the double click is still reported as handled but adds nothing.
    EXPECT_TRUE(send(MouseKind::DoubleClick, 258, stripY(), MouseButton::Left, false, true));
    EXPECT_TRUE(state.points.empty()); // Alt held
    // x = 258 is 150 pixels into the 300-pixel strip, so the point lands at 150 × 2.4 = 360.
    send(MouseKind::DoubleClick, 258, stripY(), MouseButton::Left);
    ASSERT_EQ(state.points.size(), 1u);
    EXPECT_NEAR(state.points[0].position, 360, 1e-9);
    paint();

    const QPointF centre = points.centreOf(state.points[0]);
    drag(static_cast<int>(centre.x()), static_cast<int>(centre.y()),
         static_cast<int>(centre.x()) + 30, static_cast<int>(centre.y()));
    // Thirty pixels at 2.4 units per pixel move the point by 72.
    EXPECT_NEAR(state.points[0].position, 360 + 30 * 720.0 / 300, 1e-9);

    const QPointF moved = points.centreOf(state.points[0]);
    std::optional<std::size_t> setUp;
    points.OnPointSetup = [&](std::size_t i) {
        setUp = i;
    };
    // A right click on the point reports index 0 through OnPointSetup.
    send(MouseKind::Down, static_cast<int>(moved.x()), static_cast<int>(moved.y()),
         MouseButton::Right);
    send(MouseKind::Up, static_cast<int>(moved.x()), static_cast<int>(moved.y()),
         MouseButton::Right);
    EXPECT_EQ(setUp, 0u);
    // A double click on the point removes it.
    send(MouseKind::DoubleClick, static_cast<int>(moved.x()), static_cast<int>(moved.y()),
         MouseButton::Left);
    EXPECT_TRUE(state.points.empty());
}

TEST_F(RulerToolTest, ARightClickOnTheStripAsksForTheMenu) {
    std::optional<std::pair<int, int>> asked;
    tool.OnPopupMenu = [&](int x, int y) {
        asked = {x, y};
    };
    send(MouseKind::Down, 300, stripY(), MouseButton::Right);
    send(MouseKind::Up, 300, stripY(), MouseButton::Right);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->first, 300);
    asked.reset();
    // x = 600 lies right of the strip's end at 408, so no menu is requested.
    send(MouseKind::Down, 600, stripY(), MouseButton::Right);
    send(MouseKind::Up, 600, stripY(), MouseButton::Right);
    EXPECT_FALSE(asked); // beside the strip
}

TEST_F(RulerToolTest, ADockedBoxFollowsTheStripUntilItIsDraggedAway) {
    RulerMarkerBox box(state);
    scene.attach(box);
    RulerBoxBinding binding(tool, box, &rl::RulerState::VisibleMarkerBox);
    // Docks the box to the strip; docked() then expects the box's bottom on the strip top and its
    // left on the strip left.
    binding.dockTo(false, false);
    paint();
    ASSERT_TRUE(box.visible());
    const auto docked = [&] {
        const auto strip = tool.stripRect();
        const auto r = box.box().rect();
        return r.Bottom == strip.Top && r.Left == strip.Left;
    };
    EXPECT_TRUE(docked());

    drag(250, stripY(), 300, stripY() + 60); // the strip moves, the box with it
    paint();
    EXPECT_TRUE(docked());

    const auto r = box.box().rect();
    // Grabbing the box 5 pixels below its top and dragging 100 pixels down undocks it and moves it
    // by exactly 100.
    drag(r.Left + 20, r.Top + 5, r.Left + 20, r.Top + 105); // the box is dragged away
    paint();
    EXPECT_FALSE(binding.dock().docked());
    EXPECT_EQ(box.box().rect().Top, r.Top + 100);

    state.VisibleMarkerBox = false;
    // Hiding through the state shows up in the box only after sync.
    binding.sync();
    EXPECT_FALSE(box.visible());
}

} // namespace
} // namespace harvik::gui::ruler
