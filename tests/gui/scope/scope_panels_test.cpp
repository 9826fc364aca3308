/*
 * Drives the scope's sweep and channel panels and its run timer driver through real Qt widgets and
 * key or mouse events. Each test builds the plain settings structs itself and hands them to the
 * panels by reference. It then reads the structs directly to see what the panels wrote back. The
 * panels are not linked to each other here, so where one must react to the other, the test
 * connects the signal itself. The timer test runs a RunControl over fakes that append each engine
 * and host call to a shared log, and then waits on that log.
 */
#include "../../scope/run_fakes.h"
#include "../../scope/scope_fixtures.h"
#include "gui/chart/knob_widget.h"
#include "gui/scope/channel_panel.h"
#include "gui/scope/limited_field.h"
#include "gui/scope/run_timer_driver.h"
#include "gui/scope/sweep_panel.h"
#include "gui/sensors/sensor_selector.h"
#include "scope/system_run_clock.h"

#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace harvik::gui {
namespace {

TEST(ScopePanels, RatesAboveTheLimitAreDisabledAndTheRateMovesDown) {
    scope::ChannelSetup channels;
    scope::SweepSettings sweep;
    scope::SweepRules rules;
    sensors::SensorCatalogue sensors;
    // Leaves channels 0 to 2 on, three in all; in recorder mode the test expects the panel to
    // bring sweep.rate down to 150000 while it is being built.
    for (int ch = 3; ch < 8; ++ch)
        channels.analogue[ch].on = false;
    sweep.mode = RecordingKind::Recorder;
    // The rate callback reads sweep.rate at call time, so the panel always sees the value it has
    // just written.
    SweepPanel panel(sweep, channels, rules, sensors, [&] { return sweep.rate; });
    EXPECT_EQ(sweep.rate, 150000);
    chart::KnobWidget* rate = panel.rateKnob();
    EXPECT_DOUBLE_EQ(rate->seriesValue(), 150000);
    // 150 kHz is the last enabled entry: the knob turns no further, and End stops there.
    QTest::keyClick(rate, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(rate->seriesValue(), 150000);
    // Home then End: End is expected to land on the last enabled rate, not on the highest rate the
    // knob lists.
    QTest::keyClick(rate, Qt::Key_Home);
    QTest::keyClick(rate, Qt::Key_End);
    EXPECT_DOUBLE_EQ(rate->seriesValue(), 150000);
}

TEST(ScopePanels, LengthTextOutsideItsLimitsTurnsTheFrameRed) {
    scope::ChannelSetup channels;
    scope::SweepSettings sweep;
    scope::SweepRules rules;
    sensors::SensorCatalogue sensors;
    SweepPanel panel(sweep, channels, rules, sensors, [&] { return sweep.rate; });
    LimitedField* length = panel.lengthField();
    // keyClicks appends to the field's text, so the field is cleared before each entry.
    length->clear();
    QTest::keyClicks(length, "99999");
    EXPECT_TRUE(length->frameRed());
    // The rejected text is not written, so recordOsc keeps the value it had from the defaults.
    EXPECT_EQ(sweep.recordOsc, 32768u); // eight channels on
    length->clear();
    QTest::keyClicks(length, "2000");
    EXPECT_FALSE(length->frameRed());
    EXPECT_EQ(sweep.recordOsc, 2000u);
    // The Up key steps the accepted value from 2000 to 2200 and writes it straight into the
    // settings.
    QTest::keyClick(length, Qt::Key_Up);
    EXPECT_EQ(sweep.recordOsc, 2200u);
}

TEST(ScopePanels, SwitchingOffTheTriggerSourceTurnsTheTriggerOff) {
    scope::ChannelSetup channels;
    scope::SweepSettings sweep;
    scope::SweepRules rules;
    sensors::SensorCatalogue sensors;
    // Starts with the trigger on channel index 2, which the button names as channel 3.
    sweep.trigger = {true, 2, true, true, 0, 5};
    SweepPanel sweepPanel(sweep, channels, rules, sensors, [&] { return sweep.rate; });
    sensors::ProbeCatalogue probes;
    ChannelPanel channelPanel(channels, sensors, probes);
    int triggerChanges = 0;
    QObject::connect(&sweepPanel, &SweepPanel::triggerChanged, [&] { ++triggerChanges; });
    // The sweep panel learns that its trigger source went off only through this forwarded refresh.
    QObject::connect(&channelPanel, &ChannelPanel::channelSwitched,
                     [&](int) { sweepPanel.refresh(); });
    EXPECT_EQ(sweepPanel.triggerButton()->text(), "Аналоговый канал 3");

    // Switching off index 2, the trigger's own source, makes the refreshed sweep panel turn the
    // trigger off and label the button as off.
    channelPanel.toggleChannel(2);
    EXPECT_FALSE(channels.analogue[2].on);
    EXPECT_EQ(sweepPanel.triggerButton()->text(), "Выключена");
    EXPECT_FALSE(sweep.trigger.on);

    // The menu offers the channels that are on, and the logic channel.
    sweepPanel.triggerButton()->menu()->aboutToShow();
    const auto actions = sweepPanel.triggerButton()->menu()->actions();
    // Seven channels are still on (eight less index 2), the logic channel comes last, and there
    // are two further entries.
    EXPECT_EQ(actions.size(), 2 + 7 + 1);
    actions.back()->trigger();
    EXPECT_EQ(sweep.trigger.channel, 8);
    EXPECT_TRUE(sweep.trigger.on);
    // Both the forced switch-off and the menu choice changed the trigger, yet the signal is
    // counted once in total.
    EXPECT_EQ(triggerChanges, 1);
}

TEST(ScopePanels, TheLastChannelStaysOnAndChannel8TakesItsModeClicks) {
    scope::ChannelSetup channels;
    sensors::SensorCatalogue sensors;
    sensors::ProbeCatalogue probes;
    channels.activeTab = 2;
    ChannelPanel panel(channels, sensors, probes);
    int switched = 0;
    QObject::connect(&panel, &ChannelPanel::channelSwitched, [&](int) { ++switched; });
    // With tab 2 active, every other channel goes off, and the whole change is reported by a
    // single channelSwitched.
    panel.onlyCurrentOn();
    EXPECT_EQ(switched, 1);
    // The only channel left on cannot be switched off: its button is disabled, and toggling it
    // changes nothing and emits nothing.
    EXPECT_FALSE(panel.switchButton(2)->isEnabled());
    panel.toggleChannel(2); // Alt+3 does nothing
    EXPECT_TRUE(channels.analogue[2].on);
    EXPECT_EQ(switched, 1);

    // During a frame or recorder run the buttons ignore clicks.
    panel.setSwitchesAcceptClicks(false);
    // Channel 0 is already off after onlyCurrentOn, so it staying off shows the toggle was refused
    // rather than applied.
    panel.toggleChannel(0);
    EXPECT_FALSE(channels.analogue[0].on);
    panel.setSwitchesAcceptClicks(true);

    // The same button takes both clicks: the right one sets amplifierX5 without touching
    // differentialInput, and the left one sets differentialInput; tab 7 is channel 8.
    QTest::mouseClick(panel.inputModeButton(), Qt::RightButton);
    EXPECT_TRUE(channels.amplifierX5);
    EXPECT_FALSE(channels.differentialInput);
    QTest::mouseClick(panel.inputModeButton(), Qt::LeftButton);
    EXPECT_TRUE(channels.differentialInput);
    EXPECT_EQ(panel.tabs()->tabText(7), "D↑");
}

// A right click on a channel's sensor selector takes the sensor away: the channel measures
// plain volts again, is no longer inverted for a falling sensor, and the chart follows.
TEST(ScopePanels, ARightClickOnTheSensorSelectorLeavesTheChannelWithoutSensor) {
    scope::ChannelSetup channels;
    const sensors::SensorCatalogue sensors =
        scope::testing::catalogueWith({scope::testing::linearSensor("FALL", 0, 100, 5, 0)});
    sensors::ProbeCatalogue probes;
    // Applying the falling sensor to channel 1 marks the channel inverse, which the assert
    // confirms before the right click undoes it.
    channels.applySensor(1, &sensors.categories[0].sensors[0], false);
    ASSERT_TRUE(channels.analogue[1].inverse);
    ChannelPanel panel(channels, sensors, probes);
    std::vector<int> changed;
    QObject::connect(&panel, &ChannelPanel::channelChanged, [&](int ch) { changed.push_back(ch); });

    QTest::mouseClick(panel.sensorSelector(1), Qt::RightButton);
    EXPECT_EQ(channels.analogue[1].sensorId, "");
    EXPECT_FALSE(channels.analogue[1].inverse);
    EXPECT_EQ(panel.sensorSelector(1)->selection(), "");
    // channelChanged fires exactly once, for channel 1, so the chart has one change to follow.
    EXPECT_EQ(changed, std::vector<int>{1});
}

// While a recording is shown the on/off buttons show and hide graphs, and say so.
TEST(ScopePanels, TheSwitchHintsFollowWhetherARecordingIsShown) {
    scope::ChannelSetup channels;
    sensors::SensorCatalogue sensors;
    sensors::ProbeCatalogue probes;
    ChannelPanel panel(channels, sensors, probes);
    // Button index 2 is channel 3, whose hint names Alt+3; only the start of each hint is
    // compared.
    EXPECT_TRUE(panel.switchButton(2)->toolTip().startsWith("Включить / выключить канал (Alt+3)"));
    panel.setRecordingShown(true);
    EXPECT_TRUE(panel.switchButton(2)->toolTip().startsWith("Показать / скрыть график канала"));
    panel.setRecordingShown(false);
    EXPECT_TRUE(panel.switchButton(2)->toolTip().startsWith("Включить / выключить канал"));
}

TEST(ScopePanels, TheTimerDriverServesTheRunTimers) {
    std::vector<std::string> log;
    // Engine and host write into the same log, so its last line is the latest call either of them
    // received.
    scope::testing::FakeEngine engine(log);
    SignalRecord record;
    scope::testing::FakeHost host(log, record);
    scope::SystemRunClock clock;
    app::NotificationBus bus;
    scope::RunControl control(engine, host, clock, bus, record);
    int fired = 0;
    // The callback counts each time the driver fires a due timer.
    RunTimerDriver driver(control, clock, [&] { ++fired; });
    control.clickRun();
    // rearm() follows every command, so the driver schedules from the control's state as that
    // command left it.
    driver.rearm();
    // qWaitFor runs the event loop until the fake engine's log ends in oscStart or 5000 ms pass;
    // the driver's timers only fire while the loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.empty() && log.back() == "oscStart"; }, 5000));
    EXPECT_GE(fired, 1);
    control.keyF11(); // a sweep is under way: the forced stop ends the run
    driver.rearm();
    // The run is over once the buttons accept clicks again and running() is false.
    EXPECT_TRUE(QTest::qWaitFor([&] { return control.buttonsAcceptClicks(); }, 5000));
    EXPECT_FALSE(control.running());
}

} // namespace
} // namespace harvik::gui
