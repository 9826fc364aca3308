// An opened recording shown by the oscilloscope window with the set-up it was saved with: the
// channel tabs, the sweep group, the mode buttons and the chart show the recording's captions,
// sensors, inversion, rate, trigger and mode; channels it does not hold and, without the
// acquisition settings in the read modes, the sweep group keep the window's own. A run started
// afterwards leaves the recording's meaning of the on/off buttons and titles the data untitled.

#include "simulated_scope.h"

#include "../../recordings/hk_test_files.h"
#include "app/notifications.h"
#include "gui/chart/axis_control_tool.h"
#include "gui/chart/chart_widget.h"
#include "gui/chart/knob_widget.h"
#include "gui/scope/channel_axis_bar.h"
#include "gui/scope/channel_panel.h"
#include "gui/scope/control_group.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/scope/sweep_panel.h"
#include "gui/sensors/sensor_selector.h"
#include "recordings/hk_recording.h"
#include "sensors/catalogue_set.h"
#include "support/temp_app_paths.h"
#include "util/ini_file.h"

#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::gui {
namespace {

class OpenedRecordingTest : public ::testing::Test {
protected:
    OpenedRecordingTest() {
        OscilloscopeContext context = simulated.context(record, catalogues, bus, ini, temp.paths);
        context.resetTitle = [this] {
            ++titleResets;
        };
        context.readModes = [this] {
            return readModes;
        };
        window = std::make_unique<OscilloscopeWindow>(std::move(context));
        window->resize(1000, 700);
        channelPanel = window->findChild<ChannelPanel*>();
        sweepPanel = window->findChild<SweepPanel*>();
        EXPECT_TRUE(channelPanel && sweepPanel);
    }

    // The window's own set-up, unlike the recording's in every point the test looks at.
    void setUpWindow() {
        scope::ChannelSetup& channels = window->channels();
        for (int c = 0; c < kAnalogueChannels; ++c)
            channels.analogue[static_cast<std::size_t>(c)].caption = "Окно " + std::to_string(c);
        channels.analogue[5].inverse = true;
        window->sweep().rate = 20000;
        window->sweep().trigger = {};
        window->refreshControls();
        channelPanel->refresh();
        sweepPanel->refresh();
    }

    // Opens the oscilloscope test recording (channels 2, 4 and 6 with "Channel n" captions,
    // sensor S1 on channels 2 and 6, 100 kHz, trigger on channel 4) as the file commands do,
    // with channel 2 inverted.
    // `edit` changes the recording before it is applied.
    void openRecording(const std::function<void(LoadedRecording&)>& edit = {}) {
        auto loaded = readRecording(
            std::make_unique<MemoryByteSource>(harvik::testing::oscilloscopeFile()), "opened.hk");
        ASSERT_TRUE(loaded) << loaded.error();
        loaded->channels.channelOn = {false, true, false, true, false, true, false, false, false};
        loaded->channels.channels[0].inverted = true;
        if (edit)
            edit(*loaded);
        ApplyOptions options;
        options.modes = app::readModesOf(readModes);
        options.sensorCatalogue = &catalogues.sensors.catalogue;
        ASSERT_TRUE(applyTo(record, std::move(*loaded), options));
        bus.broadcast(app::Notification::DataReplaced);
        bus.broadcast(app::Notification::RecordingOpened);
    }

    QStringList axisCaptions() const {
        QStringList captions;
        for (const auto& axis : window->chartWidget().scene().axes())
            if (axis.Visible)
                captions << axis.Caption;
        return captions;
    }

    std::vector<chart::AxisControlTool*> axisTools() const {
        std::vector<chart::AxisControlTool*> tools;
        for (harvik::chart::ChartToolBase* t : window->chartWidget().scene().tools().tools())
            if (auto* axis = dynamic_cast<chart::AxisControlTool*>(t))
                tools.push_back(axis);
        return tools;
    }

    test::TempAppPaths temp;
    SignalRecord record;
    sensors::CatalogueSet catalogues;
    app::NotificationBus bus;
    IniFile ini;
    test::SimulatedScope simulated{record, temp.paths};
    app::ReadModeSet readModes = app::ReadModeSet::defaults();
    int titleResets = 0;
    std::unique_ptr<OscilloscopeWindow> window;
    ChannelPanel* channelPanel = nullptr;
    SweepPanel* sweepPanel = nullptr;
};

TEST_F(OpenedRecordingTest, TheWindowShowsTheRecordingWithItsOwnSetUp) {
    setUpWindow();
    window->controlGroup().modeButton(RecordingKind::Recorder)->click();
    ASSERT_EQ(window->runControl().mode(), RecordingKind::Recorder);
    openRecording();

    // Channel tabs: the recorded channels' captions, sensor, inversion and on/off states.
    const scope::ChannelSetup& channels = window->channels();
    EXPECT_EQ(channels.analogue[1].caption, "Channel 2");
    EXPECT_TRUE(channelPanel->tabs()->tabToolTip(1).contains("Channel 2"));
    EXPECT_EQ(channelPanel->sensorSelector(1)->selection(), "S1");
    EXPECT_EQ(channelPanel->sensorSelector(3)->selection(), "");
    EXPECT_TRUE(channels.analogue[1].inverse);
    EXPECT_FALSE(channels.analogue[3].inverse);
    EXPECT_EQ(channels.analogue[3].range, 8);
    EXPECT_TRUE(channelPanel->switchButton(1)->isChecked());
    EXPECT_FALSE(channelPanel->switchButton(0)->isChecked());
    // A channel the recording does not hold keeps the window's settings.
    EXPECT_EQ(channels.analogue[0].caption, "Окно 0");
    EXPECT_FALSE(channels.analogue[5].inverse); // the recording's, not the window's

    // Sweep group and mode buttons: the recording's rate, length, trigger and mode.
    EXPECT_EQ(window->runControl().mode(), RecordingKind::Oscilloscope);
    EXPECT_TRUE(window->controlGroup().modeButton(RecordingKind::Oscilloscope)->isChecked());
    EXPECT_DOUBLE_EQ(sweepPanel->rateKnob()->seriesValue(), 100000);
    EXPECT_EQ(window->sweep().recordOsc, 1000u);
    EXPECT_TRUE(window->sweep().trigger.on);
    EXPECT_EQ(window->sweep().trigger.channel, 3);
    EXPECT_FALSE(window->sweep().trigger.rising);
    EXPECT_DOUBLE_EQ(window->sweep().trigger.differentialLevel, 0.75);

    // The chart draws the sweep in the recording's captions; the on/off buttons now show and
    // hide graphs.
    EXPECT_EQ(axisCaptions(), (QStringList{"Channel 2", "Channel 4", "Channel 6"}));
    EXPECT_TRUE(
        channelPanel->switchButton(3)->toolTip().startsWith("Показать / скрыть график канала"));
    channelPanel->toggleChannel(3);
    EXPECT_EQ(axisCaptions(), (QStringList{"Channel 2", "Channel 6"}));
    channelPanel->toggleChannel(3);
    EXPECT_EQ(axisCaptions(), (QStringList{"Channel 2", "Channel 4", "Channel 6"}));
    EXPECT_FALSE(window->grab().isNull());
}

// Each recorded channel's axis comes back on its axis control: band, scale and line width as
// saved; a channel saved without an axis is stacked; a change made on an axis control is the
// channel's, so the next save carries it.
TEST_F(OpenedRecordingTest, EachChannelsAxisComesBackOnItsAxisControl) {
    openRecording([](LoadedRecording& r) {
        for (ChannelSettings& ch : r.channels.channels)
            if (ch.channel == 3) {
                ch.StartPosition = 10;
                ch.EndPosition = 40;
                ch.Shift = 0.5;
                ch.Scale = 0.5;
                ch.SeriesWidth = 2;
                ch.VisibleGrid = true;
            }
    });
    const auto tools = axisTools();
    ASSERT_EQ(tools.size(), 3u);
    const harvik::chart::AxisControl& ch4 = tools[1]->model();
    EXPECT_EQ(ch4.band(), (harvik::chart::AxisBand{10, 40}));
    EXPECT_EQ(ch4.props().SeriesWidth, 2);
    const chart::ValueAxis& axis = window->chartWidget().scene().axes()[1];
    EXPECT_DOUBLE_EQ(axis.StartPercent, 10);
    EXPECT_DOUBLE_EQ(axis.Maximum - axis.Minimum, 8); // range 8 shows -8 ... 8 at full scale
    EXPECT_EQ(window->chartWidget().scene().series()[1].Width, 2);
    EXPECT_DOUBLE_EQ(tools[0]->model().band().Start, 0); // saved without an axis: stacked
    EXPECT_NEAR(tools[2]->model().band().End, 100, 1e-9);

    // The signal box's menu changes what the channel's box shows, for the next save too.
    using harvik::chart::SignalOption;
    const bool frequencyShown = tools[1]->signalBox().Signal.Options.has(SignalOption::soFreq);
    QMenu* menu = tools[1]->signalBox().buildMenu(window.get());
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("&Частота сигнала"))
            a->trigger();
    delete menu;
    EXPECT_NE(tools[1]->signalBox().Signal.Options.has(SignalOption::soFreq), frequencyShown);
    EXPECT_EQ(window->channels().axes[3].signalOptions, tools[1]->signalBox().Signal.Options);
    // So do its own switches (gluing to the axis), kept with its place and size; the recording
    // gave the box its switches.
    const bool glued = tools[1]->signalBox().box().SnapToPoint;
    menu = tools[1]->signalBox().buildMenu(window.get());
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("При&клеивать блок"))
            a->menu()->actions().back()->trigger();
    delete menu;
    const auto& kept = window->channels().axes[3].signalBox;
    ASSERT_TRUE(kept.has_value());
    EXPECT_NE(kept->SnapToPoint, glued);
    EXPECT_EQ(kept->Width, tools[1]->signalBox().box().Width);

    tools[1]->model().setShift(0.7);
    tools[1]->model().moveBandTo(50);
    EXPECT_DOUBLE_EQ(window->channels().axes[3].props.Shift, 0.7);
    EXPECT_DOUBLE_EQ(window->channels().axes[3].props.StartPosition, 50);
    EXPECT_TRUE(window->channels().axes[3].placed);

    // "Original layout" (Ctrl+Alt+3) puts every axis back as the recording gave it.
    tools[2]->model().moveBandTo(0);
    harvik::chart::Arrange(tools[1]->model(), 2, {});
    EXPECT_EQ(tools[1]->model().band(), (harvik::chart::AxisBand{10, 40}));
    EXPECT_NEAR(tools[2]->model().band().End, 100, 1e-9);
}

// The channel panel's buttons act on the active channel's axis as the axis keys do; they are
// disabled while the active channel has no axis on the chart.
TEST_F(OpenedRecordingTest, TheChannelPanelActsOnTheActiveChannelsAxis) {
    openRecording();
    window->setChannelBarShown(true);
    auto* bar = window->findChild<ChannelAxisBar*>();
    ASSERT_TRUE(bar != nullptr && bar->isVisibleTo(window.get()));
    const auto button = [bar](const char* text) {
        for (QAction* a : bar->actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        return static_cast<QAction*>(nullptr);
    };
    channelPanel->tabs()->setCurrentIndex(0); // channel 1 is not in the recording
    EXPECT_FALSE(button("+")->isEnabled());
    channelPanel->tabs()->setCurrentIndex(3);
    ASSERT_TRUE(button("+")->isEnabled());
    EXPECT_TRUE(button("+")->toolTip().endsWith("(Alt+=)"));
    EXPECT_EQ(button("#")->toolTip(), QStringLiteral("Показать / скрыть сетку (Alt+G)"));

    const scope::ChannelAxis& axis = window->channels().axes[3];
    button("+")->trigger();
    EXPECT_NEAR(axis.props.Scale, 1 / 1.5, 1e-12);
    button("1:1")->trigger();
    EXPECT_EQ(axis.props.Scale, 1);
    const double start = axis.props.StartPosition;
    button("▼")->trigger();
    EXPECT_DOUBLE_EQ(axis.props.StartPosition, start + 2.5);
    button("◨")->trigger();
    EXPECT_EQ(axis.props.Layout, harvik::chart::AxisLayout::alRight);
    EXPECT_TRUE(window->chartWidget().scene().axes()[1].RightSide);

    // Fit: the trace in view fills nine tenths of the axis (within the scale's limits).
    EXPECT_TRUE(button("⤢")->toolTip().endsWith("для всех осей) (Shift+Alt+F)"));
    const auto shown = axisTools()[1]->visibleValues();
    ASSERT_TRUE(shown && shown->Minimum < shown->Maximum);
    button("⤢")->trigger();
    const chart::ValueAxis& drawn = window->chartWidget().scene().axes()[1];
    EXPECT_NEAR((drawn.Minimum + drawn.Maximum) / 2, (shown->Minimum + shown->Maximum) / 2, 1e-9);
    const double filled = shown->span() / (drawn.Maximum - drawn.Minimum);
    const double scale = axis.props.Scale;
    EXPECT_TRUE(scale == 1 || scale == 0.1 || std::fabs(filled - 0.9) < 1e-9) << filled;
}

// Without the acquisition settings in the read modes the sweep group and the mode stay the
// window's; the channels still come from the recording.
TEST_F(OpenedRecordingTest, WithoutTheAcquisitionSettingsTheWindowKeepsItsSweep) {
    readModes.set(app::ReadMode::ReadPrm, false);
    setUpWindow();
    window->controlGroup().modeButton(RecordingKind::Frames)->click();
    openRecording();
    EXPECT_EQ(window->runControl().mode(), RecordingKind::Frames);
    EXPECT_DOUBLE_EQ(sweepPanel->rateKnob()->seriesValue(), 20000);
    EXPECT_FALSE(window->sweep().trigger.on);
    EXPECT_EQ(window->channels().analogue[1].caption, "Channel 2");
}

// A run replaces the shown recording: the buttons switch channels again and the data are
// untitled; a record cleared behind the window (a failed replacement) empties the chart.
TEST_F(OpenedRecordingTest, ARunOrAClearedRecordEndsTheRecordingsDisplay) {
    readModes.set(app::ReadMode::ReadPrm, false); // the window's untriggered sweep
    openRecording();
    ASSERT_EQ(titleResets, 0);
    window->controlGroup().singleButton()->click();
    EXPECT_EQ(titleResets, 1);
    EXPECT_TRUE(channelPanel->switchButton(1)->toolTip().startsWith("Включить / выключить канал"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->runControl().singleDown(), 15000);

    openRecording();
    ASSERT_FALSE(axisCaptions().isEmpty());
    record.reset();
    bus.broadcast(app::Notification::DataReplaced);
    EXPECT_TRUE(axisCaptions().isEmpty());
    EXPECT_FALSE(window->runControl().chartHasData());
    EXPECT_EQ(titleResets, 2);
    EXPECT_TRUE(channelPanel->switchButton(1)->toolTip().startsWith("Включить / выключить канал"));
}

} // namespace
} // namespace harvik::gui
