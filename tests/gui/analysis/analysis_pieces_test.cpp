// The pieces both cylinder windows share: the bar chart's lowest bar, the analysed range from
// the oscilloscope's selection, the worker run with and without its progress dialog, and the
// window's keys beside the main window's shortcuts of the same keys.

#include "gui/analysis/analysis_range.h"
#include "gui/analysis/analysis_worker.h"
#include "gui/analysis/cylinder_bar_chart.h"
#include "gui/analysis/window_keys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace harvik::test {
namespace {

TEST(CylinderBarChart, HighlightsTheLowestBarOnlyWhenOneIsLower) {
    struct Case {
        std::vector<gui::CylinderBar> bars;
        std::optional<std::size_t> lowest;
    };
    // Empty bars and all-equal bars have no lowest. A single lower value is reported by its
    // position in the list, not by its cylinder number: position 1 holds cylinder 3.
    const std::vector<Case> cases{
        {{}, std::nullopt},
        {{{1, 2.0}, {3, 2.0}, {4, 2.0}}, std::nullopt},
        {{{1, 1.5}, {3, -0.4}, {4, 1.5}, {2, 1.5}}, 1},
        {{{1, -3.0}, {2, -1.0}}, 0},
    };
    gui::CylinderBarChart chart(QStringLiteral("Ускорение на холостых"));
    chart.resize(300, 200);
    for (const Case& c : cases) {
        chart.setBars(c.bars);
        EXPECT_EQ(chart.lowest(), c.lowest);
        // Painting copes with every case, negative values included.
        QImage image(chart.size(), QImage::Format_RGB32);
        // Rendering to an image exercises the painting for each case.
        chart.render(&image);
    }
    chart.setDecimals(2);
    // valueText takes a bar's position: bar 1 of the last case holds -1.0, shown with two
    // decimals.
    EXPECT_EQ(chart.valueText(1), QStringLiteral("-1.00"));
}

TEST(AnalysedRange, SelectionInSamplesOrTheWholeRecordingWhenAllowed) {
    gui::SourceFacts facts;
    facts.fs = 1000;
    facts.samples = 5000;
    facts.firstTime = -1; // sample 0 lies one second before the trigger
    int asked = 0;
    const auto answer = [&asked](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    // With false and no selection, the whole recording comes back without a question.
    const auto whole = gui::chooseRange(facts, false, answer(false));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->count, 5000u);
    // With true and no selection, the callback is asked, and its answer decides between no range
    // and the whole recording.
    EXPECT_FALSE(gui::chooseRange(facts, true, answer(false)));
    EXPECT_EQ(gui::chooseRange(facts, true, answer(true))->count, 5000u);
    // Only the two calls with true asked the question.
    EXPECT_EQ(asked, 2);
    facts.selection = std::pair{1.5, 0.25}; // dragged leftwards, in chart seconds
    const auto selected = gui::chooseRange(facts, true, answer(false));
    ASSERT_TRUE(selected);
    // Sample = (time - firstTime) x fs, so 0.25 s gives sample 1250 and 1.5 s gives 2500. The ends
    // are sorted first, so the range holds 1250 samples.
    EXPECT_EQ(selected->first, 1250u);
    EXPECT_EQ(selected->count, 1250u);
    // 1250 samples at 1000 Hz last 1.25 s, enough for 0.15 s; 149 samples last 0.149 s, which is
    // too short.
    EXPECT_TRUE(gui::holdsSeconds(*selected, facts.fs, 0.15));
    EXPECT_FALSE(gui::holdsSeconds({0, 149, false}, facts.fs, 0.15));
}

TEST(AnalysisWork, RunsOnAWorkerAndReportsItsEnd) {
    for (bool dialog : {false, true}) {
        std::thread::id worker;
        bool reported = false;
        // The run uses no parent widget, once without and once with the progress dialog.
        const bool finished = gui::runAnalysisWork(
            nullptr, dialog, {QStringLiteral("Идет анализ…"), QStringLiteral("Остановить")},
            [&](std::stop_token stop, analysis::WorkProgress::Report report) {
                worker = std::this_thread::get_id();
                analysis::WorkProgress progress(10, stop, std::move(report));
                // Advancing to the full count of 10 returns true; the result is read after
                // runAnalysisWork has returned.
                reported = progress.advance(10);
            });
        EXPECT_TRUE(finished);
        EXPECT_TRUE(reported);
        // The work must have run on a thread other than the caller's.
        EXPECT_TRUE(worker != std::this_thread::get_id());
    }
}

TEST(WindowKeys, TheWindowsKeysWinOverTheMainWindowsAndLeaveTextToTextBoxes) {
    QWidget main;
    int mainF9 = 0;
    // The main window's own F9 shortcut, limited to that window, competes with the analysis
    // window's key.
    auto* mainShortcut = new QShortcut(QKeySequence(Qt::Key_F9), &main);
    mainShortcut->setContext(Qt::WindowShortcut);
    QObject::connect(mainShortcut, &QShortcut::activated, [&] { ++mainF9; });
    auto* window = new QWidget(&main);
    auto* layout = new QVBoxLayout(window);
    auto* button = new QPushButton(QStringLiteral("Анализ"), window);
    auto* edit = new QLineEdit(window);
    layout->addWidget(button);
    layout->addWidget(edit);
    auto* outside = new QPushButton(&main);
    outside->move(0, 200);
    int analyse = 0, values = 0;
    gui::WindowKeys keys(window);
    keys.add(QKeySequence(Qt::Key_F9), [&] { ++analyse; });
    keys.add(QKeySequence(Qt::Key_V), [&] { ++values; });
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    // F9 reaches the window's handler both from the button and from the line edit, and the main
    // shortcut does not fire.
    QTest::keyClick(button, Qt::Key_F9);
    QTest::keyClick(edit, Qt::Key_F9);
    EXPECT_EQ(analyse, 2);
    QTest::keyClick(button, Qt::Key_V);
    // In the edit a plain V is typed as text instead of triggering the key, so only the button's
    // press counts and the edit reads "v".
    QTest::keyClick(edit, Qt::Key_V, Qt::NoModifier);
    EXPECT_EQ(values, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("v"));
    // Outside the window the main window's shortcut keeps the key.
    QTest::keyClick(outside, Qt::Key_F9);
    EXPECT_EQ(analyse, 2);
    EXPECT_EQ(mainF9, 1);
}

} // namespace
} // namespace harvik::test
