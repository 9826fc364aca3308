// The oscilloscope window end to end with the simulated tester in real time: each mode runs from
// the run button, stops, and the automatic save leaves a recording that reads back with the
// kind and channels of the run.

#include "simulated_scope.h"

#include "app/notifications.h"
#include "device/device_session.h"
#include "gui/chart/knob_widget.h"
#include "gui/scope/control_group.h"
#include "gui/scope/limited_field.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/scope/sweep_panel.h"
#include "gui/scope/trigger_marker.h"
#include "recordings/hk_recording.h"
#include "recordings/signal_record.h"
#include "scope/acq_records.h"
#include "sensors/catalogue_set.h"
#include "support/files.h"
#include "support/temp_app_paths.h"
#include "util/ini_file.h"

#include "gui/chart/chart_widget.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/selected_tool.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace harvik::gui {
namespace {

// The tests build their windows from these members, and the context callbacks that makeWindow sets
// capture `this`, so the members must outlive every window. Each test keeps its window in a local
// variable, and that local is destroyed before the fixture.
class OscilloscopeWindowTest : public ::testing::Test {
protected:
    // `debug` and `firstStartSetup` pass straight into the context; every other part of the
    // context comes from the simulated scope. The window loads its settings while it is being
    // constructed, so the first-start callback has to be in place before make_unique.
    std::unique_ptr<OscilloscopeWindow> makeWindow(
        bool debug = false,
        std::function<void(scope::ChannelSetup&, scope::SweepSettings&)> firstStartSetup = {}) {
        OscilloscopeContext context = simulated.context(record, catalogues, bus, ini, temp.paths);
        // This returns the fixture's member by reference. A change made to mainSettings after the
        // window exists is what the window reads when OptionsChanged is next broadcast, as
        // LookSettingsReachTheControls relies on.
        context.mainSettings = [this]() -> const app::MainSettings& {
            return mainSettings;
        };
        context.debug = debug;
        context.firstStartSetup = std::move(firstStartSetup);
        // The path is logged in `saved` before the write. A save that fails is still counted, and
        // the callback reports whether writeRecording succeeded.
        context.saveAs = [this](const std::filesystem::path& file) {
            saved.push_back(file);
            return static_cast<bool>(writeRecording(file, record, {}));
        };
        return std::make_unique<OscilloscopeWindow>(std::move(context));
    }

    // This uses the error_code overload, so a Data directory that does not exist yet gives an
    // empty list instead of throwing.
    std::vector<std::filesystem::path> dataFiles() const {
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::directory_iterator(temp.paths.dataDir / "Data", ignored))
            files.push_back(entry.path());
        return files;
    }

    test::TempAppPaths temp;
    SignalRecord record;
    sensors::CatalogueSet catalogues;
    app::NotificationBus bus;
    IniFile ini;
    app::MainSettings mainSettings;
    test::SimulatedScope simulated{record, temp.paths};
    std::vector<std::filesystem::path> saved;
};

// `mode` is the button pressed and `kind` is the recording kind expected when the file is read
// back. In every case below the two are the same.
struct ModeCase {
    RecordingKind mode;
    RecordingKind kind;
};

// A fresh window is made for each mode, and `saved` is cleared, so the single expected save
// belongs to this case alone.
TEST_F(OscilloscopeWindowTest, EachModeRunsStopsAndSavesAutomatically) {
    for (const ModeCase c : {ModeCase{RecordingKind::Oscilloscope, RecordingKind::Oscilloscope},
                             ModeCase{RecordingKind::Frames, RecordingKind::Frames},
                             ModeCase{RecordingKind::Recorder, RecordingKind::Recorder}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        saved.clear();
        auto window = makeWindow();
        ControlGroup& controls = window->controlGroup();
        controls.modeButton(c.mode)->click();
        ASSERT_EQ(window->runControl().mode(), c.mode);
        // Automatic save is switched on before the run, because the save under test happens when
        // the run is stopped.
        controls.autoSaveButton()->setChecked(true);

        controls.runButton()->click();
        ASSERT_TRUE(window->runControl().runDown());
        QTRY_VERIFY_WITH_TIMEOUT(window->runControl().chartHasData(), 15000);
        // Frames mode waits for at least two frames, so the read-back check on the frame count has
        // something to find.
        if (c.mode == RecordingKind::Frames)
            QTRY_VERIFY_WITH_TIMEOUT(record.frames().count() >= 2, 15000);

        controls.runButton()->click();
        // Stopping is asynchronous. The test waits for both the end of the run and the one save it
        // triggers, since the save may land after running() turns false.
        QTRY_VERIFY_WITH_TIMEOUT(!window->runControl().running() && saved.size() == 1, 15000);
        EXPECT_FALSE(window->runControl().runDown());

        // The save moved the recording to its new file; the chart still paints what it shows.
        window->resize(800, 600);
        EXPECT_FALSE(window->grab().isNull());

        // The read uses the path the window passed to saveAs, not a directory listing. That proves
        // the automatic save went through the context's callback.
        auto loaded = readRecording(saved.front());
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(loaded->kind, c.kind);
        // The recording carries its time range, rate and view.
        EXPECT_GT(loaded->values.SigMax, loaded->values.SigMin);
        EXPECT_GT(loaded->values.Frec, 0);
        EXPECT_GT(loaded->values.WinLen, 0);
        EXPECT_EQ(saved.front().parent_path(), temp.paths.dataDir / "Data");
        // A Recorder file carries a stream header. The other kinds carry a sweep whose Length must
        // match the window's recordOsc. ActiveCount 8 reflects the window's untouched channel
        // setup.
        if (c.kind == RecordingKind::Recorder) {
            EXPECT_GT(loaded->streamHeader.RecordedSamples, 0u);
            EXPECT_EQ(loaded->streamHeader.ActiveCount, 8);
        } else {
            ASSERT_TRUE(loaded->sweep);
            EXPECT_EQ(loaded->sweep->header.ActiveCount, 8);
            EXPECT_EQ(loaded->sweep->header.Length, window->sweep().recordOsc);
        }
        if (c.kind == RecordingKind::Frames) {
            EXPECT_GE(loaded->frames.count(), 2u);
        }
    }
}

// The single button takes one sweep and releases itself, and the record is left in the Sweep
// state. Automatic save stays off, as in a fresh window.
TEST_F(OscilloscopeWindowTest, SingleRunTakesOneSweepAndReturnsToIdle) {
    auto window = makeWindow();
    ControlGroup& controls = window->controlGroup();
    controls.singleButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->runControl().chartHasData(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->runControl().singleDown(), 15000);
    EXPECT_EQ(record.state(), DataSourceState::Sweep);
    ASSERT_TRUE(record.sweep());
    EXPECT_EQ(record.sweep()->header.Length, window->sweep().recordOsc);
    EXPECT_TRUE(saved.empty()); // automatic save is off
}

// Channel 1 through a sensor (0.5 V = -10 бар, 4.5 V = 10 бар): dragging the trigger marker on
// its axis sets the level in бар, the level field follows, and the code the device gets is the
// level's volts through the sensor and the calibration; a typed level moves the marker.
TEST_F(OscilloscopeWindowTest, TheTriggerMarkersDragSetsTheLevelCodeThroughTheSensor) {
    // The linear sensor maps 0.5 V to -10 and 4.5 V to 10, that is 5 бар per volt. So бар = 5·V −
    // 12.5 and V = (бар + 12.5) / 5; for example 2.5 бар is 3 V.
    sensors::Sensor sensor;
    sensor.id = "p";
    sensor.name = "Датчик давления";
    sensor.kind = sensors::ConversionKind::Linear;
    sensor.x1 = 0.5;
    sensor.y1 = -10;
    sensor.x2 = 4.5;
    sensor.y2 = 10;
    sensor.unit = "бар";
    catalogues.sensors.catalogue.categories.push_back({});
    catalogues.sensors.catalogue.categories[0].sensors.push_back(sensor);

    auto window = makeWindow();
    window->resize(1000, 700);
    window->show();
    scope::ChannelSetup& channels = window->channels();
    // Only channel 1 is left on, so the marker can only belong to axis 0. The test waits for a
    // single sweep so that axis has a mapping.
    for (int ch = 1; ch < kAnalogueChannels; ++ch)
        channels.analogue[ch].on = false;
    channels.analogue[0].sensorId = "p";
    channels.analogue[0].range = 10;
    window->channelSettingsChanged();
    window->controlGroup().singleButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->runControl().chartHasData(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->runControl().singleDown(), 15000);

    auto* panel = window->findChild<SweepPanel*>();
    ASSERT_NE(panel, nullptr);
    TriggerMarker* marker = nullptr;
    for (auto* tool : window->chartWidget().scene().tools().tools())
        if (auto* found = dynamic_cast<TriggerMarker*>(tool))
            marker = found;
    ASSERT_NE(marker, nullptr);
    window->chartWidget().repaint();
    // The marker is placed during painting, which is why each check follows a repaint.
    EXPECT_FALSE(marker->axis()) << "hidden while the trigger is off";

    // This turns the trigger on for channel 1 with an absolute level of 2.5, as the checks on the
    // marker below confirm.
    window->sweep().trigger = {true, 0, true, true, 2.5, 5};
    window->refreshControls();
    window->chartWidget().repaint();
    ASSERT_EQ(marker->axis(), std::optional<std::size_t>{0});
    EXPECT_DOUBLE_EQ(marker->value(), 2.5);
    EXPECT_EQ(marker->PenColor, window->chartWidget().scene().axes()[0].Color);
    EXPECT_TRUE(panel->absoluteLevelField()->isEnabled());

    const device::Calibration calibration = simulated.session->calibration();
    const auto deviceTrigger = [&] {
        return scope::deviceTrigger(
            {channels, window->sweep(), calibration, catalogues.sensors.catalogue});
    };
    // The code is captured before the drag so the test can show that the drag changed what the
    // device would receive.
    const std::uint16_t codeBefore = deviceTrigger().level1;

    // Drag the icon up to a quarter of the plot's height.
    const QPoint icon = marker->iconRect().center();
    const auto& scene = window->chartWidget().scene();
    const harvik::chart::AxisMapping axis = scene.valueMapping(0);
    // The target pixel lies three quarters of the way from the axis minimum to its maximum. With a
    // minimum at pixel 600 and a maximum at 100, it is 150 + 75 = 225, so the level rises above
    // 2.5.
    const int target =
        static_cast<int>(axis.pixelOf(axis.Minimum) * 0.25 + axis.pixelOf(axis.Maximum) * 0.75);
    QWidget* chart = &window->chartWidget();
    // Press, an intermediate move, a final move and the release at the target make up a real drag
    // rather than a jump.
    QTest::mousePress(chart, Qt::LeftButton, {}, icon);
    QTest::mouseMove(chart, QPoint(icon.x(), (icon.y() + target) / 2));
    QTest::mouseMove(chart, QPoint(icon.x(), target));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(icon.x(), target));

    const double level = window->sweep().trigger.absoluteLevel;
    EXPECT_DOUBLE_EQ(level, marker->value());
    // The tolerance is 1% of the axis span, to absorb rounding of the target to whole pixels.
    EXPECT_NEAR(level, axis.valueAt(target), std::abs(axis.Maximum - axis.Minimum) / 100);
    EXPECT_GT(level, 2.5);
    EXPECT_DOUBLE_EQ(panel->absoluteLevelField()->value(), level);
    // The level's volts through the sensor: (level + 12.5) / 5.
    const int range = channels.rangeCodes(calibration, catalogues.sensors.catalogue)[0];
    // The expected code is worked out independently: the level in бар is converted to volts
    // through the inverse of the sensor line, then to a code on channel 0's range. For example, a
    // level of 7.5 бар gives 4 V.
    const std::uint16_t code = device::VoltsToCode(calibration, range, 0, (level + 12.5) / 5,
                                                   device::ConverterPath::First, true);
    EXPECT_EQ(deviceTrigger().level1, code);
    EXPECT_NE(code, codeBefore);

    // A level typed into the field moves the marker.
    LimitedField* field = panel->absoluteLevelField();
    // keyClicks only reaches the field once it has focus in an active window. The field is cleared
    // first so that "-4" replaces the old text instead of adding to it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, QStringLiteral("-4"));
    window->chartWidget().repaint();
    EXPECT_DOUBLE_EQ(window->sweep().trigger.absoluteLevel, -4);
    EXPECT_DOUBLE_EQ(marker->value(), -4);
    // The marker's pixel must land within one pixel of where the axis maps -4.
    EXPECT_NEAR(marker->pixel(), scene.valueMapping(0).pixelOf(-4), 1);

    // The differential kind hides the marker.
    for (auto* button : panel->findChildren<QToolButton*>())
        if (button->text() == QStringLiteral("D"))
            button->click();
    // The "D" button switches the trigger to the differential kind. An absolute marker then has no
    // level to show, and the level field is disabled.
    EXPECT_FALSE(window->sweep().trigger.absolute);
    EXPECT_FALSE(marker->axis());
    EXPECT_FALSE(panel->absoluteLevelField()->isEnabled());
}

// During a Recorder run the other mode buttons are disabled. selectMode refuses the change as
// well, so the lock does not depend on the buttons alone. Both unlock once the run stops.
TEST_F(OscilloscopeWindowTest, ModeButtonsOfOtherModesAreLockedDuringARecorderRun) {
    auto window = makeWindow();
    ControlGroup& controls = window->controlGroup();
    controls.modeButton(RecordingKind::Recorder)->click();
    controls.runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->runControl().chartHasData(), 15000);
    EXPECT_FALSE(controls.modeButton(RecordingKind::Oscilloscope)->isEnabled());
    EXPECT_FALSE(controls.modeButton(RecordingKind::Frames)->isEnabled());
    EXPECT_FALSE(window->runControl().selectMode(RecordingKind::Oscilloscope));
    controls.runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window->runControl().running(), 15000);
    EXPECT_TRUE(controls.modeButton(RecordingKind::Oscilloscope)->isEnabled());
}

// Runs the mode until `enough` holds, then stops and waits for the stop to complete.
void runUntil(OscilloscopeWindow& window, RecordingKind mode, const std::function<bool()>& enough) {
    ControlGroup& controls = window.controlGroup();
    controls.modeButton(mode)->click();
    controls.runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(enough(), 15000);
    controls.runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.runControl().running(), 15000);
}

// Frame numbers on the bar and in the record are 1-based. After a run the last frame is shown, so
// Next is disabled, and after First, Prev is disabled.
TEST_F(OscilloscopeWindowTest, FramesArePagedThroughTheScrollBar) {
    auto window = makeWindow();
    runUntil(*window, RecordingKind::Frames, [&] { return record.frames().count() >= 3; });
    chart::ChartScrollControlBar& bar = window->scrollBar();
    const auto count = static_cast<int>(record.frames().count());
    EXPECT_EQ(bar.frameCount(), count);
    EXPECT_EQ(bar.frameNumber(), count) << "the last frame is shown after a run";
    ASSERT_TRUE(bar.firstButton()->isEnabled());
    EXPECT_FALSE(bar.nextButton()->isEnabled());

    bar.firstButton()->click();
    EXPECT_EQ(record.currentFrame(), 1u);
    EXPECT_FALSE(bar.prevButton()->isEnabled());
    bar.nextButton()->click();
    EXPECT_EQ(record.currentFrame(), 2u);
    EXPECT_EQ(bar.frameNumber(), 2);
}

// winStr and winLen are fractions of the signal, and winStr + winLen = 1 means the view follows
// the newest data. Waiting for winLen < 0.5 ensures that moving to the start really leaves the
// end.
TEST_F(OscilloscopeWindowTest, RecorderViewStaysWhereTheUserScrolledWhileItRecords) {
    auto window = makeWindow();
    ControlGroup& controls = window->controlGroup();
    controls.modeButton(RecordingKind::Recorder)->click();
    controls.runButton()->click();
    chart::ChartScrollControlBar& bar = window->scrollBar();
    // Long enough that the recorder window no longer covers the data.
    QTRY_VERIFY_WITH_TIMEOUT(bar.model().winLen() < 0.5, 15000);
    EXPECT_NEAR(bar.model().winStr() + bar.model().winLen(), 1, 1e-9) << "following the end";

    bar.model().moveToStart();
    const double shownFrom = bar.model().visibleMin();
    const double shownTo = bar.model().visibleMax();
    const double duration = bar.model().sigMax();
    // The view bounds must stay fixed while the signal grows by half. Moving to the end again
    // makes the view resume following.
    QTRY_VERIFY_WITH_TIMEOUT(bar.model().sigMax() > duration * 1.5, 15000);
    EXPECT_NEAR(bar.model().visibleMin(), shownFrom, 1e-6);
    EXPECT_NEAR(bar.model().visibleMax(), shownTo, 1e-6);

    bar.model().moveToEnd();
    const double end = bar.model().sigMax();
    QTRY_VERIFY_WITH_TIMEOUT(bar.model().sigMax() > end, 15000);
    EXPECT_NEAR(bar.model().winStr() + bar.model().winLen(), 1, 1e-9) << "following again";
    controls.runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window->runControl().running(), 15000);
}

// The inversion applies to samples already recorded, with no new run. Order[0] is the channel
// stored first, so its series is the one read back.
TEST_F(OscilloscopeWindowTest, ARecordedStreamTakesAChannelsNewInversion) {
    auto window = makeWindow();
    runUntil(*window, RecordingKind::Recorder, [&] { return window->runControl().chartHasData(); });
    const auto firstValues = [&] {
        harvik::chart::SampleSource* source = window->chartWidget().scene().source();
        // The buffer holds 64 samples for every series. Only the first 64 values, the first
        // series, are compared.
        std::vector<double> values(source->seriesCount() * 64);
        EXPECT_TRUE(source->read(0, 64, values));
        return std::vector<double>(values.begin(), values.begin() + 64);
    };
    const std::vector<double> before = firstValues();
    ASSERT_TRUE(std::ranges::any_of(before, [](double v) { return v != 0; }));
    const std::size_t channel = record.streamHeader().Order[0];
    window->channels().analogue[channel].inverse = true;
    window->channelSettingsChanged();
    const std::vector<double> after = firstValues();
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_DOUBLE_EQ(after[i], -before[i]) << i;
}

// A selection from a quarter to a half of the sweep's time span must come back as the fractions
// 0.25 and 0.5. Before anything is selected, selectionFractions is empty.
TEST_F(OscilloscopeWindowTest, SelectionGivesItsFractionsAndTheChartExportsItsParts) {
    auto window = makeWindow();
    window->resize(900, 600);
    window->controlGroup().singleButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window->runControl().singleDown() && record.sweep(), 15000);
    EXPECT_FALSE(window->selectionFractions());

    const chart::ChartScrollControlBar& bar = window->scrollBar();
    const double from = bar.model().sigMin();
    const double span = bar.model().sigMax() - from;
    window->selection().setSelection(true, from + span / 4, from + span / 2);
    const auto fractions = window->selectionFractions();
    ASSERT_TRUE(fractions);
    EXPECT_NEAR(fractions->first, 0.25, 1e-9);
    EXPECT_NEAR(fractions->second, 0.5, 1e-9);

    const auto dir = temp.paths.dataDir;
    EXPECT_TRUE(window->exportChart(2, Extent::Selection, dir / "part.png"));
    EXPECT_TRUE(window->exportChart(5, Extent::VisibleWindow, dir / "screen.txt"));
    EXPECT_TRUE(std::filesystem::file_size(dir / "part.png") > 0);
    // One row per sample of the whole sweep (every sample is visible), with the header.
    const std::string table = test::readFile(dir / "screen.txt");
    // The text export of the visible window writes one line per sample plus a header line. Length
    // + 1 newlines are expected because the whole sweep is in view.
    EXPECT_EQ(static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')),
              record.sweep()->header.Length + 1);
    EXPECT_FALSE(window->exportChart(9, Extent::Whole, dir / "x.bin"));

    // Bounds typed in the Edit menu's dialog select that part, kept within the sweep; an empty
    // range changes nothing.
    ASSERT_TRUE(window->chartHoldsData());
    // A lower bound before the sweep start is raised to the start. Equal bounds form an empty
    // range and leave the previous selection, with upper still at from + span / 10.
    window->selectBounds(from - span, from + span / 10);
    EXPECT_DOUBLE_EQ(window->selection().lower(), from);
    EXPECT_NEAR(window->selection().upper(), from + span / 10, 1e-12);
    window->selectBounds(from + span / 2, from + span / 2);
    EXPECT_NEAR(window->selection().upper(), from + span / 10, 1e-12);
}

// The first-start set-up applies only while the configuration holds no oscilloscope settings;
// settings the user has kept are never overwritten by it.
TEST_F(OscilloscopeWindowTest, FirstStartSetupAppliesOnlyWithoutSettings) {
    // Each pass starts from an empty configuration. Saving default SweepSettings is enough to
    // count as kept oscilloscope settings, so the callback must not run.
    for (const bool settingsKept : {false, true}) {
        SCOPED_TRACE(settingsKept);
        ini = IniFile{};
        if (settingsKept)
            scope::SweepSettings{}.save(ini);
        int calls = 0;
        auto window = makeWindow(false, [&](scope::ChannelSetup& channels, scope::SweepSettings&) {
            ++calls;
            channels.analogue[0].caption = "Датчик коленвала";
        });
        EXPECT_EQ(calls, settingsKept ? 0 : 1); // the window loads its settings when made
        EXPECT_EQ(window->channels().caption(0) == "Датчик коленвала", !settingsKept);
    }
}

// The main window's look settings reach the controls when the options change: the pressed mode
// button's colour and the knobs' focus frames.
TEST_F(OscilloscopeWindowTest, LookSettingsReachTheControls) {
    // "194, 230, 206" in the pressed mode button's style sheet marks the dark control background.
    // The focus frame must be on for every knob, and there has to be at least one knob.
    auto window = makeWindow();
    const auto looks = [&] {
        const QString sheet =
            window->controlGroup().modeButton(RecordingKind::Recorder)->styleSheet();
        const auto knobs = window->findChildren<chart::KnobWidget*>();
        EXPECT_FALSE(knobs.isEmpty());
        const bool focus = std::all_of(knobs.begin(), knobs.end(),
                                       [](const chart::KnobWidget* k) { return k->ShowFocusRect; });
        return std::pair{sheet.contains("194, 230, 206"), focus};
    };
    EXPECT_EQ(looks(), (std::pair{false, false}));
    // Changing the settings alone does nothing visible. Only the OptionsChanged broadcast makes
    // the window read mainSettings again.
    mainSettings.ctrlBtBgDark = mainSettings.showFocus = true;
    bus.broadcast(app::Notification::OptionsChanged);
    EXPECT_EQ(looks(), (std::pair{true, true}));
}

// The test-sequence button is found by its object name. It must exist only in a window made with
// debug on.
TEST_F(OscilloscopeWindowTest, TheTestSequenceIsOfferedOnlyInDebugMode) {
    for (const bool debug : {false, true}) {
        auto window = makeWindow(debug);
        EXPECT_EQ(window->findChild<QToolButton*>(QStringLiteral("debugTest")) != nullptr, debug);
    }
}

} // namespace
} // namespace harvik::gui
