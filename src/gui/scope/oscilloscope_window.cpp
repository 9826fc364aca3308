/*
 * Lays out the chart column (axis bar, chart, scroll bar) beside a fixed-width control panel, and
 * serves as the RunHost of a RunControl that drives a ScopeEngine. Engine events go through
 * handlers into the RunControl, which calls back here (showSweep, showStream, streamFinished) to
 * fill the SignalRecord and the chart. Bus notifications load and save channel and sweep settings
 * and react to opened or replaced recordings. The engine must exist before the RunControl, and the
 * RunControl before the controls that reference it. Teardown drops the subscription and then the
 * engine.
 */
#include "gui/scope/oscilloscope_window.h"

#include "app/car_selection.h"
#include "gui/chart/knob_widget.h"
#include "gui/scope/selection_bounds_dialog.h"

#include "acquisition/frame_swap.h"
#include "acquisition/run_saving.h"
#include "app/overview_cache_setup.h"
#include "decoding/growing_file_source.h"
#include "device/device_session.h"
#include "gui/cars/car_menu.h"
#include "gui/chart/chart_widget.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/selected_tool.h"
#include "gui/scope/channel_axis_bar.h"
#include "gui/scope/channel_panel.h"
#include "gui/scope/chart_commands.h"
#include "gui/scope/control_group.h"
#include "gui/scope/lfc_runner.h"
#include "gui/scope/overview_progress.h"
#include "gui/scope/run_timer_driver.h"
#include "gui/scope/scope_autotune.h"
#include "gui/scope/scope_chart.h"
#include "gui/scope/scope_engine.h"
#include "gui/scope/scope_markers.h"
#include "gui/scope/scope_ruler.h"
#include "gui/scope/sweep_panel.h"
#include "gui/scope/trigger_marker.h"
#include "recordings/signal_record.h"
#include "scope/acq_records.h"
#include "scope/channel_conversion.h"
#include "scope/record_channels.h"
#include "scope/record_sweep.h"
#include "sensors/catalogue_set.h"
#include "util/ini_file.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harvik::gui {
namespace {

// Fixed width in pixels of the scrolling control panel.
constexpr int kControlPanelWidth = 400;
// Frame navigation controls of the scroll bar, which are enabled or disabled as one set.
constexpr std::uint32_t kFrameControls = chart::bcFrameButtonFirst | chart::bcFrameButtonPrev |
                                         chart::bcFramePanelNumer | chart::bcFrameButtonNext |
                                         chart::bcFrameButtonEnd | chart::bcFrameButtonPlay;

// A handle of the chart's own on the recording's stream bytes: the record may close or replace
// its handle (a save moves it to the new file, an open resets it) while the chart still reads.
Result<std::unique_ptr<ByteSource>> chartHandle(SignalRecord& record,
                                                const std::filesystem::path& file) {
    // Any failure to get the record's source is passed on unchanged.
    auto source = record.dataSource();
    if (!source)
        return source.failure();
    if (auto* memory = dynamic_cast<MemoryByteSource*>(*source)) {
        // An older-format stream lives in memory only: the chart takes a copy.
        std::vector<std::uint8_t> bytes(memory->size());
        // The whole stream is read; a failed or short read fails the handle.
        if (Status read = readExactAt(*memory, 0, bytes); !read)
            return read.failure();
        return std::unique_ptr<ByteSource>(std::make_unique<MemoryByteSource>(std::move(bytes)));
    }
    // A file-backed stream gets a handle of its own, opened on `file`, independent of the record's
    // handle.
    auto opened = FileByteSource::open(file);
    if (!opened)
        return opened.failure();
    return std::unique_ptr<ByteSource>(std::move(*opened));
}

} // namespace

OscilloscopeWindow::OscilloscopeWindow(OscilloscopeContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    // After each engine event reaches the RunControl, afterCommand rearms the timers and refreshes
    // the controls.
    ScopeEngine::Handlers handlers;
    handlers.sweepCompleted = [this](const scope::SweepCompletion& completion) {
        control_->sweepCompleted(completion);
        afterCommand();
    };
    handlers.streamData = [this](std::uint64_t bytes, std::uint64_t samples) {
        onStreamData(bytes, samples);
    };
    handlers.streamEnded = [this](const scope::StreamEnd& end) {
        control_->streamEnded(end);
        afterCommand();
    };
    // The engine comes first, because the RunControl below is built on it.
    engine_ = std::make_unique<ScopeEngine>(context_.session, std::move(handlers));
    engine_->setRereadCalibration(context_.debug);
    // The window itself is the run host.
    scope::RunHost& host = *this;
    control_ =
        std::make_unique<scope::RunControl>(*engine_, host, clock_, context_.bus, context_.record);
    // Parented to the window, so Qt deletes the driver with it.
    timers_ = new RunTimerDriver(
        *control_, clock_, [this] { refreshControls(); }, this);
    // Built after control_, since ControlGroup, the shortcuts and refreshControls use it.
    buildControls();
    subscription_ = context_.bus.subscribe(
        app::rank::Oscilloscope, [this](app::Notification code) { onNotification(code); });
    // The window may be created after the settings were broadcast as loaded.
    onNotification(app::Notification::LoadSettings);
}

OscilloscopeWindow::~OscilloscopeWindow() {
    // Cleared first so that no notification reaches a window that is part-way through destruction.
    subscription_.reset();
    // The engine's threads end before the chart and the record they feed.
    engine_.reset();
}

void OscilloscopeWindow::buildChart(QHBoxLayout* layout) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    chartWidget_ = new chart::ChartWidget(this);
    // The chart draws channels_ with the sensor catalogue's conversions.
    chart_ = std::make_unique<ScopeChart>(*chartWidget_, channels_,
                                          context_.catalogues.sensors.catalogue);
    selection_ = std::make_unique<chart::SelectedToolEx>();
    // A single selection tool is attached to the scene and targeted by the scroll bar, so both
    // share one selection.
    chartWidget_->scene().attach(*selection_);
    bar_ = new chart::ChartScrollControlBar(this);
    bar_->model().AxisName = "Время";
    bar_->model().AxisDimension = "с";
    bar_->setChart(chartWidget_);
    bar_->setSelectionTarget(selection_.get());
    // The axis tool is looked up at each refresh, so it follows the active channel tab.
    channelAxisBar_ =
        new ChannelAxisBar([this] { return chart_->axisTool(channels_.activeTab); }, this);
    channelAxisBar_->hide(); // shown from the View menu
    column->addWidget(channelAxisBar_);
    column->addWidget(chartWidget_, 1);
    column->addWidget(bar_);
    layout->addLayout(column, 1);
    overviewProgress_ = new OverviewProgress(*chartWidget_, *chart_, this);
    // Each finished overview build gives storeOverviewWhenBuilt a chance to cache it.
    connect(overviewProgress_, &OverviewProgress::built, this,
            &OscilloscopeWindow::storeOverviewWhenBuilt);

    connect(bar_, &chart::ChartScrollControlBar::visibleRangeChanged, this,
            [this](double, double) { viewChanged(); });
    connect(bar_, &chart::ChartScrollControlBar::frameChanged, this, [this](int frame) {
        // Negative frame numbers are taken as frame 0.
        control_->selectFrame(static_cast<std::size_t>(std::max(frame, 0)));
        afterCommand();
    });
    connect(bar_, &chart::ChartScrollControlBar::exportRequested, this,
            [this](chart::ExportRange range, chart::ExportFormat format) {
                // Export is left to the context callback. The selection range maps to
                // Extent::Selection and any other range to the visible window.
                if (context_.exportChart)
                    context_.exportChart(exportFilterOf(format),
                                         range == chart::ExportRange::erSelect
                                             ? Extent::Selection
                                             : Extent::VisibleWindow);
            });
    connect(bar_, &chart::ChartScrollControlBar::saveSelectionRequested, this, [this] {
        if (context_.saveSelection)
            context_.saveSelection();
    });
    connect(bar_, &chart::ChartScrollControlBar::copyRequested, this,
            [this](chart::ExportRange range, chart::ExportFormat format) {
                copyChart(chartParts(), range, format);
            });
    selection_->OnChangeSelected = [this] {
        if (context_.selectionChanged)
            context_.selectionChanged();
    };
}

void OscilloscopeWindow::buildControls() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildChart(layout);

    controlPanel_ = new QScrollArea(this);
    controlPanel_->setWidgetResizable(true);
    controlPanel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controlPanel_->setFixedWidth(kControlPanelWidth);
    auto* panel = new QWidget(controlPanel_);
    auto* column = new QVBoxLayout(panel);
    controlGroup_ = new ControlGroup(*control_, panel);
    // The calibration is read at each call, and the default calibration is used while no session
    // exists.
    const auto deviceRate = [this] {
        device::DeviceSession* session = context_.session ? context_.session() : nullptr;
        const device::Calibration calibration =
            session ? session->calibration() : device::defaultCalibration();
        return scope::deviceRate(
            {channels_, sweep_, calibration, context_.catalogues.sensors.catalogue});
    };
    sweepPanel_ = new SweepPanel(sweep_, channels_, rules_, context_.catalogues.sensors.catalogue,
                                 deviceRate, panel);
    // Needs both the chart and sweepPanel_, so it is created after them.
    triggerMarker_ = std::make_unique<TriggerMarker>(*chartWidget_, *chart_, sweep_, *sweepPanel_);
    channelPanel_ = new ChannelPanel(channels_, context_.catalogues.sensors.catalogue,
                                     context_.catalogues.probes.catalogue, panel);
    column->addWidget(controlGroup_);
    // The car button and its shortcuts exist only when a car selection is given.
    if (context_.cars) {
        auto* cars = new CarButton(*context_.cars, panel);
        column->addWidget(cars);
        cars->installShortcuts(this);
    }
    auto* markers = new ScopeMarkers(*chartWidget_, *bar_, *selection_, context_.bus,
                                     context_.configuration, panel);
    // The chart and the ruler share the same two time markers.
    chart_->setTimeMarkers(&markers->marker1(), &markers->marker2());
    markers_ = markers;
    column->addWidget(markers);
    ruler_ =
        new ScopeRuler(*chartWidget_, *bar_, *chart_, context_.bus, context_.configuration, panel);
    ruler_->setTimeMarkers(&markers->marker1(), &markers->marker2());
    // Autotune asks the RunControl whether a run is in progress.
    autotune_ = std::make_unique<ScopeAutotune>(*ruler_, *chart_, this,
                                                [this] { return control_->running(); });
    // The ruler's menu is extended with the autotune entries each time it is built.
    ruler_->extendMenu = [this](QMenu& menu) {
        autotune_->addTo(menu);
    };
    column->addWidget(ruler_->button(), 0, Qt::AlignLeft);
    column->addWidget(sweepPanel_);
    column->addWidget(channelPanel_);
    column->addStretch(1);
    controlPanel_->setWidget(panel);
    layout->addWidget(controlPanel_);

    connect(controlGroup_, &ControlGroup::modeChanged, this, &OscilloscopeWindow::changeMode);
    connect(controlGroup_, &ControlGroup::commanded, this, &OscilloscopeWindow::afterCommand);
    connect(sweepPanel_, &SweepPanel::triggerChanged, this, [this] {
        control_->triggerChanged();
        afterCommand();
    });
    connect(channelPanel_, &ChannelPanel::channelSwitched, this, [this] {
        // The chart shows the new channel set before other views hear of the switch.
        chart_->showSwitchedGraphs();
        context_.bus.broadcast(app::Notification::ChannelSwitched);
        sweepPanel_->refresh();
    });
    connect(channelPanel_, &ChannelPanel::captionChanged, this, [this] {
        context_.bus.broadcast(app::Notification::ChannelCaptionChanged);
        sweepPanel_->refresh();
    });
    connect(channelPanel_, &ChannelPanel::channelChanged, this,
            &OscilloscopeWindow::channelSettingsChanged);
    // A changed logic level or input mode restarts the run only when restartsTriggeredRun says the
    // trigger depends on it.
    connect(channelPanel_, &ChannelPanel::logicLevelChanged, this,
            [this] { restartAfter(scope::TriggerInput::LogicLevel); });
    connect(channelPanel_, &ChannelPanel::inputModeChanged, this,
            [this] { restartAfter(scope::TriggerInput::Channel8Mode); });
    connect(channelPanel_, &ChannelPanel::autoSetupRequested, this, [this] { runMarkSetup({}); });
    // The channel panel acts on the active channel's axis.
    connect(channelPanel_->tabs(), &QTabWidget::currentChanged, channelAxisBar_,
            &ChannelAxisBar::refresh);
    // The debug runner goes above all other controls.
    if (context_.debug)
        column->insertWidget(0, new DebugRunner(*this, panel));
    channelPanel_->installShortcuts(this);

    // Function keys work wherever the focus is in the main window.
    const auto shortcut = [this](Qt::Key key, std::function<void()> action) {
        auto* s = new QShortcut(QKeySequence(key), this);
        s->setContext(Qt::WindowShortcut);
        // Each shortcut action is followed by afterCommand, just as the panel buttons are.
        connect(s, &QShortcut::activated, this, [this, action = std::move(action)] {
            action();
            afterCommand();
        });
    };
    // F5 to F7 click the mode button only when it is enabled and clicks are accepted, so keys
    // follow the mouse path.
    for (auto [key, mode] : {std::pair{Qt::Key_F5, RecordingKind::Oscilloscope},
                             std::pair{Qt::Key_F6, RecordingKind::Frames},
                             std::pair{Qt::Key_F7, RecordingKind::Recorder}})
        shortcut(key, [this, mode] {
            QToolButton* button = controlGroup_->modeButton(mode);
            if (button->isEnabled() && control_->buttonsAcceptClicks())
                button->click();
        });
    // F8 shows or hides the whole control panel.
    shortcut(Qt::Key_F8, [this] { controlPanel_->setVisible(!controlPanel_->isVisible()); });
    shortcut(Qt::Key_F9, [this] { control_->keyF9(); });
    shortcut(Qt::Key_F10, [this] { control_->keyF10(); });
    shortcut(Qt::Key_F11, [this] { control_->keyF11(); });
    // Sets the initial enabled state of the controls and the frame navigation.
    refreshControls();
}

device::DeviceSession* OscilloscopeWindow::session() const {
    // Null when no session callback was given or when it returns none.
    return context_.session ? context_.session() : nullptr;
}

void OscilloscopeWindow::restartAfter(scope::TriggerInput input) {
    device::DeviceSession* device = session();
    // Without a device, the capabilities of the default hardware revision decide.
    const device::DeviceCapabilities& capabilities =
        device ? device->capabilities() : device::capabilitiesFor(device::kDefaultHardwareRevision);
    if (scope::restartsTriggeredRun(input, sweep_.trigger, capabilities)) {
        control_->triggerChanged();
        afterCommand();
    }
}

void OscilloscopeWindow::runMarkSetup(const scope::LfcOptions& options) {
    // The panels refresh only when the setup's result was applied.
    if (runFirstCylinderMarkSetup(this, channels_, session(), context_.bus, options))
        refreshPanels();
}

void OscilloscopeWindow::refreshPanels() {
    channelPanel_->refresh();
    sweepPanel_->refresh();
    channelAxisBar_->refresh();
}

void OscilloscopeWindow::setChannelBarShown(bool shown) {
    channelAxisBar_->setVisible(shown);
    channelAxisBar_->refresh();
}

void OscilloscopeWindow::refreshControls() {
    refreshFrameControls();
    controlGroup_->refresh();
    sweepPanel_->setNoTriggerAlarm(control_->noTriggerAlarm());
    channelPanel_->setSwitchesAcceptClicks(control_->channelSwitchesAcceptClicks());
    channelAxisBar_->refresh();
}

void OscilloscopeWindow::afterCommand() {
    // The timers are rearmed for the new run state before the controls are refreshed from it.
    timers_->rearm();
    refreshControls();
}

void OscilloscopeWindow::changeMode(RecordingKind mode) {
    const DataSourceState state = context_.record.state();
    // The mode rules treat file recordings as shown, but not live data.
    const bool recordingShown =
        state == DataSourceState::FileFrames || state == DataSourceState::FileStream;
    rules_.changeMode(sweep_, channels_, mode, recordingShown);
    channelPanel_->refresh();
    sweepPanel_->refresh();
}

void OscilloscopeWindow::applyLooks() {
    // Without a main-settings callback the looks stay as they are.
    if (!context_.mainSettings)
        return;
    const app::MainSettings& settings = context_.mainSettings();
    controlGroup_->setDarkPressedModes(settings.ctrlBtBgDark);
    setChannelBarShown(settings.channelPanelShown);
    // Every knob in the window, including nested ones, takes the focus setting.
    for (chart::KnobWidget* knob : findChildren<chart::KnobWidget*>()) {
        knob->ShowFocusRect = settings.showFocus;
        knob->relayout();
    }
}

void OscilloscopeWindow::onNotification(app::Notification code) {
    switch (code) {
    case app::Notification::LoadSettings:
        // The overview cache exists only when a cache directory is configured.
        if (!context_.paths.cacheDir.empty())
            overviewCache_ = std::make_unique<OverviewCache>(
                app::userOverviewCache(context_.paths, context_.configuration));
        channels_.load(context_.configuration, false);
        sweep_.load(context_.configuration);
        // The first-start setup runs only while the configuration has no "Osc" section.
        if (context_.firstStartSetup && !context_.configuration.hasSection("Osc"))
            context_.firstStartSetup(channels_, sweep_);
        applyLooks();
        // The RunControl takes the mode stored in the loaded sweep settings.
        control_->selectMode(sweep_.mode);
        refreshPanels();
        refreshControls();
        break;
    case app::Notification::OptionsChanged:
        applyLooks();
        break;
    case app::Notification::ProgressStarted:
        // The whole window is disabled while a progress runs elsewhere.
        setEnabled(false);
        break;
    case app::Notification::ProgressEnded:
        setEnabled(true);
        break;
    case app::Notification::WriteSettings:
        channels_.save(context_.configuration, false);
        // The RunControl's current mode is copied into the sweep settings before saving, so a mode
        // chosen during runs is stored.
        sweep_.mode = control_->mode();
        sweep_.save(context_.configuration);
        break;
    case app::Notification::RecordingOpened:
        showOpenedRecording();
        // The ruler takes the recording's attachments only when the callback supplies some.
        if (const RecordingAttachments* attachments =
                context_.attachments ? context_.attachments() : nullptr)
            ruler_->applyRecording(*attachments);
        break;
    case app::Notification::DataReplaced:
        // The view is cleared only when no recording remains.
        if (context_.record.state() == DataSourceState::None)
            showNoRecording();
        break;
    case app::Notification::CarChanged:
        if (context_.cars != nullptr)
            applyCar(context_.cars->current());
        break;
    default:
        break;
    }
}

// ---- RunHost ----

OscAcqSettings OscilloscopeWindow::oscSettings() {
    device::DeviceSession* session = context_.session ? context_.session() : nullptr;
    // Without a session the default calibration is used, as in deviceRate.
    const device::Calibration calibration =
        session ? session->calibration() : device::defaultCalibration();
    return scope::oscAcqSettings(
        {channels_, sweep_, calibration, context_.catalogues.sensors.catalogue});
}

StreamAcqSettings OscilloscopeWindow::streamSettings() {
    device::DeviceSession* session = context_.session ? context_.session() : nullptr;
    const device::Calibration calibration =
        session ? session->calibration() : device::defaultCalibration();
    return scope::streamAcqSettings(
        {channels_, sweep_, calibration, context_.catalogues.sensors.catalogue});
}

bool OscilloscopeWindow::triggerOn() const {
    return sweep_.trigger.on;
}
bool OscilloscopeWindow::pulseDetector() const {
    return channels_.logic.pulseDetector;
}
std::uint32_t OscilloscopeWindow::recorderWindow() const {
    return sweep_.windowRec;
}
std::uint32_t OscilloscopeWindow::recorderPreTrigger() const {
    return sweep_.preTriggerRec;
}

double OscilloscopeWindow::liveRate() const {
    // The engine's stream rate is used when positive; otherwise the configured sweep rate is used.
    const double rate = engine_->streamSettings().Rate;
    return rate > 0 ? rate : sweep_.rate;
}

double OscilloscopeWindow::recorderRate() const {
    return liveRate();
}

bool OscilloscopeWindow::askBeforeDiscarding() const {
    // False when no callback is given.
    return context_.askBeforeDiscarding && context_.askBeforeDiscarding();
}

scope::SaveAnswer OscilloscopeWindow::askSavePrevious() {
    const auto answer =
        QMessageBox::warning(this, QStringLiteral("Harvik"),
                             QStringLiteral("Сохранить в файле данные о предыдущем сигнале?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return scope::SaveAnswer::Yes;
    // Any answer other than Yes or No, such as closing the box, counts as Cancel.
    return answer == QMessageBox::No ? scope::SaveAnswer::No : scope::SaveAnswer::Cancel;
}

bool OscilloscopeWindow::saveRecording() {
    // The current channel settings go into the record so that the saved file carries them.
    scope::copyChannelsTo(channels_, context_.record);
    return context_.save && context_.save();
}

void OscilloscopeWindow::saveRecordingAs(const std::filesystem::path& file) {
    scope::copyChannelsTo(channels_, context_.record);
    if (context_.saveAs)
        context_.saveAs(file);
}

std::filesystem::path OscilloscopeWindow::dataDir() const {
    return context_.paths.dataDir;
}

void OscilloscopeWindow::beforeUserRun() {
    // The zoom and scroll keys work on the run at once.
    chartWidget_->setFocus(Qt::OtherFocusReason);
    // The mark setup runs before each user run only when the automatic mark is on and the logic
    // channel is shown.
    if (channels_.logic.autoFirstCylinderMark && channels_.logic.on)
        runMarkSetup({.startedByRun = true});
}

void OscilloscopeWindow::resetData() {
    chart_->clear();
    ruler_->resetForAcquisition();
    // Any previous frame swap file is dropped.
    frameSwap_.reset();
    scope::copyChannelsTo(channels_, context_.record);
    channelPanel_->setRecordingShown(false);
    if (context_.resetTitle)
        context_.resetTitle();
}

std::filesystem::path OscilloscopeWindow::swapPath() const {
    return context_.record.swapPath();
}

Status OscilloscopeWindow::createSwapFile() {
    // A new swap file replaces any previous one.
    frameSwap_ = std::make_unique<acquisition::FrameSwapFile>();
    return frameSwap_->create(swapPath());
}

Status OscilloscopeWindow::appendFrame(const Sweep& sweep) {
    // appendFrame fails until createSwapFile has been called.
    if (!frameSwap_)
        return Error::internal("no frame swap file");
    return frameSwap_->append(sweep);
}

void OscilloscopeWindow::showSweep(const Sweep& sweep) {
    context_.record.showSweep(sweep);
    context_.record.setUnsavedData(true);
    showSweepRange(chart_->showSweep(sweep));
    setRunValues(acquisition::valuesFor(sweep.header));
}

void OscilloscopeWindow::showFrame(std::size_t k) {
    SignalRecord& record = context_.record;
    // The chart is cleared when the frame cannot be shown or the record has no sweep.
    if (record.showFrame(k) && record.sweep()) {
        // Only live frames count as unsaved; file frames are already stored.
        record.setUnsavedData(record.state() == DataSourceState::LiveFrames);
        showSweepRange(chart_->showSweep(*record.sweep()));
        if (record.state() == DataSourceState::LiveFrames)
            setRunValues(acquisition::valuesFor(record.sweep()->header));
    } else {
        chart_->clear();
    }
    refreshFrameControls();
}

void OscilloscopeWindow::showSweepRange(const SweepSpan& span) {
    bar_->setAxisType(chart::AxisType::atOsc);
    bar_->setHasData(true);
    bar_->setRange(chart::Placement::KeepPoint, span.last, span.first);
    selection_->setFullRange(span.first, span.last);
}

void OscilloscopeWindow::showStreamRange(std::uint64_t samples, const scope::FollowUpdate& follow) {
    const double rate = liveRate();
    // For example, windowRec 1000 at 500 Hz gives 999/500 = 1.998 s. A windowRec below 2 counts as
    // 2, so the window is never zero, and a non-positive rate counts as 1.
    const double window = (static_cast<double>(std::max<std::uint32_t>(sweep_.windowRec, 2)) - 1) /
                          (rate > 0 ? rate : 1);
    bar_->setAxisType(chart::AxisType::atRec);
    // Zooming out is allowed only while a stream is being recorded.
    bar_->model().EnableRecZoomOut = engine_->streamActive();
    bar_->setHasData(samples > 0);
    bar_->setGrowthRatio(follow.shrinkRatio);
    // The view sticks to the end while following; otherwise it keeps its place as the data grow.
    bar_->setRangeRec(follow.followEnd ? chart::Placement::End : chart::Placement::Growth, window,
                      follow.totalDuration, 0);
    selection_->setFullRange(0, follow.totalDuration);
}

void OscilloscopeWindow::refreshFrameControls() {
    const SignalRecord& record = context_.record;
    const DataSourceState state = record.state();
    const bool frames =
        state == DataSourceState::LiveFrames || state == DataSourceState::FileFrames;
    // Outside frame states the count and the current frame are both 0.
    const int count = frames ? static_cast<int>(record.frames().count()) : 0;
    const int current = frames ? static_cast<int>(record.currentFrame()) : 0;
    if (bar_->frameCount() != count || bar_->frameNumber() != current)
        bar_->setFrames(current, count);
    const std::uint32_t enabled =
        (bar_->enabledControls() & ~kFrameControls) | (frames && count > 0 ? kFrameControls : 0u);
    if (enabled != bar_->enabledControls())
        bar_->setEnabledControls(enabled);
}

void OscilloscopeWindow::viewChanged() {
    // Copies the scroll bar's view into the record's values so that a save stores it.
    RecordingValues& v = context_.record.values();
    const harvik::chart::ScrollControlModel& view = bar_->model();
    v.SigMin = view.sigMin();
    v.SigMax = view.sigMax();
    // Recorder length is taken only on the recorder axis.
    if (view.axisType() == chart::AxisType::atRec)
        v.SigLenRec = view.sigLenRec();
    v.WinStr = view.winStr();
    v.WinLen = view.winLen();
    v.ZoomIndex = static_cast<std::uint8_t>(view.zoomIndex());
}

void OscilloscopeWindow::setRunValues(RecordingValues values) {
    values.TriggerAbsLev = sweep_.trigger.absoluteLevel;
    // The differential level is written as an ini double, cut to kTriggerDifLevChars characters.
    values.TriggerDifLev =
        formatIniDouble(sweep_.trigger.differentialLevel).substr(0, kTriggerDifLevChars);
    // Total run time is included only for live frames.
    if (context_.record.state() == DataSourceState::LiveFrames)
        values.totalRunTime = control_->totalRunDays();
    context_.record.values() = values;
    // The view fields are refilled because the values built from a header do not carry them.
    viewChanged();
}

ChartParts OscilloscopeWindow::chartParts() const {
    return {*chartWidget_, bar_->model(), *selection_};
}

std::pair<double, double> OscilloscopeWindow::markerTimes() const {
    return {markers_->marker1().value(), markers_->marker2().value()};
}

std::optional<std::pair<double, double>> OscilloscopeWindow::selectionFractions() const {
    return gui::selectionFractions(chartParts());
}

void OscilloscopeWindow::copySelection(chart::ExportFormat format) {
    copyChart(chartParts(), chart::ExportRange::erSelect, format);
}

void OscilloscopeWindow::editSelectionBounds() {
    const TimeSpan full{selection_->fullLower(), selection_->fullUpper()};
    const TimeSpan shown =
        selection_->selected() ? TimeSpan{selection_->lower(), selection_->upper()} : full;
    if (const auto chosen = askSelectionBounds(this, shown, full))
        selectBounds(chosen->lower, chosen->upper);
}

void OscilloscopeWindow::selectBounds(double lower, double upper) {
    // The bounds are clamped to the full range; an empty or inverted result is ignored.
    const double low = std::max(lower, selection_->fullLower());
    const double high = std::min(upper, selection_->fullUpper());
    if (!(low < high))
        return;
    selection_->setSelection(true, low, high);
    chartWidget_->update();
    if (context_.selectionChanged)
        context_.selectionChanged();
}

Status OscilloscopeWindow::exportChart(int filter, Extent extent,
                                       const std::filesystem::path& file) {
    return exportChartFile(chartParts(), filter, extent, file);
}

void OscilloscopeWindow::onStreamData(std::uint64_t bytes, std::uint64_t samples) {
    acquisition::StreamRecorder* recorder = engine_->recorder();
    if (!recorder)
        return;
    // The first data of a stream start the chart's stream with the engine's settings.
    if (!chart_->holdsStream())
        chart_->beginStream(engine_->streamSettings());
    // The visible end as a fraction of the data shown so far, before they grow.
    const double visibleEnd = bar_->model().winStr() + bar_->model().winLen();
    // A failed catch-up leaves the overview short; the chart then decodes what it shows.
    (void)chart_->growStream(std::make_unique<GrowingFileSource>(*recorder, 0, bytes), samples);
    // The RunControl gets the samples and the visible end from before growth to decide whether to
    // follow.
    control_->streamData(samples, visibleEnd);
    // Tells the engine this batch of data has been drawn.
    engine_->redrawDone();
    afterCommand();
}

void OscilloscopeWindow::showStream(std::uint64_t samples, const scope::FollowUpdate& follow) {
    context_.record.setUnsavedData(true);
    showStreamRange(samples, follow);
    StreamAcqSettings header = engine_->streamSettings();
    // The sample count is cut to the header's 32-bit field.
    header.RecordedSamples = static_cast<std::uint32_t>(samples);
    setRunValues(acquisition::valuesFor(header));
}

void OscilloscopeWindow::streamFinished(const StreamAcqSettings& header) {
    SignalRecord& record = context_.record;
    record.setStreamHeader(header);
    bar_->model().EnableRecZoomOut = false;
    // With no samples only the header is stored, and the chart is left untouched.
    if (header.RecordedSamples == 0)
        return;
    if (!chart_->holdsStream())
        chart_->beginStream(header);
    // A swap file that cannot be opened leaves the live view as it was.
    if (auto handle = chartHandle(record, record.swapPath())) {
        chart_->finishStream(std::move(*handle), 0, header.RecordedBytes, header.RecordedSamples);
        // The progress follows the overview build for the finished stream.
        overviewProgress_->follow();
    }
}

void OscilloscopeWindow::showMessage(const scope::RunMessage& message) {
    QMessageBox::critical(this, QString::fromStdString(message.caption),
                          QString::fromStdString(message.text));
}

void OscilloscopeWindow::channelSettingsChanged() {
    sweepPanel_->refresh();
    // The data shown take the channel's new range, sensor and inversion; a stream being
    // recorded keeps the conversion it started with.
    const SignalRecord& record = context_.record;
    // A recorded sweep is redrawn; otherwise a stored stream is rebuilt, but not while a stream is
    // being recorded.
    if (const auto& sweep = record.sweep())
        chart_->showSweep(*sweep);
    else if (!engine_->streamActive())
        showStoredStream();
}

bool OscilloscopeWindow::showStoredStream() {
    SignalRecord& record = context_.record;
    const DataSourceState state = record.state();
    const StreamAcqSettings& header = record.streamHeader();
    const bool live = state == DataSourceState::LiveStream;
    // Only a live or file stream with recorded samples can be shown.
    if ((!live && state != DataSourceState::FileStream) || header.RecordedSamples == 0)
        return false;
    // A live stream is read from the swap file at offset 0. A file stream is read from the source
    // file at its data offset and may use the overview cache.
    auto handle = chartHandle(record, live ? record.swapPath() : record.sourceFile());
    if (!handle)
        return false;
    chart_->beginStream(header);
    // A rebuild does not store its overview until a later save asks for it.
    storeWhenBuilt_ = false;
    chart_->finishStream(std::move(*handle), live ? 0 : record.dataOffset(), header.RecordedBytes,
                         header.RecordedSamples,
                         live ? scope::OverviewCacheSlot{}
                              : cacheSlotOf(record.sourceFile(), record.dataOffset()));
    overviewProgress_->follow();
    return true;
}

scope::OverviewCacheSlot OscilloscopeWindow::cacheSlotOf(const std::filesystem::path& file,
                                                         std::uint64_t dataOffset) const {
    // With no cache, or when the file's identity cannot be found, an empty slot is returned and
    // the chart caches nothing.
    if (!overviewCache_)
        return {};
    auto identity = identityOf(file, dataOffset);
    if (!identity)
        return {};
    return {overviewCache_.get(), *identity};
}

void OscilloscopeWindow::recordingSaved() {
    storeWhenBuilt_ = true;
    // Tried at once; while the overview is still building, the built signal calls it again.
    storeOverviewWhenBuilt();
}

void OscilloscopeWindow::storeRuler(RecordingAttachments& attachments) const {
    ruler_->storeInto(attachments);
}

void OscilloscopeWindow::applyCar(const harvik::ruler::CarRecord& car) {
    ruler_->applyCar(car);
}

void OscilloscopeWindow::storeOverviewWhenBuilt() {
    SignalRecord& record = context_.record;
    // Waits while the overview is still being built; the flag stays set for the next try.
    if (!storeWhenBuilt_ || overviewProgress_->following())
        return;
    storeWhenBuilt_ = false;
    // The flag is spent even when nothing gets stored: only a file stream held by the chart is
    // cached.
    if (record.state() != DataSourceState::FileStream || !chart_->holdsStream())
        return;
    const scope::OverviewCacheSlot slot = cacheSlotOf(record.sourceFile(), record.dataOffset());
    // The chart reads the stored entry from now on; the pyramid in memory goes.
    if (slot.cache && chart_->storeOverview(*slot.cache, slot.identity))
        chartWidget_->refresh();
}

void OscilloscopeWindow::takeRecordingSettings() {
    const SignalRecord& record = context_.record;
    scope::applyRecordChannels(record, channels_);
    // The default read modes apply without a callback.
    const app::ReadModeSet modes =
        context_.readModes ? context_.readModes() : app::ReadModeSet::defaults();
    // Sweep settings and mode come from the recording only when ReadPrm is among the read modes.
    if (modes.has(app::ReadMode::ReadPrm)) {
        scope::applyRecordSweep(record.values(), record.kind(), sweep_);
        control_->selectMode(sweep_.mode);
    }
    // Settling applies the mode rules to the settings just taken.
    rules_.settle(sweep_, channels_);
    channelPanel_->setRecordingShown(record.state() != DataSourceState::None);
    refreshPanels();
}

void OscilloscopeWindow::showNoRecording() {
    if (context_.resetTitle)
        context_.resetTitle();
    chart_->clear();
    selection_->deselect();
    bar_->setHasData(false);
    channelPanel_->setRecordingShown(false);
    control_->recordingReplaced();
    afterCommand();
}

void OscilloscopeWindow::showOpenedRecording() {
    SignalRecord& record = context_.record;
    // Copied first, so the view the recording was saved with survives the view changes made while
    // showing the data.
    const RecordingValues stored = record.values();
    takeRecordingSettings();
    chart_->clear();
    selection_->deselect();
    bar_->setHasData(false);
    switch (record.state()) {
    case DataSourceState::Sweep:
        if (record.sweep())
            showSweepRange(chart_->showSweep(*record.sweep()));
        break;
    case DataSourceState::FileFrames:
        // Shows at least frame 1.
        showFrame(std::max<std::size_t>(record.currentFrame(), 1));
        break;
    case DataSourceState::FileStream: {
        if (!showStoredStream())
            break;
        const StreamAcqSettings& header = record.streamHeader();
        const double rate = header.Rate > 0 ? header.Rate : 1;
        // For example, 1001 samples at 1000 Hz give 1 s. A non-positive rate counts as 1.
        const double duration = static_cast<double>(header.RecordedSamples - 1) / rate;
        // The saved recorder length is used when present; otherwise the recorded interval is used,
        // with at least 2 samples, as in showStreamRange.
        const double window =
            stored.SigLenRec > 0
                ? stored.SigLenRec
                : (static_cast<double>(std::max<std::uint32_t>(header.Interval, 2)) - 1) / rate;
        bar_->setAxisType(chart::AxisType::atRec);
        bar_->model().EnableRecZoomOut = false;
        bar_->setHasData(true);
        bar_->setRangeRec(chart::Placement::Start, window, duration, 0);
        selection_->setFullRange(0, duration);
        break;
    }
    default:
        break;
    }
    // The view the recording was saved with, when it fits.
    if (record.state() != DataSourceState::None && stored.WinLen > 0 && stored.WinStr >= 0 &&
        stored.WinStr < 1) {
        // The zoom step is set before the window it belongs to.
        bar_->setZoomStep(stored.ZoomIndex);
        bar_->setWindow(stored.WinLen, stored.WinStr);
    }
    // The RunControl learns of the new data before the controls are refreshed.
    control_->recordingReplaced();
    afterCommand();
    // The zoom and scroll keys work on the recording at once.
    chartWidget_->setFocus(Qt::OtherFocusReason);
}

// ---- DebugTarget ----

bool OscilloscopeWindow::deviceAttached() const {
    device::DeviceSession* device = session();
    // Attached only with a session whose link reports a device.
    return device && device->link().attached();
}

// Settings files with the workspace load mask come with workspaces; until then the sequence
// runs on the current settings.
void OscilloscopeWindow::loadTestSettings(const std::filesystem::path&) {}

void OscilloscopeWindow::setAutoMarkSetup(bool on) {
    channels_.logic.autoFirstCylinderMark = on;
    channelPanel_->refresh();
}

void OscilloscopeWindow::setAllRanges(double value) {
    // Each range selector takes the entry of its own list nearest to the value.
    for (auto& channel : channels_.analogue) {
        const auto* sensor =
            channel.sensorId.empty()
                ? nullptr
                : context_.catalogues.sensors.catalogue.findSensor(channel.sensorId);
        channel.range = scope::rangeSeriesFor(scope::conversionFor(sensor)).nearest(value);
    }
    // The logic channel takes the value as given.
    channels_.logic.range = value;
    refreshPanels();
}

void OscilloscopeWindow::setDifferentialInput(bool on) {
    channels_.differentialInput = on;
    channelPanel_->refresh();
    // Switching the input mode may restart a triggered run, as on the channel panel.
    restartAfter(scope::TriggerInput::Channel8Mode);
}

void OscilloscopeWindow::setAmplifier(bool on) {
    channels_.amplifierX5 = on;
    channelPanel_->refresh();
    restartAfter(scope::TriggerInput::Channel8Mode);
}

void OscilloscopeWindow::startContinuousRun() {
    // Clicks Run only when the run button is not already down.
    if (!control_->runDown())
        control_->clickRun();
    afterCommand();
}

void OscilloscopeWindow::stopRun() {
    // Stops through the same path as the F11 key.
    control_->keyF11();
    afterCommand();
}

} // namespace harvik::gui
