#include "chart_test_signals.h"
#include "gui/chart/axis_control_tool.h"
#include "gui/chart/chart_widget.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace harvik::gui::chart {
namespace {

namespace hc = harvik::chart;

// The two-band chart with an axis control on each axis; the lower one's band is 50 ... 100.
class AxisControlToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::twoBands(widget.scene(), source);
        widget.scene().attach(upper);
        widget.scene().attach(lower);
        hc::AxisControlProperties p;
        p.EndPosition = 50;
        upper.model().load(p);
        p.StartPosition = 50;
        p.EndPosition = 100;
        p.Minimum = -1.2;
        p.Maximum = 1.2;
        lower.model().load(p);
        widget.resize(600, 400);
        widget.show();
        widget.grab();
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(&widget, Qt::LeftButton, mods, from);
        QMouseEvent move(QEvent::MouseMove, to, widget.mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, mods);
        QApplication::sendEvent(&widget, &move);
        QTest::mouseRelease(&widget, Qt::LeftButton, mods, to);
        widget.grab();
    }
    hc::AxisMarks marks(const AxisControlTool& t) const {
        return hc::axisMarks(t.model(), t.geometry());
    }

    harvik::chart::MemorySampleSource source = testing::spikeAndSquare(10'000, 5000, 16, true);
    ChartWidget widget;
    AxisControlTool upper{0, 0};
    AxisControlTool lower{1, 1};
};

TEST_F(AxisControlToolTest, DragsTheBandAndTheZeroMark) {
    const PixelRect plot = widget.scene().plotRect();
    const ValueAxis& axis = widget.scene().axes()[1];
    EXPECT_EQ(axis.StartPercent, 50);
    EXPECT_EQ(axis.Maximum, 1.2);

    // The body of the lower axis 40 % of the plot up (the grab offset is kept).
    hc::AxisMarks m = marks(lower);
    const int x = (m.EdgeColumn.Left + m.EdgeColumn.Right) / 2;
    const int y = static_cast<int>(std::lround((m.Top + m.Bottom) / 2));
    const int up = static_cast<int>(std::lround(plot.height() * 0.4));
    drag({x, y}, {x, y - up});
    EXPECT_NEAR(lower.model().band().Start, 10, 0.5);
    EXPECT_NEAR(lower.model().band().height(), 50, 1e-9);
    EXPECT_DOUBLE_EQ(axis.StartPercent, lower.model().band().Start);
    EXPECT_DOUBLE_EQ(axis.EndPercent, lower.model().band().End);

    // The zero mark to a quarter of the band from its top: Shift 0.25 and the limits follow.
    m = marks(lower);
    const int zx = (m.ZeroColumn.Left + m.ZeroColumn.Right) / 2;
    const int zy = static_cast<int>(std::lround(m.Zero));
    const int to = static_cast<int>(std::lround(m.Top + m.height() / 4));
    drag({zx, zy}, {zx, to});
    EXPECT_NEAR(lower.model().props().Shift, 0.25, 1.0 / m.height());
    const hc::AxisLimits l = lower.model().limits();
    EXPECT_DOUBLE_EQ(axis.Minimum, l.Minimum);
    EXPECT_DOUBLE_EQ(axis.Maximum, l.Maximum);
    EXPECT_LT(l.Maximum, 1.2); // the zero went up, so did the trace: the limits went down

    // Shift drags the zero mark as drift; the upper axis is untouched throughout.
    m = marks(lower);
    const int dy = static_cast<int>(std::lround(m.Zero));
    drag({zx, dy}, {zx, dy + 10}, Qt::ShiftModifier);
    EXPECT_NEAR(lower.model().props().Drift, 10 * l.span() / m.height(), 1e-9);
    EXPECT_EQ(upper.model().props(), upper.model().original());
}

TEST_F(AxisControlToolTest, KeysHintsAndMenus) {
    widget.setFocus();
    QTest::keyClick(&widget, Qt::Key_Equal, Qt::AltModifier);
    // Both axis controls take keys; the one on top of the list (attached first) answers.
    EXPECT_DOUBLE_EQ(upper.model().props().Scale, 1 / 1.5);
    EXPECT_EQ(lower.model().props().Scale, 1);

    // Hovering the lower axis' top edge shows its hint as the tool tip.
    const hc::AxisMarks m = marks(lower);
    const QPoint edge((m.EdgeColumn.Left + m.EdgeColumn.Right) / 2,
                      static_cast<int>(std::lround(m.Top)) + 2);
    QTest::mouseMove(&widget, edge);
    EXPECT_EQ(widget.toolTip(),
              QStringLiteral("Переместить верхнюю границу оси (Shift+Up, Shift+Down)"));

    std::unique_ptr<QMenu> basic(lower.buildBasicMenu(&widget));
    ASSERT_EQ(basic->actions().size(), 19);
    QAction* grid = basic->actions()[0];
    EXPECT_TRUE(grid->isChecked());
    EXPECT_EQ(grid->text(), QStringLiteral("&Сетка\tAlt+G"));
    grid->trigger();
    EXPECT_FALSE(lower.model().flag(hc::AxisFlag::VisibleGrid));
    EXPECT_TRUE(upper.model().flag(hc::AxisFlag::VisibleGrid)); // without Ctrl: this one only

    std::unique_ptr<QMenu> zero(lower.buildZeroMenu(&widget));
    ASSERT_EQ(zero->actions().size(), 17);
    zero->actions()[0]->trigger();
    EXPECT_DOUBLE_EQ(lower.model().props().Shift, 0.1);
}

TEST_F(AxisControlToolTest, BoxesGluedToTheAxisFollowItsBand) {
    lower.model().setFlag(hc::AxisFlag::VisibleSignalBox, true);
    lower.model().setFlag(hc::AxisFlag::VisibleMarkerBox, true);
    widget.grab();
    AxisParamBoxTool& glued = lower.signalBox();
    AxisParamBoxTool& loose = lower.markerBox();

    // "Приклеивать блок" ▸ "К связанной оси" glues the signal box.
    std::unique_ptr<QMenu> menu(glued.buildMenu(&widget));
    QMenu* snaps = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("При&клеивать блок"))
            snaps = a->menu();
    ASSERT_NE(snaps, nullptr);
    ASSERT_EQ(snaps->actions().size(), 4);
    snaps->actions()[3]->trigger();
    EXPECT_TRUE(glued.box().SnapToPoint);
    EXPECT_FALSE(loose.box().SnapToPoint);

    glued.box().setTop(300);
    loose.box().setTop(300);
    widget.grab();
    const int gluedTop = glued.box().TopEx;
    const int looseTop = loose.box().TopEx;
    const hc::AxisMarks m = marks(lower);
    const int x = (m.EdgeColumn.Left + m.EdgeColumn.Right) / 2;
    const int y = static_cast<int>(std::lround((m.Top + m.Bottom) / 2));
    drag({x, y}, {x, y - 60});
    widget.grab();
    const int moved = static_cast<int>(std::lround(marks(lower).Top - m.Top));
    EXPECT_NEAR(glued.box().TopEx - gluedTop, moved, 1);
    EXPECT_EQ(loose.box().TopEx, looseTop);

    // A resized chart lays the box out by its anchors; the band's move is not added again.
    const int top = glued.box().TopEx;
    widget.resize(600, 500);
    widget.grab();
    widget.resize(600, 400);
    widget.grab();
    EXPECT_EQ(glued.box().TopEx, top);
}

TEST_F(AxisControlToolTest, TheBoxSetupWindowChangesBackgroundAndFrame) {
    AxisParamBoxTool& box = lower.signalBox();
    BoxLook look = box.look();
    EXPECT_EQ(look.BgTransparency, 10);
    look.BgVisible = false;
    look.RectColorAsAxis = false;
    look.RectColor = QColor(10, 20, 30);
    look.RectTransparency = 40;
    box.setLook(look);
    EXPECT_EQ(box.look(), look);

    // The menu's entry opens the window through the box's event, which the axis control sets.
    std::unique_ptr<QMenu> menu(box.buildMenu(&widget));
    QAction* setup = menu->actions().back();
    EXPECT_EQ(setup->text(), QStringLiteral("&Настройка блока…"));
    EXPECT_TRUE(setup->isEnabled());
    bool opened = false;
    box.OnBoxSetup = [&opened] {
        opened = true;
    };
    setup->trigger();
    EXPECT_TRUE(opened);

    // The window hands back what it was given until edited.
    BoxSetupDialog dialog(look, &widget);
    EXPECT_EQ(dialog.look(), look);
}

// A range loaded with Minimum >= Maximum is kept in the model but never drawn: the axis keeps
// limits that are not turned over.
TEST_F(AxisControlToolTest, AnEmptyOrInvertedRangeIsNotDrawn) {
    const ValueAxis& axis = widget.scene().axes()[1];
    for (const auto& [minimum, maximum] : {std::pair{3.0, -3.0}, std::pair{2.0, 2.0}}) {
        hc::AxisControlProperties p = lower.model().props();
        p.Minimum = minimum;
        p.Maximum = maximum;
        lower.model().load(p);
        widget.grab();
        EXPECT_EQ(lower.model().props().Minimum, minimum);
        EXPECT_EQ(axis.Minimum, -1.2) << minimum;
        EXPECT_EQ(axis.Maximum, 1.2) << minimum;
    }
}

} // namespace
} // namespace harvik::gui::chart
