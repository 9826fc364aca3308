// The cylinder comparison window on simulated recordings: the pressure channel cut at the marks
// on L into frames of sections shown in every view, the two parameters as bars and as history,
// the mark step's refusal and question, the settings kept in section Cmp.

// Before Qt: the simulator's headers use the word Qt defines as a macro.
#include "simulated_recording.h"

#include "analysis/comparison_messages.h"
#include "app/notifications.h"
#include "gui/analysis/comparison_window.h"
#include "gui/analysis/cylinder_bar_chart.h"
#include "gui/analysis/cylinder_settings_panel.h"
#include "gui/analysis/plot_chart.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace harvik::test {
namespace {

namespace text = analysis::cmptext;
// Sampling rate of the simulated recordings, in Hz.
constexpr double kFs = 20'000;

// The explicit length means the view need not end in a nul.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Members are built in declaration order, so bus, ini, recording and messages exist before the
// window is constructed from them and are destroyed after it.
struct ComparisonFixture {
    explicit ComparisonFixture(const std::string& engine, double seconds = 2)
        : recording(engine, kFs, seconds), window(recording.source(), bus, ini) {
        // Errors and questions go into messages, whose answer field decides each question.
        window.setPrompts(messages.prompts());
        // Every test starts from the Any type and the pressure channel unless it changes them.
        window.typeBox().setCurrentIndex(static_cast<int>(analysis::CmpSignal::Any));
        window.settingsPanel().channel().setCurrentIndex(kPressureChannel);
        window.resize(1000, 700);
    }
    app::NotificationBus bus;
    IniFile ini;
    SimulatedRecording recording;
    CollectedMessages messages;
    gui::ComparisonWindow window;
};

TEST(ComparisonWindow, AnySignalShowsFramesSectionsAndParameters) {
    ComparisonFixture f("idle4,pressure=4");
    f.window.analyse();
    ASSERT_TRUE(f.messages.errors.isEmpty()) << f.messages.errors.join("|").toStdString();
    ASSERT_TRUE(f.window.result());
    const analysis::CmpResult& r = *f.window.result();
    ASSERT_GE(r.frames.size(), 2u);
    // The frame scroll bar has one position per frame and starts at the last one.
    EXPECT_EQ(f.window.frameBar().maximum(), static_cast<int>(r.frames.size()) - 1);
    EXPECT_EQ(f.window.frameBar().value(), f.window.frameBar().maximum());
    for (gui::CmpView view : {gui::CmpView::Parade, gui::CmpView::Raster, gui::CmpView::Overlay}) {
        f.window.setView(view);
        // Each view draws one section line for each of the four cylinders.
        EXPECT_EQ(f.window.sectionChart().lineCount(), 4u) << static_cast<int>(view);
    }
    f.window.frameBar().setValue(0);
    EXPECT_EQ(f.window.sectionChart().lineCount(), 4u);
    // Each of the two parameters has one bar per cylinder and the result's caption as its title.
    for (std::size_t p = 0; p < 2; ++p) {
        const gui::CylinderBarChart& bars = f.window.parameterBars(p);
        EXPECT_EQ(bars.bars().size(), 4u);
        EXPECT_EQ(bars.title(), QString::fromStdString(r.captions[p]));
    }
    // The sensor reads cylinder 4: its section holds the highest maximum.
    const std::vector<gui::CylinderBar>& maxima = f.window.parameterBars(0).bars();
    // Picks the bar with the largest value, which here means the highest maximum.
    const auto highest = std::max_element(maxima.begin(), maxima.end(),
                                          [](auto& a, auto& b) { return a.value < b.value; });
    EXPECT_EQ(highest->cylinder, 4);
    f.window.setParametersAsBars(false);
    EXPECT_EQ(f.window.parameterHistory(0).lineCount(), 5u); // four cylinders and the speed
    EXPECT_FALSE(f.window.settingsPanel().orderLabel().styleSheet().contains("red"));
}

TEST(ComparisonWindow, MarkStepRefusesAsksAndGoesOnUnidentified) {
    {
        ComparisonFixture f("idle4", 1);
        // Sync turned off is reported as one error: the failure text followed by the channels
        // text.
        f.recording.facts.syncOn = false;
        f.window.analyse();
        EXPECT_EQ(f.messages.errors, QStringList{qs(text::kFailed) + qs(text::kChannelsOff)});
    }
    {
        ComparisonFixture f("idle4", 1);
        // A flat L channel has no marks; with type Any that is an error, and no result is kept.
        std::fill(f.recording.channels[kInputLChannel].begin(),
                  f.recording.channels[kInputLChannel].end(), 0.0);
        f.window.analyse();
        EXPECT_EQ(f.messages.errors, QStringList{qs(text::kNoMarks)});
        EXPECT_FALSE(f.window.result());
    }
    for (bool answer : {false, true}) {
        ComparisonFixture f("idle4", 1);
        // With IntakePressure the same missing marks become a question, the two texts joined by a
        // newline, and the answer decides whether to go on.
        f.window.typeBox().setCurrentIndex(static_cast<int>(analysis::CmpSignal::IntakePressure));
        std::fill(f.recording.channels[kInputLChannel].begin(),
                  f.recording.channels[kInputLChannel].end(), 0.0);
        f.messages.answer = answer;
        f.window.analyse();
        EXPECT_EQ(f.messages.questions,
                  QStringList{qs(text::kNoMarks) + "\n" + qs(text::kContinueUnidentified)});
        if (!answer) {
            EXPECT_FALSE(f.window.result());
            continue;
        }
        // Going on: either frames without identification (the caption turns red) or the
        // type's own message when the pressure signal has no intake features.
        if (f.window.result()) {
            EXPECT_FALSE(f.window.result()->identified);
            EXPECT_TRUE(f.window.settingsPanel().orderLabel().styleSheet().contains("red"));
        } else {
            EXPECT_EQ(f.messages.errors.size(), 1);
        }
    }
}

TEST(ComparisonWindow, SettingsAreKeptInSectionCmp) {
    // A 0.2 s recording is enough, since no analysis runs.
    ComparisonFixture f("idle4", 0.2);
    f.window.lengthBox().setText("90");
    f.window.setView(gui::CmpView::Overlay);
    f.window.setParametersAsBars(false);
    f.window.saveSettings(f.ini);
    // Any is stored as index 0, Overlay as ViewMode 2, and parameters shown as history rather than
    // bars as btLineChart true.
    EXPECT_EQ(f.ini.readInt("Cmp", "cbSigType", -1), 0);
    EXPECT_EQ(f.ini.readInt("Cmp", "cbChSig", -1), kPressureChannel);
    EXPECT_EQ(f.ini.readInt("Cmp", "ViewMode", -1), 2);
    EXPECT_TRUE(f.ini.readBool("Cmp", "btLineChart", false));

    app::NotificationBus bus;
    // A second window built from the same ini restores the type, the channel, the length and the
    // view.
    gui::ComparisonWindow again(f.recording.source(), bus, f.ini);
    EXPECT_EQ(again.typeBox().currentIndex(), 0);
    EXPECT_EQ(again.settingsPanel().channel().currentIndex(), kPressureChannel);
    EXPECT_EQ(again.lengthBox().text(), QStringLiteral("90"));
    EXPECT_EQ(again.view(), gui::CmpView::Overlay);
    // A stored empty length comes back as an empty box.
    f.ini.writeString("Cmp", "seSigLen", "");
    gui::ComparisonWindow empty(f.recording.source(), bus, f.ini);
    EXPECT_TRUE(empty.lengthBox().text().isEmpty());
}

} // namespace
} // namespace harvik::test
