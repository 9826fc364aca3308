#pragma once
// The oscilloscope window shown in its panel: the chart, and the control panel with the control
// group, the sweep and trigger groups and the channel tabs. It runs acquisitions through the
// run control (the state machine) and the acquisition engine, shows sweeps, frames and the
// recorder stream, and keeps the current recording in the signal record.

#include "app/main_settings.h"
#include "app/notifications.h"
#include "app/read_mode.h"
#include "decoding/overview_cache.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/scope/debug_runner.h"
#include "recordings/hk_recording.h"
#include "scope/channel_setup.h"
#include "scope/lfc_autosetup.h"
#include "scope/run_control.h"
#include "scope/stream_chart_source.h"
#include "scope/sweep_settings.h"
#include "scope/system_run_clock.h"
#include "util/app_paths.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QHBoxLayout;
class QScrollArea;

namespace harvik {
class IniFile;
namespace app {
class CarSelection;
}
class SignalRecord;
namespace sensors {
struct CatalogueSet;
}
namespace device {
class DeviceSession;
}
namespace ruler {
struct CarRecord;
}
namespace acquisition {
class FrameSwapFile;
}
} // namespace harvik

namespace harvik::gui {

namespace chart {
class ChartScrollControlBar;
class ChartWidget;
class SelectedToolEx;
} // namespace chart
class ChannelAxisBar;
class ChannelPanel;
class ControlGroup;
class RunTimerDriver;
class OverviewProgress;
class ScopeChart;
class ScopeEngine;
class ScopeAutotune;
class ScopeRuler;
class ScopeMarkers;
class SweepPanel;
class TriggerMarker;
struct ChartParts;
struct SweepSpan;

// What the window works with; every reference outlives it.
struct OscilloscopeContext {
    SignalRecord& record;
    sensors::CatalogueSet& catalogues;
    app::NotificationBus& bus;
    IniFile& configuration;
    AppPaths paths;
    std::function<device::DeviceSession*()> session = {};
    std::function<bool()> askBeforeDiscarding = {}; // the option to ask about saving
    std::function<bool()> save = {};                // the Save command
    std::function<bool(const std::filesystem::path&)> saveAs = {};
    std::function<void()> resetTitle = {};
    // What an opened recording brings along (the defaults when not given).
    std::function<app::ReadModeSet()> readModes = {};
    // The save dialog preset to a file type (filter 2-8) for the chart's export command.
    std::function<void(int filter, Extent extent)> exportChart = {};
    std::function<void()> saveSelection = {};    // the Save selection command
    std::function<void()> selectionChanged = {}; // a selection appeared or disappeared
    bool debug = false;                          // "-DEBUG": the test sequence is offered
    // Sets the channels and the sweep up when the configuration holds none yet (the first start).
    std::function<void(scope::ChannelSetup&, scope::SweepSettings&)> firstStartSetup = {};
    // What the recording shown carries besides its data (the ruler chunks); none when not given.
    std::function<const RecordingAttachments*()> attachments = {};
    // The main window's settings (read after they are loaded): focus frames and button colours.
    std::function<const app::MainSettings&()> mainSettings = {};
    // The car table and the current car (read on CarChanged); without it there is no car button.
    app::CarSelection* cars = nullptr;
};

class OscilloscopeWindow : public QWidget, private scope::RunHost, private DebugTarget {
    Q_OBJECT
public:
    explicit OscilloscopeWindow(OscilloscopeContext context, QWidget* parent = nullptr);
    ~OscilloscopeWindow() override;

    scope::RunControl& runControl() { return *control_; }
    ControlGroup& controlGroup() { return *controlGroup_; }
    const scope::ChannelSetup& channels() const { return channels_; }
    scope::ChannelSetup& channels() { return channels_; }
    scope::SweepSettings& sweep() { return sweep_; }
    // Shows the models again after a change made in code (tests, settings loaded).
    void refreshControls();

    chart::ChartWidget& chartWidget() { return *chartWidget_; }
    chart::ChartScrollControlBar& scrollBar() { return *bar_; }
    chart::SelectedToolEx& selection() { return *selection_; }
    // The times of the markers M1 and M2.
    std::pair<double, double> markerTimes() const;
    // The selection as fractions of the whole recording (its time range); nothing without one.
    std::optional<std::pair<double, double>> selectionFractions() const;
    // The Edit menu's commands on the chart: the copies of the selection, and its bounds typed
    // in a dialog (offered while the chart holds data).
    bool chartHoldsData() const { return control_->chartHasData(); }
    // The channel panel: the tool bar of the active channel's axis (View menu).
    void setChannelBarShown(bool shown);
    void copySelection(chart::ExportFormat format);
    void editSelectionBounds();
    // Selects [lower, upper] seconds, kept within what the chart holds.
    void selectBounds(double lower, double upper);
    // A channel's range, sensor or inversion changed: the panels and the data shown follow.
    void channelSettingsChanged();
    // Writes the chart over the extent as the save dialog's filter 2-8 names it.
    [[nodiscard]] Status exportChart(int filter, Extent extent, const std::filesystem::path& file);
    // The recording was saved in full: a stream's overview goes to the overview cache as the
    // entry of the new file (once it is built).
    void recordingSaved();
    // The engine-angle ruler; storeRuler puts it into the attachments of a recording being saved.
    ScopeRuler& ruler() { return *ruler_; }
    ScopeAutotune& autotune() { return *autotune_; }
    void storeRuler(RecordingAttachments& attachments) const;
    // The current car's engine data go to the ruler (notification CarChanged).
    void applyCar(const harvik::ruler::CarRecord& car);

private:
    // RunHost.
    OscAcqSettings oscSettings() override;
    StreamAcqSettings streamSettings() override;
    bool triggerOn() const override;
    bool pulseDetector() const override;
    std::uint32_t recorderWindow() const override;
    std::uint32_t recorderPreTrigger() const override;
    double recorderRate() const override;
    bool askBeforeDiscarding() const override;
    scope::SaveAnswer askSavePrevious() override;
    bool saveRecording() override;
    void saveRecordingAs(const std::filesystem::path& file) override;
    std::filesystem::path dataDir() const override;
    void beforeUserRun() override;
    void resetData() override;
    std::filesystem::path swapPath() const override;
    [[nodiscard]] Status createSwapFile() override;
    [[nodiscard]] Status appendFrame(const Sweep& sweep) override;
    void showSweep(const Sweep& sweep) override;
    void showFrame(std::size_t k) override;
    void showStream(std::uint64_t samples, const scope::FollowUpdate& follow) override;
    void streamFinished(const StreamAcqSettings& header) override;
    void showMessage(const scope::RunMessage& message) override;

    // DebugTarget.
    bool deviceAttached() const override;
    void loadTestSettings(const std::filesystem::path& relativeFile) override;
    void setAutoMarkSetup(bool on) override;
    void setAllRanges(double value) override;
    void setDifferentialInput(bool on) override;
    void setAmplifier(bool on) override;
    void startContinuousRun() override;
    void stopRun() override;

    void buildControls();
    void buildChart(QHBoxLayout* layout);
    device::DeviceSession* session() const;
    // Restarts a triggered run when the change concerns its trigger source.
    void restartAfter(scope::TriggerInput input);
    // The first-cylinder-mark set-up on the device; the panels show what it changed.
    void runMarkSetup(const scope::LfcOptions& options);
    void refreshPanels();
    void onNotification(app::Notification code);
    void afterCommand();
    void changeMode(RecordingKind mode);
    void onStreamData(std::uint64_t bytes, std::uint64_t samples);
    void showOpenedRecording();
    // The channel set-up of the opened recording, and its sweep and trigger when the read modes
    // let them through, become the window's; the on/off buttons show and hide graphs.
    void takeRecordingSettings();
    // The record was cleared behind the window (a failed replacement): nothing is shown.
    void showNoRecording();
    // The whole stream of the recording (or of the finished run) from its file; false when
    // there is none or it cannot be opened.
    bool showStoredStream();
    // The overview cache slot of the recording file shown; none without a cache.
    scope::OverviewCacheSlot cacheSlotOf(const std::filesystem::path& file,
                                         std::uint64_t dataOffset) const;
    void storeOverviewWhenBuilt();
    // The sweep's times become the chart's time range (oscilloscope axis).
    void showSweepRange(const SweepSpan& span);
    // The recorder's time range after `samples` samples, with the window placed as `follow` says.
    void showStreamRange(std::uint64_t samples, const scope::FollowUpdate& follow);
    // The frame buttons follow the frame store.
    void refreshFrameControls();
    // The view values of the record follow the bar's window.
    void viewChanged();
    // Values of a live run's data: what the header gives, the typed trigger levels, the view.
    void setRunValues(RecordingValues values);
    ChartParts chartParts() const;
    // The main window's look settings on the controls.
    void applyLooks();
    double liveRate() const;

    OscilloscopeContext context_;
    scope::ChannelSetup channels_;
    scope::SweepSettings sweep_;
    scope::SweepRules rules_;
    scope::SystemRunClock clock_;
    std::unique_ptr<ScopeEngine> engine_;
    std::unique_ptr<scope::RunControl> control_;
    std::unique_ptr<acquisition::FrameSwapFile> frameSwap_;
    chart::ChartWidget* chartWidget_ = nullptr;
    chart::ChartScrollControlBar* bar_ = nullptr;
    std::unique_ptr<chart::SelectedToolEx> selection_;
    std::unique_ptr<ScopeChart> chart_;
    std::unique_ptr<OverviewCache> overviewCache_;
    OverviewProgress* overviewProgress_ = nullptr;
    bool storeWhenBuilt_ = false; // a saved stream's overview waits for its build
    QScrollArea* controlPanel_ = nullptr;
    ControlGroup* controlGroup_ = nullptr;
    SweepPanel* sweepPanel_ = nullptr;
    std::unique_ptr<TriggerMarker> triggerMarker_;
    ScopeRuler* ruler_ = nullptr;
    std::unique_ptr<ScopeAutotune> autotune_;
    ChannelPanel* channelPanel_ = nullptr;
    ChannelAxisBar* channelAxisBar_ = nullptr;
    ScopeMarkers* markers_ = nullptr;
    RunTimerDriver* timers_ = nullptr;
    app::Subscription subscription_;
};

} // namespace harvik::gui
