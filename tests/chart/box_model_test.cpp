/*
 * Checks BoxModel, a box laid over a plot that can be dragged and resized. The tests cover the hit
 * zones under the pointer, dragging and resizing with snapping, relayout when the plot or control
 * changes, and the position stored as fractions. A box is placed with setLeft, setTop and setSize,
 * and then layout(plot, bounds) fixes LeftEx, TopEx, Width and Height. A drag goes press, dragTo
 * and release, with dragTo clamping to the bounds and snapping each step.
 */
#include "chart/box_model.h"

#include <gtest/gtest.h>

namespace harvik::chart {
namespace {

// The plot as left, top, right and bottom inside a 480 by 360 control. boxAt lays every box out
// against these two.
constexpr PixelRect kPlot{40, 20, 440, 320};
constexpr PixelRect kBounds{0, 0, 480, 360};

BoxModel boxAt(int left, int top, int width, int height) {
    BoxModel box;
    box.setLeft(left);
    box.setTop(top);
    box.setSize(width, height);
    box.layout(kPlot, kBounds);
    return box;
}

TEST(BoxZones, EdgesCornersAndInside) {
    // The box covers x 10 to 49 and y 10 to 29. The right and bottom limits 50 and 30 already fall
    // outside.
    const BoxModel box = boxAt(10, 10, 40, 20);
    const struct {
        int x, y;
        BoxZone zone;
    } cases[] = {
        {12, 12, BoxZone::TopLeft},    {30, 12, BoxZone::Top},    {47, 11, BoxZone::TopRight},
        {11, 20, BoxZone::Left},       {30, 20, BoxZone::Move},   {49, 20, BoxZone::Right},
        {10, 29, BoxZone::BottomLeft}, {30, 27, BoxZone::Bottom}, {46, 26, BoxZone::BottomRight},
        {9, 20, BoxZone::None},        {50, 20, BoxZone::None},   {30, 30, BoxZone::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.hitZone(c.x, c.y), c.zone) << c.x << "," << c.y;
    EXPECT_EQ(cursorNameOf(BoxZone::TopRight), "SIZE_NESW");
    EXPECT_EQ(cursorNameOf(BoxZone::Bottom), "SIZE_NS");
    EXPECT_EQ(cursorNameOf(BoxZone::None), "");
}

TEST(BoxZones, SwitchesNarrowTheZones) {
    BoxModel box = boxAt(10, 10, 40, 20);
    // With sizing off, the edge bands belong to the move zone, so a corner hit becomes Move.
    box.EnabledSize = false;
    EXPECT_EQ(box.hitZone(12, 12), BoxZone::Move); // the whole box moves
    box.EnabledMove = false;
    EXPECT_EQ(box.hitZone(30, 20), BoxZone::None);
    box.EnabledSize = true;
    // Sizing back on restores the edges, while the inside stays inert because moving is still off.
    EXPECT_EQ(box.hitZone(30, 20), BoxZone::None);
    EXPECT_EQ(box.hitZone(11, 20), BoxZone::Left);
    box.Enabled = false;
    EXPECT_EQ(box.hitZone(11, 20), BoxZone::None);
}

TEST(BoxDrag, SnapsToPlotEdgeWithinTolerance) {
    BoxModel box = boxAt(100, 100, 100, 50);
    // The box is grabbed 10 px inside its corner, so its left edge follows the pointer x minus 10.
    box.press(BoxZone::Move, 110, 110);
    box.dragTo(57, 110, {}, kBounds); // left 47: 7 px from the plot's left edge
    EXPECT_EQ(box.LeftEx, 40);
    box.dragTo(60, 110, {}, kBounds); // left 50: too far
    EXPECT_EQ(box.LeftEx, 50);
    box.dragTo(110, 273, {}, kBounds); // bottom 313 snaps to the plot's bottom 320
    EXPECT_EQ(box.TopEx, 270);
    box.dragTo(-500, 110, {}, kBounds); // kept inside the bounding rectangle
    EXPECT_EQ(box.LeftEx, 0);
    box.release();
    EXPECT_EQ(box.dragState(), DragState::None);
    // The clamp to the control's left edge is remembered as a snap to the bounds.
    EXPECT_TRUE(box.snappedToBounds().Left);
}

TEST(BoxDrag, OwnerRectangleIsAbuttedFromOutside) {
    BoxModel box = boxAt(300, 100, 50, 50);
    // The owner rectangle spans x 200 to 260 and y 150 to 200. The box's bottom at 150 touches its
    // top.
    box.OwnerSnapRect = {200, 150, 260, 200};
    box.press(BoxZone::Move, 300, 100);
    box.dragTo(265, 100, {}, kBounds); // left 265 is 5 px right of the rectangle's right edge
    EXPECT_EQ(box.LeftEx, 260);
    box.dragTo(145, 100, {}, kBounds); // right edge 195 abuts the rectangle's left edge 200
    EXPECT_EQ(box.LeftEx, 150);
}

TEST(BoxDrag, PointSnapUnlessCtrl) {
    BoxModel box = boxAt(300, 100, 30, 30);
    box.SnapToPoint = true;
    box.OwnerSnapPoint = PixelPoint{250, 200};
    box.press(BoxZone::Move, 300, 100);
    // Left 245 and top 196 are within 5 and 4 px of the owner point, so the box's top-left corner
    // jumps onto it.
    box.dragTo(245, 196, {}, kBounds);
    EXPECT_EQ(box.rect().Left, 250);
    EXPECT_EQ(box.rect().Top, 200);
    Modifiers ctrl;
    ctrl.Ctrl = true;
    // Holding Ctrl turns point snapping off for this step, leaving the box where the pointer puts
    // it.
    box.dragTo(245, 196, ctrl, kBounds);
    EXPECT_EQ(box.rect().Left, 245);
    EXPECT_EQ(box.rect().Top, 196);
}

TEST(BoxDrag, SizingKeepsTheOppositeEdgeAndConstraints) {
    BoxModel box = boxAt(200, 100, 60, 40);
    // The left-edge drags hold the width between 32 and 100. The later resize reaches a height of
    // 100, so the 0 fourth value does not cap it.
    box.Constraints = {32, 32, 100, 0};
    box.press(BoxZone::Left, 200, 120);
    box.dragTo(240, 120, {}, kBounds); // would be 20 wide: held at 32, right edge stays
    EXPECT_EQ(box.Width, 32);
    EXPECT_EQ(box.LeftEx + box.Width, 260);
    box.dragTo(100, 120, {}, kBounds); // would be 160 wide: held at 100
    EXPECT_EQ(box.Width, 100);
    EXPECT_EQ(box.LeftEx, 160);
    box.release();
    // A resize from the bottom-right corner moves only the right and bottom edges; the top stays
    // at 100.
    box.press(BoxZone::BottomRight, 259, 139);
    box.dragTo(300, 200, {}, kBounds);
    EXPECT_EQ(box.Height, 100);
    EXPECT_EQ(box.TopEx, 100);
}

TEST(BoxLayout, AnchorsFollowTheNearestCorner) {
    BoxModel topLeft = boxAt(60, 40, 50, 30);       // distance 20, 20 to the plot's top-left
    BoxModel bottomRight = boxAt(380, 280, 40, 30); // distance 20, 10 to the bottom-right
    const PixelRect widerPlot{40, 20, 640, 420};
    const PixelRect widerBounds{0, 0, 680, 460};
    // Each box keeps its distances to its nearest plot corner. The top-left box stays at 60, 40,
    // and the bottom-right box ends 20 and 10 px inside the new right 640 and bottom 420.
    topLeft.layout(widerPlot, widerBounds);
    bottomRight.layout(widerPlot, widerBounds);
    EXPECT_EQ(topLeft.LeftEx, 60);
    EXPECT_EQ(topLeft.TopEx, 40);
    EXPECT_EQ(bottomRight.LeftEx + bottomRight.Width, 620);
    EXPECT_EQ(bottomRight.TopEx + bottomRight.Height, 410);
}

TEST(BoxLayout, WithoutOneSidedAnchorsTheProportionalPositionStays) {
    // The box's centre, 240, 170, is the plot's centre.
    BoxModel box = boxAt(190, 145, 100, 50); // centred in the plot
    box.AutoAnchors = false;
    box.Anchors = {true, true, true, true};
    const PixelRect widerPlot{40, 20, 840, 520};
    // With all four anchors set and no automatic choice, the centre keeps its relative place. The
    // plot grows to 800 by 500, and the box, still 100 by 50, centres on 440, 270 at 390, 245.
    box.layout(widerPlot, {0, 0, 880, 560});
    EXPECT_EQ(box.LeftEx, 390);
    EXPECT_EQ(box.TopEx, 245);
    box.Anchors = {false, false, false, false};
    box.layout(kPlot, kBounds);
    // With no anchor set, the relayout back to the old plot returns the box to its proportional
    // place at 190.
    EXPECT_EQ(box.LeftEx, 190);
}

TEST(BoxLayout, NeverLeavesTheControlAndAppliesFractions) {
    BoxModel box = boxAt(380, 280, 60, 40);
    // The box lies far outside this small control, so layout pulls it back within the 120 by 90.
    box.layout({10, 10, 100, 80}, {0, 0, 120, 90});
    EXPECT_GE(box.LeftEx, 0);
    EXPECT_LE(box.LeftEx + box.Width, 120);
    EXPECT_LE(box.TopEx + box.Height, 90);
    box.layout(kPlot, kBounds);
    // Fractions are of the control, not the plot: 0.25 of 480 is 120 and 0.5 of 360 is 180. They
    // take effect at the next layout.
    box.setPositionFractions(0.25, 0.5);
    box.layout(kPlot, kBounds);
    EXPECT_EQ(box.LeftEx, 120);
    EXPECT_EQ(box.TopEx, 180);
}

TEST(BoxStoredPosition, PlaceAsFractionsSizeAndSwitchesComeBack) {
    BoxModel box = boxAt(120, 90, 60, 40);
    box.AutoAnchors = false;
    box.Anchors = {false, false, true, true};
    box.SnapToPoint = true;
    box.EnabledSize = false;
    // Left and top are stored as fractions of the given 480 by 360: 120/480 and 90/360, both 0.25.
    // The anchors go into a bit set.
    const BoxPosition stored = storedPosition(box, box.rect(), 480, 360, true);
    EXPECT_DOUBLE_EQ(stored.left, 0.25);
    EXPECT_DOUBLE_EQ(stored.top, 0.25);
    EXPECT_EQ(stored.Anchors, BoxPosition::kAnchorRight | BoxPosition::kAnchorBottom);

    BoxModel back = boxAt(0, 0, 20, 20);
    // The fractions, size, anchors and switches carry over to a box placed elsewhere, and layout
    // rebuilds the same rectangle from them.
    applyStoredPosition(stored, back);
    back.layout(kPlot, kBounds);
    EXPECT_EQ(back.rect(), box.rect());
    EXPECT_EQ(back.Anchors, box.Anchors);
    EXPECT_FALSE(back.AutoAnchors);
    EXPECT_TRUE(back.SnapToPoint);
    EXPECT_FALSE(back.EnabledSize);

    // A hidden box is stored without a place, and such a place moves nothing.
    const BoxPosition hidden = storedPosition(box, box.rect(), 480, 360, false);
    EXPECT_EQ(hidden.left, BoxPosition::kNotShown);
    BoxModel stays = boxAt(10, 12, 20, 20);
    applyStoredPosition(hidden, stays);
    stays.layout(kPlot, kBounds);
    EXPECT_EQ(stays.LeftEx, 10);
    EXPECT_EQ(stays.TopEx, 12);
    // The hidden record still carries the size, so the box grows from 20 to 60 wide while its
    // place is kept.
    EXPECT_EQ(stays.Width, 60);
}

TEST(BoxLayout, SnappedEdgeStaysSnappedAfterResize) {
    BoxModel box = boxAt(100, 100, 50, 50);
    box.press(BoxZone::Move, 100, 100);
    // Left 437 would put the right edge at 487, past the 480 control. The clamp pulls the box back
    // to left 430 and marks the right edge as snapped.
    box.dragTo(437, 100, {}, kBounds); // right edge 487 clamps to bounds, then snaps to 480
    box.release();
    EXPECT_TRUE(box.snappedToBounds().Right);
    box.AutoAnchors = false;
    box.Anchors = {true, true, false, false}; // anchored left, yet the snapped edge wins
    box.layout({40, 20, 540, 320}, {0, 0, 580, 360});
    // The snapped edge follows the control's edge out to 580, over the left anchor.
    EXPECT_EQ(box.LeftEx + box.Width, 580);
}

} // namespace
} // namespace harvik::chart
