/*
 * Tests mouse and keyboard handling in ChartWidget, on a two-band chart carrying two time markers
 * and a box. Drags are sent as press, a hand-built move with the left button held, then release,
 * followed by a repaint so that tools place themselves again. The tests check marker values, tool
 * stacking order, owner-sized boxes, snapping, tooltips and cursors, and finally the
 * name-to-cursor registry.
 */
#include "chart_test_signals.h"
#include "gui/chart/box_tool.h"
#include "gui/chart/chart_widget.h"
#include "gui/chart/cursor_registry.h"
#include "gui/chart/marker_tool.h"

#include <QTest>

#include <gtest/gtest.h>

namespace harvik::gui::chart {
namespace {

// A chart with the oscilloscope's two time markers and a box, shown at 600 x 400.
class ChartWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::twoBands(widget.scene(), source);
        m1.PenColor = QColor(128, 0, 128);
        m1.IconSymbol = QLatin1Char('1');
        // InitAxisPos 0 and 1 start the markers at the left and right ends of the time range, 0
        // and 10,000 here.
        m1.model().InitAxisPos = 0;
        m2.PenColor = QColor(0, 128, 0);
        m2.IconSymbol = QLatin1Char('2');
        m2.model().InitAxisPos = 1;
        m1.Hint = QStringLiteral("marker");
        // The box covers x 200 to 320 and y 100 to 160.
        box.box().setLeft(200);
        box.box().setTop(100);
        box.box().setSize(120, 60);
        box.Hint = QStringLiteral("box");
        widget.scene().attach(m1);
        widget.scene().attach(m2);
        widget.scene().attach(box);
        widget.resize(600, 400);
        widget.show();
        repaint();
    }
    void repaint() { widget.grab(); } // paints, so tools lay out and place themselves
    QPoint iconCentre(const MarkerTool& m) const { return m.iconRect().center(); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(&widget, Qt::LeftButton, mods, from);
        // Built by hand so that the held left button appears in the event's button state.
        QMouseEvent move(QEvent::MouseMove, to, widget.mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, mods);
        QApplication::sendEvent(&widget, &move);
        QTest::mouseRelease(&widget, Qt::LeftButton, mods, to);
        repaint();
    }

    // 10,000 samples with the spike at 5,000 and a min/max overview.
    harvik::chart::MemorySampleSource source = testing::spikeAndSquare(10'000, 5000, 16, true);
    ChartWidget widget;
    MarkerTool m1, m2;
    BoxTool box;
};

TEST_F(ChartWidgetTest, MarkersStartAtTheEdgesAndFollowTheMouse) {
    const auto plot = widget.scene().plotRect();
    EXPECT_DOUBLE_EQ(m1.value(), 0);
    EXPECT_DOUBLE_EQ(m2.value(), 10'000);
    EXPECT_EQ(std::lround(m2.pixel()), plot.Right);
    int changes = 0;
    m1.OnChange = [&] {
        ++changes;
    };
    const QPoint from = iconCentre(m1);
    // Half the plot width should move the marker from 0 to about 5,000.
    drag(from, from + QPoint(plot.width() / 2, 0));
    EXPECT_GT(changes, 0);
    // The tolerance is two pixels' worth of value: 10,000 / width * 2.
    EXPECT_NEAR(m1.value(), 5000, 10000.0 / plot.width() * 2);
    // Shift+Ctrl+M puts the markers back at the edges of the visible range.
    QTest::keyClick(&widget, Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
    repaint();
    // m1 is back at the start of the visible range.
    EXPECT_DOUBLE_EQ(m1.value(), 0);
}

TEST_F(ChartWidgetTest, TheTopToolTakesThePressAndComesToTheTop) {
    // The owner hears of it with the box already on top, and may bring its own tools above.
    bool wasOnTop = false;
    box.OnBringToTop = [&] {
        // front() is the topmost tool.
        wasOnTop = widget.scene().tools().tools().front() == &box;
        // From inside the callback, the owner lifts m2 above the box.
        m2.bringToTop();
    };
    // Inside the box, which covers x 200 to 320 and y 100 to 160.
    const QPoint inBox(260, 130);
    drag(inBox, inBox + QPoint(10, 0));
    EXPECT_TRUE(wasOnTop);
    EXPECT_EQ(widget.scene().tools().tools().front(), &m2);
    EXPECT_EQ(widget.scene().tools().tools()[1], &box);
    // The box's left edge moved from 200 to 210 with the 10 px drag.
    EXPECT_EQ(box.box().LeftEx, 210);
}

TEST_F(ChartWidgetTest, OwnerSizesTheBoxToItsContents) {
    // The owner shrinks the box to 40 x 20, keeping its left-top corner.
    box.OnDetectBoxRect = [](harvik::chart::PixelRect& r) {
        r.Right = r.Left + 40;
        r.Bottom = r.Top + 20;
    };
    repaint();
    // PixelRect holds left, top, right and bottom.
    EXPECT_EQ(box.box().rect(), (harvik::chart::PixelRect{200, 100, 240, 120}));
    // The old area beyond the new rectangle no longer takes the mouse; the new one does.
    drag(QPoint(300, 140), QPoint(310, 140));
    EXPECT_EQ(box.box().LeftEx, 200);
    // Inside the new rectangle: the box moves 10 px and keeps its owner-set width of 40.
    drag(QPoint(220, 110), QPoint(230, 110));
    EXPECT_EQ(box.box().LeftEx, 210);
    EXPECT_EQ(box.box().Width, 40);
}

TEST_F(ChartWidgetTest, BoxSnapsToThePlotEdgeAndShowsItsHints) {
    const auto plot = widget.scene().plotRect();
    const QPoint grab(250, 130);
    drag(grab, grab + QPoint(plot.Right - 320 + 5, 0)); // 5 px short of the plot's right edge
    // The box's right edge lands exactly on the plot's right edge.
    EXPECT_EQ(box.box().LeftEx + box.box().Width, plot.Right);
    QTest::mouseMove(&widget, QPoint(plot.Right - 60, 130));
    EXPECT_EQ(widget.toolTip(), QStringLiteral("box"));
    // The box's body shows the move cursor; its right edge, below, shows horizontal sizing.
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(&widget, QPoint(plot.Right - 1, 130)); // the right edge
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(plot.Right - 60, 130));
    QMouseEvent move(QEvent::MouseMove, QPoint(plot.Right - 70, 135),
                     widget.mapToGlobal(QPoint(plot.Right - 70, 135)), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(&widget, &move);
    // While dragging, the tooltip gives the box position. The vertical 105 is top 100 plus the 5
    // px move from 130 to 135.
    EXPECT_EQ(widget.toolTip(), QStringLiteral("Горизонтальная позиция %1 px, вертикальная "
                                               "позиция 105 px")
                                    .arg(box.box().LeftEx));
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(plot.Right - 70, 135));
    QTest::mouseMove(&widget, iconCentre(m1));
    EXPECT_EQ(widget.toolTip(), QStringLiteral("marker"));
    QTest::mouseMove(&widget, QPoint(5, 5));
    // Away from every tool there is no tooltip and the cursor is the arrow.
    EXPECT_EQ(widget.toolTip(), QString());
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ChartWidgetTest, RemarkJoinsTheHintWhenNotDrawn) {
    m1.Remark = QStringLiteral("пик");
    QTest::mouseMove(&widget, iconCentre(m1));
    // The remark follows the hint in parentheses.
    EXPECT_EQ(widget.toolTip(), QStringLiteral("marker (пик)"));
    m1.Hint.clear();
    // Moved one pixel so the pointer position changes. With the hint empty, the remark alone is
    // shown.
    QTest::mouseMove(&widget, iconCentre(m1) + QPoint(1, 0));
    EXPECT_EQ(widget.toolTip(), QStringLiteral("пик"));
}

TEST(CursorRegistry, ProgramCursorsByName) {
    // Unknown names give the arrow cursor. Program numbers such as 500 for MOVE are looked up by
    // name.
    EXPECT_EQ(cursorFor(QStringLiteral("SIZE_NESW")).shape(), Qt::SizeBDiagCursor);
    EXPECT_EQ(cursorFor(QStringLiteral("nothing")).shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursorNumberOf(QStringLiteral("MOVE")), 500);
    EXPECT_EQ(cursorNumberOf(QStringLiteral("GO_NEXT")), 507);
}

} // namespace
} // namespace harvik::gui::chart
