// The cylinder efficacy window on simulated recordings: the weak cylinder's idle bar is the
// lowest, the lines are drawn, the refusals reach the message function, the settings persist.

// Before Qt: the simulator's headers use the word Qt defines as a macro.
#include "simulated_recording.h"

#include "analysis/messages.h"
#include "app/notifications.h"
#include "gui/analysis/cylinder_bar_chart.h"
#include "gui/analysis/cylinder_settings_panel.h"
#include "gui/analysis/efficacy_window.h"
#include "gui/analysis/plot_chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace harvik::test {
namespace {

namespace text = analysis::efficacy_text;
// Samples per second for every simulated recording: a 3-second fixture holds 120,000 samples per
// channel, a 1-second one 40,000.
constexpr double kFs = 40'000;

// The explicit size lets the view be converted without needing a terminating null.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Members are built in declaration order, so bus, ini and recording exist before the window is
// constructed from them; moving window above them would pass it unbuilt objects.
struct EfficacyFixture {
    explicit EfficacyFixture(const std::string& engine, double seconds = 3)
        : recording(engine, kFs, seconds), window(recording.source(), bus, ini) {
        // Routes the window's errors, warnings and questions into messages, where questions get
        // messages.answer (true unless a case sets it).
        window.setPrompts(messages.prompts());
    }
    app::NotificationBus bus;
    IniFile ini;
    SimulatedRecording recording;
    CollectedMessages messages;
    gui::EfficacyWindow window;
};

TEST(EfficacyWindow, TheSlowCylindersIdleBarIsTheLowest) {
    struct Case {
        const char* engine;
        int slow;
    };
    // Each case pairs a scenario with the cylinder whose idle bar must be lowest.
    for (const Case& c : {Case{"slow4", 3}, Case{"idle4,slow=2", 2}}) {
        EfficacyFixture f(c.engine);
        f.window.analyse();
        ASSERT_TRUE(f.messages.errors.isEmpty())
            << c.engine << ": " << f.messages.errors.join("|").toStdString();
        const gui::CylinderBarChart& idle = f.window.idleChart();
        ASSERT_EQ(idle.bars().size(), 4u) << c.engine;
        ASSERT_TRUE(idle.lowest());
        // lowest() is an index into bars, so the test compares that bar's cylinder number rather
        // than assuming bars are in cylinder order.
        EXPECT_EQ(idle.bars()[*idle.lowest()].cylinder, c.slow) << c.engine;
        EXPECT_FALSE(idle.valueText(0).isEmpty());
        // Steady idle: nothing under load, no run-down.
        EXPECT_TRUE(f.window.loadChart().bars().empty()) << c.engine;
        EXPECT_EQ(f.window.lineChart().lineCount(), 5u) << c.engine; // four cylinders, the speed
        EXPECT_EQ(f.window.ringLabel().text(), QStringLiteral("60-2"));
    }
}

TEST(EfficacyWindow, RefusalsReachTheMessageFunction) {
    struct Case {
        const char* what;
        std::function<void(EfficacyFixture&)> setUp;
        QString error; // empty: no error
        int questions;
    };
    // Most refusals are kFailed followed by the reason; the cycle-bounds and no-tooth messages are
    // expected alone.
    const std::vector<Case> cases{
        {"not a recorder recording", [](EfficacyFixture& f) { f.recording.facts.recorder = false; },
         qs(text::kFailed) + qs(text::kUnsupportedMode), 0},
        {"crank channel off",
         [](EfficacyFixture& f) { f.recording.facts.analogueOn[kCrankChannel] = false; },
         qs(text::kFailed) + qs(text::kChannelsOff), 0},
        {"invalid order",
         [](EfficacyFixture& f) { f.window.settingsPanel().order().setCurrentText("1-3-3"); },
         qs(text::kFailed) + qs(text::kBadOrder), 0},
        {"selection only without a selection, answered No",
         [](EfficacyFixture& f) {
             f.window.settingsPanel().selectionOnly().setChecked(true);
             // The one question is declined, so analysis stops with no error and no result.
             f.messages.answer = false;
         },
         QString(), 1},
        {"a selection too short",
         [](EfficacyFixture& f) {
             f.window.settingsPanel().selectionOnly().setChecked(true);
             // The selection spans only 0.1 between its ends, too little data to analyse.
             f.recording.facts.selection = std::pair{0.5, 0.6};
         },
         qs(text::kFailed) + qs(text::kNotEnoughData), 0},
        {"manual cycle outside the range",
         [](EfficacyFixture& f) {
             f.window.settingsPanel().manualCycle().setChecked(true);
             // The second marker, 7.0, lies beyond the 1-second recording each case uses.
             f.recording.facts.markers = {0.5, 7.0};
         },
         qs(text::kBadCycleBounds), 0},
        {"a flat crank signal",
         [](EfficacyFixture& f) {
             // Only the samples change; the facts still report the crank channel as on, so the
             // failure comes from finding no tooth.
             std::fill(f.recording.channels[kCrankChannel].begin(),
                       f.recording.channels[kCrankChannel].end(), 0.0);
         },
         qs(text::kNoTooth), 0},
    };
    for (const Case& c : cases) {
        // A fresh 1-second fixture for each case keeps one case's changes out of the next.
        EfficacyFixture f("idle4", 1);
        c.setUp(f);
        f.window.analyse();
        if (c.error.isEmpty())
            EXPECT_TRUE(f.messages.errors.isEmpty()) << c.what;
        else
            EXPECT_EQ(f.messages.errors, QStringList{c.error}) << c.what;
        EXPECT_EQ(f.messages.questions.size(), c.questions) << c.what;
        // Whatever the refusal, no result is kept and the idle chart has no bars.
        EXPECT_FALSE(f.window.result()) << c.what;
        EXPECT_TRUE(f.window.idleChart().bars().empty()) << c.what;
    }
}

TEST(EfficacyWindow, SettingsAreKeptInSectionCyf) {
    EfficacyFixture f("idle4", 0.2);
    gui::CylinderSettingsPanel& panel = f.window.settingsPanel();
    panel.order().setCurrentText("1-5-3-6-2-4");
    panel.advance().setValue(12);
    panel.syncCylinder().setValue(5);
    panel.channel().setCurrentIndex(2);
    panel.manualCycle().setChecked(true);
    f.window.automaticAdvance().setChecked(true);
    f.window.saveSettings(f.ini);
    // Only three keys are read back directly; the rest are checked through a second window built
    // from the same ini.
    EXPECT_EQ(f.ini.readString("Cyf", "cbCylinderOrder", ""), "1-5-3-6-2-4");
    EXPECT_EQ(f.ini.readInt("Cyf", "cbChCps", -1), 2);
    EXPECT_TRUE(f.ini.readBool("Cyf", "btMarkerCycle", false));

    // A separate bus keeps the second window apart from the first; reading f.ini in its
    // constructor restores every setting made above.
    app::NotificationBus bus;
    gui::EfficacyWindow again(f.recording.source(), bus, f.ini);
    EXPECT_EQ(again.settingsPanel().order().currentText(), QStringLiteral("1-5-3-6-2-4"));
    EXPECT_EQ(again.settingsPanel().advance().value(), 12);
    EXPECT_EQ(again.settingsPanel().syncCylinder().value(), 5);
    EXPECT_EQ(again.settingsPanel().channel().currentIndex(), 2);
    EXPECT_TRUE(again.settingsPanel().manualCycle().isChecked());
    EXPECT_TRUE(again.automaticAdvance().isChecked());
}

} // namespace
} // namespace harvik::test
