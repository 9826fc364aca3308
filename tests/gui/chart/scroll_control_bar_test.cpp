/*
 * Drives a chart scroll control bar placed under a chart widget with clicks, keys, wheel events
 * and direct calls, then checks the visible time range, zoom step, button states, menus, hints and
 * signals that result. The fixture stacks the chart and the bar in one 600 x 422 window, links the
 * bar to the chart and to a recording selection target, and shows 10 000 s from the start, so
 * every test begins at 1:1 with all data in view. Zoom steps are checked by index: 10 is 1:1, 9 is
 * 2:1, 8 is 5:1 and 0 is 2000:1. Mouse and key events sent to the chart still reach the bar, so
 * most handling is tested the way a user would reach it.
 */
#include "chart_test_signals.h"
#include "gui/chart/chart_widget.h"
#include "gui/chart/frame_panel.h"
#include "gui/chart/marker_tool.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/selection_target.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::gui::chart {
namespace {

// A selection tool as the bar sees it, recording what the bar asks of it.
struct FakeSelection : SelectionTarget {
    bool selectionEnabled() const override { return enabled; }
    bool hasSelection() const override { return selected; }
    void select(double lower, double upper) override {
        selected = true;
        range = {lower, upper};
    }
    void deselect() override {
        selected = false;
        ++deselects;
    }
    // Records the press column and the current column, so a test can check where the bar started a
    // drag selection.
    void beginSelection(int pressX, int currentX) override { begun = {pressX, currentX}; }

    bool enabled = true;
    bool selected = false;
    std::pair<double, double> range;
    // Starts at -1, -1 so a test can tell that no selection was begun.
    std::pair<int, int> begun{-1, -1};
    // Counts deselect calls; select never resets it.
    int deselects = 0;
};

// A chart of 10 000 s with the bar under it, 600 x 422 in all.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::twoBands(chart->scene(), source);
        auto* layout = new QVBoxLayout(&window);
        // With no margins or spacing the chart and the bar meet exactly, and the window's height
        // is split between just these two.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(chart);
        layout->addWidget(bar);
        bar->model().AxisName = "Время";
        bar->model().AxisDimension = "с";
        bar->setChart(chart);
        bar->setSelectionTarget(&selection);
        bar->setHasData(true);
        // Shows a span of 10 000 s from the start of the data, so the bar opens at step 1:1 with
        // everything visible.
        bar->setRange(Placement::Start, 10'000, 0);
        window.resize(600, 422);
        window.show();
        // The first paint is when the chart takes its size, so without it plotRect and the
        // mappings used by inPlot and timeAt would not match the shown window.
        chart->grab();
    }
    const TimeAxis& time() const { return chart->scene().timeAxis(); }
    // Goes through the chart's current time mapping, so the same column gives a different time
    // after each zoom or scroll.
    double timeAt(int x) const { return chart->scene().timeMapping().valueAt(x); }
    // Fraction 0 is the plot's left edge; the column is truncated to a whole pixel and the row is
    // 50 below the plot top.
    QPoint inPlot(double fraction) const {
        const auto plot = chart->scene().plotRect();
        return {plot.Left + static_cast<int>(fraction * plot.width()), plot.Top + 50};
    }
    // Builds the event by hand because QTest::mouseMove takes no modifiers; the event reports the
    // left button as held, as during a drag.
    void sendMove(QPoint to, Qt::KeyboardModifiers mods) {
        QMouseEvent move(QEvent::MouseMove, to, chart->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, mods);
        QApplication::sendEvent(chart, &move);
    }

    harvik::chart::MemorySampleSource source = testing::spikeAndSquare(10'000, 5000, 16, true);
    // Declared before chart and bar because their initialisers pass &window and members are built
    // in declaration order; as parent, the window deletes both.
    QWidget window;
    ChartWidget* chart = new ChartWidget(&window);
    ChartScrollControlBar* bar = new ChartScrollControlBar(&window);
    FakeSelection selection;
};

TEST_F(ScrollBarTest, ZoomButtonsFollowTheStep) {
    // 1:1 is the widest step the default axis type allows, so zoom out starts disabled.
    EXPECT_FALSE(bar->zoomOutButton()->isEnabled());
    EXPECT_TRUE(bar->zoomInButton()->isEnabled());
    EXPECT_FALSE(bar->scrollBar()->isEnabled()); // all the data in view
    EXPECT_EQ(bar->zoomButton()->text(), "1:1");
    EXPECT_EQ(time().TitleText.value_or(""), "Время, Кс"); // 10 000 s

    QSignalSpy ranges(bar, &ChartScrollControlBar::visibleRangeChanged);
    // One step in halves the span about its centre: 10 000 s becomes 5000 s centred on 5000, so
    // 2500 ... 7500.
    QTest::mouseClick(bar->zoomInButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(time().Minimum, 2500);
    EXPECT_DOUBLE_EQ(time().Maximum, 7500);
    ASSERT_EQ(ranges.size(), 1);
    // Argument 1 of the signal is the new upper bound.
    EXPECT_DOUBLE_EQ(ranges[0][1].toDouble(), 7500);
    EXPECT_EQ(bar->zoomButton()->text(), "2:1");
    EXPECT_TRUE(bar->zoomOutButton()->isEnabled());
    EXPECT_TRUE(bar->scrollBar()->isEnabled());
    // The expected position is the new left edge, 2500, times 100 000.
    EXPECT_EQ(bar->scrollBar()->value(), 250'000'000);

    // The step menu offers 2000:1 ... 1:1 to the oscilloscope, up to 1:2000 to the recorder.
    const auto visibleSteps = [&] {
        int n = 0;
        for (QAction* a : bar->stepMenu()->actions())
            n += a->isVisible() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(visibleSteps(), 11);
    // The recorder axis type reveals ten more steps below 1:1.
    bar->setAxisType(AxisType::atRec);
    EXPECT_EQ(visibleSteps(), 21);
    // The first action is the largest step, 2000:1, and from there zooming in further is
    // impossible.
    bar->stepMenu()->actions()[0]->trigger();
    EXPECT_EQ(bar->zoomButton()->text(), "2000:1");
    EXPECT_FALSE(bar->zoomInButton()->isEnabled());

    // Clearing this control's bit disables zoom out even though the current step would allow it.
    bar->setEnabledControls(kDefaultEnabledControls & ~bcZoomButtonOut);
    EXPECT_FALSE(bar->zoomOutButton()->isEnabled());
}

TEST_F(ScrollBarTest, LabelsAndTitleComeFromTheBar) {
    // A 0.02 s span switches the title and labels to milliseconds: 0.02 s reads 20, and grid lines
    // fall every 0.001 s.
    bar->setRange(Placement::Start, 0.02, 0);
    EXPECT_EQ(time().TitleText.value_or(""), "Время, мс");
    ASSERT_TRUE(time().LabelText);
    EXPECT_EQ(time().LabelText(0.02), "20");
    EXPECT_DOUBLE_EQ(time().GridIncrement, 0.001);
    bar->setChart(nullptr); // the chart gets its own axis back
    EXPECT_FALSE(time().LabelText);
    EXPECT_FALSE(time().TitleText);
}

TEST_F(ScrollBarTest, FrameButtonsRaiseFrameChanged) {
    bar->setEnabledControls(kAllControls);
    // Frame 1 of 5; the four clicks below should emit 2, 5, 4 and 1 in that order.
    bar->setFrames(1, 5);
    EXPECT_FALSE(bar->firstButton()->isEnabled());
    EXPECT_TRUE(bar->nextButton()->isEnabled());
    QSignalSpy frames(bar, &ChartScrollControlBar::frameChanged);
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    QTest::mouseClick(bar->lastButton(), Qt::LeftButton);
    // At frame 5 there is no next frame.
    EXPECT_FALSE(bar->nextButton()->isEnabled());
    QTest::mouseClick(bar->prevButton(), Qt::LeftButton);
    QTest::mouseClick(bar->firstButton(), Qt::LeftButton);
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[0][0].toInt(), 2);
    EXPECT_EQ(frames[1][0].toInt(), 5);
    EXPECT_EQ(frames[2][0].toInt(), 4);
    EXPECT_EQ(frames[3][0].toInt(), 1);

    // The number field: 0 selects the first frame, too large a number the last.
    QTest::mouseDClick(bar->framePanel(), Qt::LeftButton);
    QLineEdit* field = bar->framePanel()->field();
    ASSERT_TRUE(field->isVisible());
    field->clear();
    QTest::keyClicks(field, "3");
    EXPECT_EQ(bar->frameNumber(), 3);
    field->clear();
    QTest::keyClicks(field, "0");
    EXPECT_EQ(bar->frameNumber(), 1);
    field->clear();
    QTest::keyClicks(field, "99");
    EXPECT_EQ(bar->frameNumber(), 5);
    // Return closes the field and keeps frame 5.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isVisible());

    // Play from the last frame starts again at 1 and runs to the end.
    bar->setFrameDelays(5, 5);
    // The current frame is 5 here, so playing restarts from frame 1.
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    EXPECT_EQ(bar->frameNumber(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->frameNumber() == 5; }, 2000));
    // Once the run ends, the play button shows its hint for starting playback again.
    EXPECT_EQ(bar->playButton()->toolTip(), "Проиграть записанную последовательность кадров");

    // Frames shown but not enabled: no buttons, no events.
    bar->setEnabledControls(kDefaultEnabledControls);
    frames.clear();
    EXPECT_FALSE(bar->prevButton()->isEnabled());
    EXPECT_FALSE(bar->handleShortcut(Qt::Key_Home, Qt::NoModifier));
    EXPECT_TRUE(frames.isEmpty());
}

TEST_F(ScrollBarTest, WheelOverTheBarScrolls) {
    // Step 9 is 2:1, a 5000 s window.
    bar->setZoomStep(9); // 2500 ... 7500
    const auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
        QWheelEvent e(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &e);
    };
    // A plain notch of +120 moves one line, 500 s, so the left edge goes from 2500 to 3000.
    wheel(120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(time().Minimum, 3000); // a line: a tenth of the window, forward is later
    // With Ctrl the notch moves a page instead, and the move is clamped so the window starts no
    // earlier than 0.
    wheel(-120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(time().Minimum, 0); // a page back, stopped at the start
}

TEST_F(ScrollBarTest, KeysReachTheBarWhileTheChartHasFocus) {
    chart->setFocus();
    // Ctrl+= zooms in one step like the button: 2500 ... 7500.
    QTest::keyClick(chart, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(time().Minimum, 2500);
    // Right moves one line, a tenth of the 5000 s window.
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(time().Minimum, 3000);
    // Ctrl+PageDown jumps to the end and keeps the 5000 s width: 5000 ... 10 000.
    QTest::keyClick(chart, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(time().Maximum, 10'000);
    // Ctrl with keypad slash goes back to 1:1, with all 10 000 s in view.
    QTest::keyClick(chart, Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(time().Minimum, 0);
    EXPECT_DOUBLE_EQ(time().Maximum, 10'000);

    // A key that is not the bar's goes on to the chart's tools, from the bar as well.
    MarkerTool marker;
    chart->scene().attach(marker);
    chart->grab();
    marker.setValue(4000);
    bar->setFocus();
    // Shift+Ctrl+M is not one of the bar's keys; sent to the bar, it is passed to the chart's
    // tools, and the marker leaves 4000.
    QTest::keyClick(bar, Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
    chart->grab();
    EXPECT_DOUBLE_EQ(marker.value(), 0);
}

TEST_F(ScrollBarTest, CtrlClickZoomKeepsTheClickedTime) {
    // A point at 30 % of the plot width, whose time has to survive the zoom.
    const QPoint at = inPlot(0.3);
    const double before = timeAt(at.x());
    // Ctrl with the left button zooms in one step, from index 10 (1:1) to 9 (2:1), and keeps the
    // clicked time under the cursor.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(bar->model().zoomIndex(), 9);
    // The tolerance is one pixel's worth of time at the new step, because the time can only land
    // on a whole column.
    const double pixelTime = (time().Maximum - time().Minimum) / chart->scene().plotRect().width();
    EXPECT_NEAR(timeAt(at.x()), before, pixelTime);
    // Ctrl with the right button zooms out one step, back to index 10.
    QTest::mouseClick(chart, Qt::RightButton, Qt::ControlModifier, at);
    EXPECT_EQ(bar->model().zoomIndex(), 10);
}

TEST_F(ScrollBarTest, ZoomRectangleIsDrawnAndEscDropsIt) {
    const QPoint from = inPlot(0.2);
    // The end point is 100 rows lower, so the rectangle has height as well as width.
    const QPoint to = inPlot(0.4) + QPoint(0, 100);
    QTest::mousePress(chart, Qt::LeftButton, Qt::ControlModifier, from);
    sendMove(to, Qt::ControlModifier);
    const QPoint inside = (from + to) / 2;
    const QColor drawn = chart->grab().toImage().pixelColor(inside);
    // 30 % of the zoom colour over the white chart.
    EXPECT_NEAR(drawn.red(), 255 * 0.7 + 167 * 0.3, 3);
    EXPECT_NEAR(drawn.blue(), 255 * 0.7 + 203 * 0.3, 3);
    chart->setFocus();
    // Esc drops the rectangle, so the pixel is white again and the later release does not zoom.
    QTest::keyClick(chart, Qt::Key_Escape);
    EXPECT_EQ(chart->grab().toImage().pixelColor(inside), QColor(Qt::white));
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::ControlModifier, to);
    EXPECT_EQ(bar->model().zoomIndex(), 10);

    // Without Esc the release zooms in to the step nearest a fifth: 5:1.
    QTest::mousePress(chart, Qt::LeftButton, Qt::ControlModifier, from);
    sendMove(to, Qt::ControlModifier);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::ControlModifier, to);
    EXPECT_EQ(bar->model().zoomIndex(), 8);
}

TEST_F(ScrollBarTest, PlainDragStartsASelectionAfterTheOtherTools) {
    MarkerTool marker; // attached after the bar, still offered the mouse first
    chart->scene().attach(marker);
    EXPECT_NE(chart->scene().tools().tools().back(), &marker);

    const QPoint from = inPlot(0.5);
    // The press alone must drop an existing selection, before any move.
    selection.selected = true;
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_FALSE(selection.selected);
    sendMove(from + QPoint(10, 0), Qt::NoModifier);
    // A 10-pixel move starts the selection with the press column and the current column.
    EXPECT_EQ(selection.begun, (std::pair{from.x(), from.x() + 10}));
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, from + QPoint(10, 0));
}

TEST_F(ScrollBarTest, ContextMenuEntriesAndTheirStates) {
    // Without a receiver the entries that hand the selection on are not offered.
    {
        QStringList shown;
        // Each buildMenu call makes a fresh menu, so its entries follow the bar's current state
        // and connections.
        for (QAction* a : bar->buildMenu()->actions())
            shown << a->text();
        for (const char* absent : {"&Добавить выделенный участок", "&Сохранить выделенный участок…",
                                   "&Печать выделенного участка…", "&Настройка…"})
            EXPECT_FALSE(shown.contains(QString::fromUtf8(absent))) << absent;
    }
    // Connecting any slot to the four request signals makes their entries appear; the receiver
    // owns those connections.
    QObject receiver;
    QObject::connect(bar, &ChartScrollControlBar::addSelectionRequested, &receiver, [] {});
    QObject::connect(bar, &ChartScrollControlBar::saveSelectionRequested, &receiver, [] {});
    QObject::connect(bar, &ChartScrollControlBar::printSelectionRequested, &receiver, [] {});
    QObject::connect(bar, &ChartScrollControlBar::setupRequested, &receiver, [] {});

    const auto entries = [&] {
        std::vector<std::pair<QString, bool>> out;
        for (QAction* a : bar->buildMenu()->actions())
            out.emplace_back(a->isSeparator() ? QStringLiteral("-") : a->text(), a->isEnabled());
        return out;
    };
    // A separator is listed as a dash, and its enabled state is not checked.
    const std::vector<QString> captions = {"&Точный курсор",
                                           "В&изир",
                                           "-",
                                           "&Выделить все",
                                           "В&ыделить экран",
                                           "Сн&ять выделение",
                                           "-",
                                           "&Копировать выделенный участок",
                                           "К&опировать экран",
                                           "&Экспорт выделенного участка",
                                           "Экспо&рт экрана",
                                           "-",
                                           "&Добавить выделенный участок",
                                           "&Сохранить выделенный участок…",
                                           "&Печать выделенного участка…",
                                           "-",
                                           "&Настройка…"};
    // Which entries work: without a selection, with one, and without data.
    const std::vector<bool> noSelection = {true,  true,  true,  true,  true, false,
                                           true,  false, true,  false, true, true,
                                           false, false, false, true,  true};
    const std::vector<bool> withSelection(captions.size(), true);
    // Without data, only the cursor aids, the separators and the setup entry stay enabled.
    const std::vector<bool> noData = {true,  true,  true, false, false, false, true, false, false,
                                      false, false, true, false, false, false, true, true};
    const auto check = [&](const std::vector<bool>& enabled) {
        const auto menu = entries();
        ASSERT_EQ(menu.size(), captions.size());
        for (std::size_t i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(menu[i].first, captions[i]);
            if (captions[i] != "-") {
                EXPECT_EQ(menu[i].second, enabled[i]) << captions[i].toStdString();
            }
        }
    };
    check(noSelection);
    selection.selected = true;
    check(withSelection);
    selection.selected = false;
    bar->setHasData(false);
    check(noData);
    // Data is restored so the entries triggered below act on the full range.
    bar->setHasData(true);

    QMenu* menu = bar->buildMenu();
    // Select all hands the full 0 ... 10 000 s to select.
    menu->actions()[3]->trigger(); // select all
    EXPECT_EQ(selection.range, (std::pair<double, double>{0, 10'000}));
    // Step 9 shows 2500 ... 7500, and the menu is rebuilt so the screen entry uses that range.
    bar->setZoomStep(9);
    bar->buildMenu()->actions()[4]->trigger(); // select the screen
    EXPECT_EQ(selection.range, (std::pair<double, double>{2500, 7500}));

    QSignalSpy exports(bar, &ChartScrollControlBar::exportRequested);
    QSignalSpy setup(bar, &ChartScrollControlBar::setupRequested);
    menu = bar->buildMenu();
    // Entry 10 is the screen export, a submenu; its third entry asks for text.
    QMenu* exportScreen = menu->actions()[10]->menu();
    ASSERT_NE(exportScreen, nullptr);
    exportScreen->actions()[2]->trigger();
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports[0][0].value<ExportRange>(), ExportRange::erScreen);
    EXPECT_EQ(exports[0][1].value<ExportFormat>(), ExportFormat::Text);
    menu->actions().back()->trigger();
    EXPECT_EQ(setup.size(), 1);

    // The cursor aids toggle from the menu and from their keys.
    bar->buildMenu()->actions()[0]->trigger();
    EXPECT_TRUE(bar->preciseCursor());
    // handleShortcut returns true when it takes the key; Shift+Ctrl+W turns on the viewfinder.
    EXPECT_TRUE(bar->handleShortcut(Qt::Key_W, Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_TRUE(bar->viewfinder());
}

TEST_F(ScrollBarTest, CursorPositionHint) {
    // A 2 s span starting at 0, so the middle of the plot is at 1 s.
    bar->setRange(Placement::Start, 2, 0); // 0 ... 2 s
    const QPoint at = inPlot(0.5);
    QTest::mouseMove(chart, at);
    EXPECT_TRUE(chart->toolTip().isEmpty());
    bar->CursorPosHint = true;
    // The hint is built on a move, so one is sent after turning hints on.
    sendMove(at, Qt::NoModifier);
    // Y is read from the first value axis at the cursor row and printed with three decimals.
    const double y = chart->scene().valueMapping(0).valueAt(at.y());
    EXPECT_EQ(chart->toolTip(), QStringLiteral("X = 1 с; Y = ") + QString::number(y, 'f', 3));
    // A callback replaces the whole hint text; its arguments are ignored here.
    bar->OnGetCursorPos = [](double, int, int) {
        return QStringLiteral("own");
    };
    sendMove(at, Qt::NoModifier);
    EXPECT_EQ(chart->toolTip(), "own");
}

TEST_F(ScrollBarTest, HintsNameTheirKeys) {
    EXPECT_EQ(bar->zoomOutButton()->toolTip(), "Уменьшить масштаб по оси X (Ctrl+-)");
    EXPECT_EQ(bar->firstButton()->toolTip(), "Перейти к первому кадру (Ctrl+Home)");
    EXPECT_EQ(bar->scrollBar()->toolTip(),
              "Переместить вдоль оси X (влево Left, PgUp, в начало Ctrl+PgUp / вправо Right, "
              "PgDown, в конец Ctrl+PgDown)");
}

} // namespace
} // namespace harvik::gui::chart
