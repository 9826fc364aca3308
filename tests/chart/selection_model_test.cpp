/*
 * Tests the chart's selection tool: a SelectionModel that keeps a time range, an optional shown
 * state and a drag, and reports through its OnChange, OnChangeSelected and Repaint callbacks. A
 * Counted wrapper counts those callbacks and feeds synthetic mouse and key events through the
 * model against kView. Pixel results such as leftPx and handleRect are read only after
 * updateEdges, selectPixels or an event has placed the edges. The SelectionBand tests check the
 * free functions that turn two edge columns into the rectangles, lines and handle triangles to
 * draw, and the colour blending of the band.
 */
#include "chart/selection_model.h"

#include <gtest/gtest.h>

namespace harvik::chart {
namespace {

// A time axis 0 ... 10 s over the plotting rectangle's columns 50 ... 550: 50 pixels a second.
const SelectionView kView{{0, 10, 50, 550}, {50, 10, 550, 310}};

// A selection model that counts its events.
struct Counted {
    // The counters below are the only record of the callbacks, so every EXPECT on them depends on
    // the lambdas installed in the constructor.
    SelectionModel model;
    int changes = 0;
    int selectedChanges = 0;
    int repaints = 0;
    Counted() {
        // The lambdas capture this, so a Counted must not be copied or moved while the model can
        // still fire them.
        model.OnChange = [this] {
            ++changes;
        };
        model.OnChangeSelected = [this] {
            ++selectedChanges;
        };
        model.Repaint = [this] {
            ++repaints;
        };
    }
    void resetCounts() { changes = selectedChanges = repaints = 0; }
    // Sends one mouse event through the model and returns the event, so a caller can read whether
    // the model handled it; y defaults to row 100, inside the plot rows 10 to 310.
    MouseEvent mouse(MouseKind kind, int x, int y = 100) {
        MouseEvent e;
        e.Kind = kind;
        // A move carries no button and a press or release the left one, so a move counts as
        // hovering or as continuing a drag, never as a click.
        e.Button = kind == MouseKind::Move ? MouseButton::None : MouseButton::Left;
        e.X = x;
        e.Y = y;
        model.mouse(e, kView);
        return e;
    }
    // Keys are judged against the visible time span kView.Bottom, which sets the step of edge
    // moves and the span Ctrl+Shift+A selects.
    bool key(int code, bool shift, bool ctrl) {
        KeyEvent e;
        e.Key = code;
        e.Mods.Shift = shift;
        e.Mods.Ctrl = ctrl;
        model.key(e, kView.Bottom);
        return e.Handled;
    }
};

TEST(SelectionModel, SetSelectionEvents) {
    Counted c;
    c.model.setSelection(false, 3, 1); // values only: no selection shown yet
    EXPECT_FALSE(c.model.selected());
    EXPECT_EQ(c.model.lower(), 1);
    EXPECT_EQ(c.model.upper(), 3);
    // The two values arrive reversed and are stored ordered as 1 and 3: one OnChange, and no
    // repaint because nothing is shown.
    EXPECT_EQ(c.changes, 1);
    EXPECT_EQ(c.repaints, 0);
    c.model.setSelection(false, 1, 3); // the same values: nothing at all
    EXPECT_EQ(c.changes, 1);
    c.model.setSelection(true, 1, 3);
    EXPECT_TRUE(c.model.selected());
    // Showing an existing range fires OnChangeSelected, OnChange and one repaint together.
    EXPECT_EQ(c.selectedChanges, 1);
    EXPECT_EQ(c.changes, 2);
    EXPECT_EQ(c.repaints, 1);
    c.model.setSelection(true, 1, 3); // shown already: no second OnChangeSelected
    EXPECT_EQ(c.selectedChanges, 1);
    // Of the two deselects only one is counted as a hide, so selectedChanges rises by one in all.
    c.model.deselect();
    c.model.deselect();
    EXPECT_FALSE(c.model.selected());
    EXPECT_EQ(c.selectedChanges, 2);
    EXPECT_EQ(c.changes, 4);
}

// One drag: the press column, the release column, whether the selection survives the release, and
// the edge that follows the mouse.
struct ReleaseCase {
    int from;
    int to;
    bool kept;
    SelectionDrag mode;
};

class SelectionRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(SelectionRelease, NarrowDragsRemoveTheSelection) {
    const ReleaseCase& p = GetParam();
    Counted c;
    // Selecting by pixels starts a drag: the selection is shown at once (one OnChangeSelected) but
    // its range is not announced (no OnChange) until the release.
    c.model.selectPixels(p.from, p.to, kView.Bottom);
    EXPECT_TRUE(c.model.selected());
    EXPECT_EQ(c.model.dragMode(), p.mode);
    EXPECT_EQ(c.selectedChanges, 1);
    EXPECT_EQ(c.changes, 0);
    EXPECT_TRUE(c.mouse(MouseKind::Up, p.to).Handled);
    EXPECT_EQ(c.model.selected(), p.kept);
    EXPECT_FALSE(c.model.dragging());
    // A kept selection announces its range once at the release; a removed one is hidden again, so
    // each counter reaches 2.
    EXPECT_EQ(c.selectedChanges, p.kept ? 1 : 2);
    EXPECT_EQ(c.changes, p.kept ? 1 : 2);
}

// At 50 pixels a second, 4 pixels (0.08 s) and 0 pixels are dropped and 5 pixels (0.1 s) are kept;
// the dragged edge is the right one when the mouse moved right, otherwise the left one.
INSTANTIATE_TEST_SUITE_P(Widths, SelectionRelease,
                         ::testing::Values(ReleaseCase{100, 104, false, SelectionDrag::RightEdge},
                                           ReleaseCase{104, 100, false, SelectionDrag::LeftEdge},
                                           ReleaseCase{100, 100, false, SelectionDrag::LeftEdge},
                                           ReleaseCase{100, 105, true, SelectionDrag::RightEdge},
                                           ReleaseCase{400, 150, true, SelectionDrag::LeftEdge}));

TEST(SelectionModel, DraggedEdgeSwapsPastTheOtherAndStaysInTheFullRange) {
    Counted c;
    // With the full range 2 to 8 s, edges are clamped to columns 50 + 2 x 50 = 150 and 50 + 8 x 50
    // = 450.
    c.model.setFullRange(2, 8); // pixels 150 ... 450
    c.model.selectPixels(300, 400, kView.Bottom);
    c.mouse(MouseKind::Move, 250); // the right edge passes the left one
    EXPECT_EQ(c.model.dragMode(), SelectionDrag::LeftEdge);
    EXPECT_EQ(c.model.leftPx(), 250);
    EXPECT_EQ(c.model.rightPx(), 300);
    // Columns 250 and 300 give (250 - 50) / 50 = 4 s and (300 - 50) / 50 = 5 s.
    EXPECT_DOUBLE_EQ(c.model.lower(), 4);
    EXPECT_DOUBLE_EQ(c.model.upper(), 5);
    c.mouse(MouseKind::Move, 20);
    // Column 20 lies left of the full range and is held at its start, column 150.
    EXPECT_EQ(c.model.leftPx(), 150);
    EXPECT_DOUBLE_EQ(c.model.lower(), 2);
    c.mouse(MouseKind::Move, 600); // and back past the right one, to the end of the full range
    EXPECT_EQ(c.model.dragMode(), SelectionDrag::RightEdge);
    EXPECT_EQ(c.model.leftPx(), 300);
    // Column 600 is clamped to 450, the end of the full range, so upper becomes 8 s.
    EXPECT_EQ(c.model.rightPx(), 450);
    EXPECT_DOUBLE_EQ(c.model.upper(), 8);
    EXPECT_EQ(c.changes, 0); // the range is announced at the release
    c.mouse(MouseKind::Up, 600);
    EXPECT_EQ(c.changes, 1);
    EXPECT_TRUE(c.model.selected());
}

TEST(SelectionModel, HandlesDragTheirEdgeWithTheGrabOffset) {
    Counted c;
    c.model.setSelection(true, 2, 6); // edges 150 and 350
    c.resetCounts();
    // Row 312 is two rows below the plot's bottom frame at 310, where the handles sit.
    const int below = kView.Plot.Bottom + 2;
    EXPECT_FALSE(c.mouse(MouseKind::Down, 250, below).Handled); // between the handles
    EXPECT_FALSE(c.model.dragging());
    EXPECT_TRUE(c.mouse(MouseKind::Move, 349, below).Handled); // hovering a handle
    const MouseEvent press = c.mouse(MouseKind::Down, 349, below);
    EXPECT_TRUE(press.Handled);
    EXPECT_TRUE(c.model.dragByHandle());
    EXPECT_EQ(c.model.dragMode(), SelectionDrag::RightEdge);
    // The offset is the handle's edge minus the press column, 350 - 349 = 1, so the edge does not
    // jump to the cursor when grabbed.
    EXPECT_EQ(c.model.dragOffset(), 1);
    EXPECT_EQ(c.selectedChanges, 1); // grabbing a handle announces the selection again
    c.mouse(MouseKind::Move, 399, 0);
    // Once grabbed, the edge follows the column whatever the row: 399 + 1 = 400, that is (400 -
    // 50) / 50 = 7 s, while the other edge stays at 2 s.
    EXPECT_EQ(c.model.rightPx(), 400);
    EXPECT_DOUBLE_EQ(c.model.upper(), 7);
    EXPECT_DOUBLE_EQ(c.model.lower(), 2);
    c.mouse(MouseKind::Up, 399, 0);

    // The left handle: the left edge follows, the right stays.
    c.mouse(MouseKind::Down, 149, below);
    EXPECT_EQ(c.model.dragMode(), SelectionDrag::LeftEdge);
    // The left edge is at 150 and the press at 149, so the offset is again 1; column 99 then gives
    // edge 100, that is 1 s.
    EXPECT_EQ(c.model.dragOffset(), 1);
    c.mouse(MouseKind::Move, 99);
    EXPECT_DOUBLE_EQ(c.model.lower(), 1);
    EXPECT_DOUBLE_EQ(c.model.upper(), 7);
}

TEST(SelectionModel, HandleGeometry) {
    SelectionModel m;
    // Before anything is selected no handle is found, even on a handle row.
    EXPECT_EQ(m.handleAt(150, 312, kView.Plot), SelectionHandle::None); // nothing selected
    m.setSelection(true, 2, 2.1); // edges 150 and 155: the boxes overlap
    // handleRect and handleAt read the pixel edges, so updateEdges must follow setSelection before
    // they are asked.
    m.updateEdges(kView.Bottom);
    // The left handle box reaches right from its edge and the right handle box reaches left from
    // its own, each spanning rows 310 to 319.
    EXPECT_EQ(m.handleRect(SelectionHandle::Left, kView.Plot), (PixelRect{149, 310, 157, 319}));
    EXPECT_EQ(m.handleRect(SelectionHandle::Right, kView.Plot), (PixelRect{148, 310, 156, 319}));
    // Column 152 lies in both boxes and the right handle is returned; column 156 lies only in the
    // left box, so the box's right column and bottom row are outside it while its top row 310 is
    // inside.
    EXPECT_EQ(m.handleAt(152, 312, kView.Plot), SelectionHandle::Right);
    EXPECT_EQ(m.handleAt(156, 318, kView.Plot), SelectionHandle::Left);
    EXPECT_EQ(m.handleAt(156, 319, kView.Plot), SelectionHandle::None);
    EXPECT_EQ(m.handleAt(152, 309, kView.Plot), SelectionHandle::None);
    // A time of -5 s maps to column 50 - 250 = -200, left of the plot, so only the right handle
    // gets a box.
    m.setSelection(true, -5, 5); // the left edge lies outside the plotting area
    m.updateEdges(kView.Bottom);
    EXPECT_FALSE(m.handleRect(SelectionHandle::Left, kView.Plot));
    EXPECT_TRUE(m.handleRect(SelectionHandle::Right, kView.Plot));
}

TEST(SelectionModel, KeysWithoutASelection) {
    Counted c;
    // With nothing selected the edge keys and Ctrl+Shift+D are passed on unhandled and fire no
    // callback.
    EXPECT_FALSE(c.key(keys::Left, true, false));
    EXPECT_FALSE(c.key(SelectionModel::kKeyD, true, true));
    EXPECT_FALSE(c.model.selected());
    EXPECT_EQ(c.changes + c.selectedChanges, 0);
    EXPECT_TRUE(c.key(SelectionModel::kKeyA, false, true)); // Ctrl+A: the full range
    EXPECT_TRUE(c.model.selected());
    EXPECT_EQ(c.model.lower(), 0);
    // Ctrl+A takes the model's full range, 0 to 1000 here since setFullRange was never called.
    EXPECT_EQ(c.model.upper(), 1000);
    EXPECT_EQ(c.selectedChanges, 1);
    EXPECT_EQ(c.changes, 1);
    EXPECT_TRUE(c.key(SelectionModel::kKeyA, true, true)); // Ctrl+Shift+A: the visible span
    EXPECT_EQ(c.model.lower(), 0);
    // Ctrl+Shift+A takes the visible span given to key, kView.Bottom, which is 0 to 10 s.
    EXPECT_EQ(c.model.upper(), 10);
    EXPECT_FALSE(c.key(SelectionModel::kKeyA, false, false)); // a plain A is not the tool's
}

// One key press against the selection 2 to 8 s within the full range 0 to 8.05 s, and the range
// and shown state expected afterwards.
struct KeyCase {
    int key;
    bool shift;
    bool ctrl;
    double lower;
    double upper;
    bool selected;
};

class SelectionKeys : public ::testing::TestWithParam<KeyCase> {};

// A step is 1 % of the 10 s visible span, 0.1 s: Shift moves the lower edge and Ctrl the upper
// one, Left down and Right up.
TEST_P(SelectionKeys, MoveEdgesByOnePercentWithinTheFullRange) {
    const KeyCase& p = GetParam();
    Counted c;
    c.model.setFullRange(0, 8.05);
    c.model.setSelection(true, 2, 8);
    c.resetCounts();
    EXPECT_TRUE(c.key(p.key, p.shift, p.ctrl));
    EXPECT_EQ(c.model.selected(), p.selected);
    EXPECT_DOUBLE_EQ(c.model.lower(), p.lower);
    EXPECT_DOUBLE_EQ(c.model.upper(), p.upper);
    // OnChange is expected only when the range or the shown state actually changed.
    const bool changed = p.lower != 2 || p.upper != 8 || !p.selected;
    EXPECT_EQ(c.changes, changed ? 1 : 0);
}

// Ctrl+Right would take upper to 8.1 but stops at the full range's end, 8.05; Ctrl+Shift+D hides
// the selection and leaves its values; Ctrl+A takes 0 to 8.05.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectionKeys,
    ::testing::Values(KeyCase{keys::Left, true, false, 1.9, 8, true},
                      KeyCase{keys::Right, true, false, 2.1, 8, true},
                      KeyCase{keys::Right, false, true, 2, 8.05, true}, // clamped to the range
                      KeyCase{keys::Left, false, true, 2, 7.9, true},
                      KeyCase{SelectionModel::kKeyD, true, true, 2, 8, false},
                      KeyCase{SelectionModel::kKeyA, false, true, 0, 8.05, true}));

TEST(SelectionModel, KeysNeverInvertTheRangeAndADisabledToolIgnoresInput) {
    Counted c;
    // The selection is 0.05 s wide, narrower than one 0.1 s key step.
    c.model.setSelection(true, 5, 5.05);
    c.resetCounts();
    c.key(keys::Right, true, false); // the lower end would pass the upper one
    // Upper would drop to 4.95, below lower, so this move is refused as well and nothing is
    // announced.
    c.key(keys::Left, false, true);
    EXPECT_DOUBLE_EQ(c.model.lower(), 5);
    EXPECT_DOUBLE_EQ(c.model.upper(), 5.05);
    EXPECT_EQ(c.changes, 0);
    // With Enabled off, keys go unhandled and a press on the left handle starts no drag, yet the
    // selection stays shown.
    c.model.Enabled = false;
    EXPECT_FALSE(c.key(SelectionModel::kKeyD, true, true));
    EXPECT_TRUE(c.model.selected());
    c.model.updateEdges(kView.Bottom);
    EXPECT_FALSE(c.mouse(MouseKind::Down, c.model.leftPx(), kView.Plot.Bottom + 2).Handled);
    EXPECT_FALSE(c.model.dragging());
}

TEST(SelectionModel, HintNamesTheEdgeAndItsKeys) {
    SelectionModel m;
    m.setSelection(true, 2, 6);
    m.updateEdges(kView.Bottom);
    // The first two texts are shown for the left edge's keys and the last two, in their given
    // order, for the right edge's.
    const SelectionKeyTexts texts{"Shift+Left", "Shift+Right", "Ctrl+Right", "Ctrl+Left"};
    EXPECT_EQ(m.hintAt(151, 312, kView.Plot, texts),
              "Переместить левую границу выделенной области (Shift+Left, Shift+Right)");
    EXPECT_EQ(m.hintAt(349, 312, kView.Plot, texts),
              "Переместить правую границу выделенной области (Ctrl+Right, Ctrl+Left)");
    // Column 250 lies between the handles, so there is no hint.
    EXPECT_FALSE(m.hintAt(250, 312, kView.Plot, texts));
    m.selectPixels(300, 100, kView.Bottom); // while dragging the moving edge is named anywhere
    // During a drag toward the left the hint names the moving left edge at any point, even outside
    // the plot.
    EXPECT_EQ(m.hintAt(0, 0, kView.Plot, texts)->rfind("Переместить левую", 0), 0u);
}

TEST(SelectionBand, GeometryInsideThePlottingArea) {
    // Edges at columns 150 and 350 lie well inside the plot columns 50 to 550.
    const SelectionBand b = selectionBand(150, 350, kView.Plot);
    ASSERT_TRUE(b.Visible);
    EXPECT_EQ(b.Left, 150);
    EXPECT_EQ(b.Right, 350);
    EXPECT_EQ(b.Top, 10);
    // The band runs from the plot's top row 10 for 307 rows, down to row 316, the row of the
    // handle underlines.
    EXPECT_EQ(b.Height, 307); // to 6 rows below the frame at row 310
    // The tinted area starts one column right of the left line and keeps one row clear of the top
    // and bottom frames.
    EXPECT_EQ(b.Blend, (PixelRect{151, 11, 350, 309}));
    EXPECT_EQ(b.PenRowTop, 10);
    EXPECT_EQ(b.PenRowBottom, 309);
    EXPECT_TRUE(b.LeftLine);
    EXPECT_TRUE(b.RightLine);
    EXPECT_EQ(b.LineBottom, 310);
    ASSERT_TRUE(b.LeftHandle && b.RightHandle);
    // The left handle is a right triangle below the frame that points right from its edge: 5 rows
    // down and 5 columns across.
    EXPECT_EQ(b.LeftHandle->Triangle[0], (PixelPoint{150, 310}));
    EXPECT_EQ(b.LeftHandle->Triangle[1], (PixelPoint{150, 315}));
    EXPECT_EQ(b.LeftHandle->Triangle[2], (PixelPoint{155, 315}));
    EXPECT_EQ(b.RightHandle->Triangle[2], (PixelPoint{345, 315}));
    EXPECT_EQ(b.RightHandle->LineRow, 316);
    // The right handle's triangle points left to column 345 and is underlined at row 316 from
    // column 344 up to its edge, 350.
    EXPECT_EQ(b.RightHandle->LineFrom, 344);
    EXPECT_EQ(b.RightHandle->LineTo, 350);
}

TEST(SelectionBand, ClampedAtThePlottingArea) {
    // A band wider than the plot is cut to columns 50 and 550, and since both real edges lie
    // outside it, no lines or handles are drawn.
    const SelectionBand wide = selectionBand(-100, 900, kView.Plot);
    ASSERT_TRUE(wide.Visible);
    EXPECT_EQ(wide.Left, 50);
    EXPECT_EQ(wide.Right, 550);
    EXPECT_FALSE(wide.LeftLine || wide.RightLine || wide.LeftHandle || wide.RightHandle);
    // Edges exactly on the plot's side columns get handles but no lines, which would lie on the
    // frame.
    const SelectionBand onEdges = selectionBand(50, 550, kView.Plot);
    EXPECT_FALSE(onEdges.LeftLine || onEdges.RightLine);
    EXPECT_TRUE(onEdges.LeftHandle && onEdges.RightHandle);
    // A band beginning at the plot's right column keeps a width of one column, 550 to 551.
    const SelectionBand thin = selectionBand(550, 600, kView.Plot);
    EXPECT_EQ(thin.Left, 550);
    EXPECT_EQ(thin.Right, 551);
    EXPECT_FALSE(selectionBand(560, 600, kView.Plot).Visible);
    // Bands lying wholly right of column 550 or left of column 50 are not drawn.
    EXPECT_FALSE(selectionBand(0, 49, kView.Plot).Visible);
}

TEST(SelectionBand, Blending) {
    // The third argument is a percentage of the second colour: 0 keeps the first colour, 100 gives
    // the second, and 150 is treated as 100.
    EXPECT_EQ(blendSelection(0xA7B0CB, 0xFFFFFF, 70), 0xE4E6EEu);
    EXPECT_EQ(blendSelection(0xA7B0CB, 0x123456, 100), 0x123456u);
    EXPECT_EQ(blendSelection(0xA7B0CB, 0x123456, 0), 0xA7B0CBu);
    EXPECT_EQ(blendSelection(0xFFFFFF, 0x000000, 0), 0xFEFEFEu); // white is drawn as 0xFEFEFE
    EXPECT_EQ(blendSelection(0xA7B0CB, 0x000000, 150), 0x000000u);
}

} // namespace
} // namespace harvik::chart
