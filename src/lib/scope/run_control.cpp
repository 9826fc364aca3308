/*
 * Drives runs from commands (buttons, keys, mode selection), engine callbacks and its own timers.
 * Each timer is an optional deadline: arm stores now plus a delay, nextDeadline gives the
 * earliest, and onTimer fires the due ones through fire, which disarms or re-arms them. A start
 * clears the data and chart state, begins the mode (nothing, a swap file, or a stream) and arms
 * Run for sweep modes. Each completed sweep is shown or stored as a frame, and Run is re-armed
 * while the run button stays down. Stops go through requestStop and end in stopNow, which clears
 * timers and flags.
 */
#include "scope/run_control.h"

#include "scope/auto_save.h"
#include "scope/sweep_settings.h"

#include <algorithm>
#include <limits>

namespace harvik::scope {
namespace {

using app::Notification;

// Converts run seconds into the days that totalRunDays_ counts.
constexpr double kSecondsPerDay = 86400.0;
// The frame offsets table of a recording file holds 32-bit entries.
constexpr std::uint64_t kMaxFrameArea = std::numeric_limits<std::uint32_t>::max();

bool isFrameState(DataSourceState s) {
    return s == DataSourceState::LiveFrames || s == DataSourceState::FileFrames;
}

} // namespace

RunControl::RunControl(RunEngine& engine, RunHost& host, RunClock& clock, app::NotificationBus& bus,
                       SignalRecord& record)
    : engine_(engine), host_(host), clock_(clock), bus_(bus), record_(record) {}

void RunControl::arm(RunTimer t, std::int64_t delayMs) {
    // A negative delay makes the timer due at once.
    deadlines_[index(t)] = clock_.nowMs() + std::max<std::int64_t>(delayMs, 0);
}

std::optional<std::int64_t> RunControl::nextDeadline() const {
    std::optional<std::int64_t> next;
    // Returns the earliest armed deadline; it is empty when no timer is armed.
    for (const auto& d : deadlines_)
        if (d && (!next || *d < *next))
            next = d;
    return next;
}

void RunControl::onTimer() {
    const std::int64_t now = clock_.nowMs();
    // Due timers fire in enum order; a timer that fire does not disarm stays due.
    for (std::size_t i = 0; i < kRunTimerCount; ++i) {
        if (deadlines_[i] && *deadlines_[i] <= now)
            fire(static_cast<RunTimer>(i));
    }
}

void RunControl::fire(RunTimer t) {
    switch (t) {
    case RunTimer::Run:
        // Waits while the engine still reads or stops the previous sweep.
        if (engine_.busy()) {
            arm(RunTimer::Run, kRunDelayMs);
            return;
        }
        disarm(RunTimer::Run);
        startSweep();
        return;
    case RunTimer::Restart:
        disarm(RunTimer::Restart);
        restartNow();
        return;
    case RunTimer::NoTrigger:
        disarm(RunTimer::NoTrigger);
        // The alarm is raised only while the run or single button is still down.
        if (runDown_ || singleDown_)
            noTriggerAlarm_ = true;
        return;
    case RunTimer::ForcedStop:
        stopNow();
        return;
    case RunTimer::AutoSave:
        autoSaveTick();
        return;
    }
}

bool RunControl::modeEnabled(RecordingKind m) const {
    // In Oscilloscope mode every mode can be chosen; from Frames or Recorder, other modes only
    // while no run is active.
    return m == mode_ || !runActive() || mode_ == RecordingKind::Oscilloscope;
}

bool RunControl::selectMode(RecordingKind mode) {
    if (mode == mode_ || !modeEnabled(mode))
        return false;
    const bool wasActive = runActive();
    mode_ = mode;
    // Switching into Oscilloscope mid-run only changes mode_; no stop is requested.
    if (wasActive && mode != RecordingKind::Oscilloscope) {
        // The sweep under way ends and its completion starts the run again in the new mode;
        // between two sweeps the stop completes at once and the run starts again here.
        requestStop();
        restartInNewMode();
    }
    return true;
}

void RunControl::clickRun() {
    // Clicks are ignored while a stop is pending, since requestStop clears acceptClicks_ until
    // stopNow.
    if (!acceptClicks_ || !runEnabled())
        return;
    if (runDown_) {
        requestStop();
        return;
    }
    runDown_ = true;
    start(true);
}

void RunControl::clickSingle() {
    if (!acceptClicks_ || !singleEnabled() || !singleVisible())
        return;
    if (singleDown_) {
        requestStop();
        return;
    }
    singleDown_ = true;
    start(true);
}

void RunControl::keyF9() {
    // F9 only starts a run; it never stops one.
    if (!runDown_)
        clickRun();
}

void RunControl::keyF10() {
    clickSingle();
}

void RunControl::keyF11() {
    if (acceptClicks_ && (runDown_ || singleDown_))
        requestStop();
}

void RunControl::start(bool byUser) {
    // The question is asked only for user starts, only when the host asks it, and only when the
    // record holds unsaved data; answering No goes on and discards it.
    if (byUser && host_.askBeforeDiscarding() && record_.unsavedData()) {
        const SaveAnswer answer = host_.askSavePrevious();
        // A save that was cancelled or failed keeps the data: the run does not start.
        if (answer == SaveAnswer::Cancel || (answer == SaveAnswer::Yes && !host_.saveRecording())) {
            runDown_ = false;
            singleDown_ = false;
            return;
        }
    }
    // A start cancels an auto save still waiting from the last stop.
    disarm(RunTimer::AutoSave);
    engine_.prepareDevice();
    if (byUser)
        host_.beforeUserRun();

    host_.resetData();
    record_.beginRun(mode_);
    streamSamples_ = 0;
    visibleEnd_ = 1;
    totalRunDays_ = 0;
    chartHasData_ = false;
    bus_.broadcast(Notification::DataReplaced);

    // By now the data is already cleared; a failed begin only raises the buttons and shows the
    // error.
    if (const Status begun = beginMode(); !begun) {
        host_.showMessage({kStartFailedCaption, begun.error()});
        runDown_ = false;
        singleDown_ = false;
        return;
    }
    // In Frames and Recorder mode the channel switches refuse clicks; stopNow re-enables them, and
    // in Recorder mode the first stream data also does.
    switchesAcceptClicks_ = mode_ == RecordingKind::Oscilloscope;
    // A recorder stream already started in beginMode, so only sweep modes need the Run timer.
    if (!isRecorder(mode_))
        arm(RunTimer::Run, kRunDelayMs);
}

Status RunControl::beginMode() {
    switch (mode_) {
    case RecordingKind::Oscilloscope:
        return {};
    case RecordingKind::Frames:
        if (!host_.createSwapFile())
            return Error::file(swapCreateText(host_.swapPath()));
        return {};
    case RecordingKind::Recorder:
        restartPending_ = false;
        return startStream(false);
    }
    return {};
}

Status RunControl::startStream(bool restart) {
    const std::uint32_t code =
        engine_.streamStart(host_.streamSettings(), host_.swapPath(), host_.pulseDetector());
    // The file-not-created code gets a file message; any other non-zero code is reported as an
    // internal error.
    if (code == static_cast<std::uint32_t>(acquisition::kStreamFileNotCreated))
        return Error::file(swapCreateText(host_.swapPath()));
    if (code != 0)
        return Error::internal(systemObjectText(code));
    // A restart keeps the run going, so RunStarted is not sent again.
    if (!restart)
        bus_.broadcast(Notification::RunStarted);
    running_ = true;
    startMs_ = clock_.nowMs();
    restartPending_ = false;
    triggerArmed_ = host_.triggerOn();
    if (triggerArmed_)
        armNoTrigger(noTriggerMs(RecordingKind::Recorder, 0, host_.recorderPreTrigger(),
                                 host_.recorderRate()));
    return {};
}

void RunControl::startSweep() {
    // RunStarted goes out once per run, not once per sweep.
    if (!running_)
        bus_.broadcast(Notification::RunStarted);
    running_ = true;
    startMs_ = clock_.nowMs();
    restartPending_ = false;
    engine_.oscStart(host_.oscSettings(), host_.pulseDetector());
    triggerArmed_ = host_.triggerOn();
    if (triggerArmed_)
        armNoTrigger(noTriggerMs(mode_, engine_.expectedMs(), 0, 0));
}

void RunControl::armNoTrigger(std::int64_t intervalMs) {
    noTriggerIntervalMs_ = intervalMs;
    arm(RunTimer::NoTrigger, intervalMs);
}

void RunControl::requestStop() {
    // The forced stop ends the run after 1000 ms if the engine never reports the end.
    arm(RunTimer::ForcedStop, kForcedStopMs);
    acceptClicks_ = false;
    runDown_ = false;
    singleDown_ = false;
    // autoSaveTick re-arms itself until the stop has completed.
    if (autoSave_)
        arm(RunTimer::AutoSave, kAutoSaveMs);
    if (record_.state() == DataSourceState::LiveStream) {
        if (running_)
            engine_.streamStop(); // the end callback completes the stop
        else
            stopNow();
    } else if (timerArmed(RunTimer::Run) && !engine_.busy()) {
        stopNow(); // no sweep under way
    } else {
        // A sweep is under way; since runDown_ is now false, its completion ends the run.
        engine_.oscStop();
    }
}

void RunControl::stopNow() {
    for (RunTimer t : {RunTimer::Run, RunTimer::Restart, RunTimer::ForcedStop, RunTimer::NoTrigger})
        disarm(t);
    noTriggerAlarm_ = false;
    runDown_ = false;
    singleDown_ = false;
    acceptClicks_ = true;
    switchesAcceptClicks_ = true;
    // RunEnded is sent only when a RunStarted preceded it.
    if (running_) {
        running_ = false;
        bus_.broadcast(Notification::RunEnded);
    }
}

void RunControl::fail(const RunMessage& message) {
    host_.showMessage(message);
    stopNow();
}

void RunControl::sweepCompleted(const SweepCompletion& completion) {
    disarm(RunTimer::Restart);
    if (!completion.failed) {
        for (RunTimer t : {RunTimer::Run, RunTimer::ForcedStop, RunTimer::NoTrigger})
            disarm(t);
        noTriggerAlarm_ = false;
        bool stored = true;
        const DataSourceState state = record_.state();
        if (state == DataSourceState::Sweep)
            displaySweep(completion.sweep);
        else if (state == DataSourceState::LiveFrames)
            stored = storeFrame(completion.sweep);
        // A failed frame store has already stopped the run through fail, so Run is not re-armed.
        if (stored) {
            bus_.broadcast(Notification::DataReplaced);
            if (runDown_)
                arm(RunTimer::Run, kRunDelayMs);
            else
                stopNow();
        }
    } else if (!restartPending_) {
        if (runDown_ || singleDown_)
            host_.showMessage({kAbortedCaption, sweepReadText()});
        stopNow();
    }
    restartPending_ = false;
    // This runs after every completion, so a mode change made during a sweep starts the new mode
    // once that sweep ends.
    restartInNewMode();
}

void RunControl::restartInNewMode() {
    // It restarts only when the record still holds oscilloscope sweep data, the mode is no longer
    // oscilloscope, nothing is active and no stop is pending.
    if (record_.state() == DataSourceState::Sweep && mode_ != RecordingKind::Oscilloscope &&
        !runActive() && acceptClicks_) {
        runDown_ = true;
        start(false);
    }
}

void RunControl::displaySweep(const Sweep& sweep) {
    if (!chartHasData_)
        chartHasData_ = true;
    host_.showSweep(sweep);
}

bool RunControl::storeFrame(const Sweep& sweep) {
    FrameTable& frames = record_.frames();
    // The table stores end offsets, so a new frame begins where the last one ended.
    const std::uint64_t start = frames.count() == 0 ? 0 : frames.endOffsets().back();
    const std::uint64_t end = start + kOscAcqSettingsSize + sweep.header.TotalBytes;
    // The frame area stops before its 32-bit offsets would overflow.
    if (end > kMaxFrameArea || !host_.appendFrame(sweep)) {
        fail({kAbortedCaption, swapWriteText(host_.swapPath())});
        return false;
    }
    // This must be checked before append: the view follows only when the last frame was being
    // shown.
    const bool followLast = record_.currentFrame() == frames.count();
    frames.append(end);
    if (sweep.header.Rate > 0)
        totalRunDays_ += sweep.header.Length / sweep.header.Rate / kSecondsPerDay;
    if (followLast) {
        record_.setCurrentFrame(frames.count());
        displaySweep(sweep);
    }
    return true;
}

void RunControl::selectFrame(std::size_t k) {
    // The call is ignored outside the frame states, for an index the table does not hold, and for
    // the frame already shown.
    if (!isFrameState(record_.state()) || !record_.frames().contains(k) ||
        k == record_.currentFrame())
        return;
    record_.setCurrentFrame(k);
    host_.showFrame(k);
}

void RunControl::recordingReplaced() {
    chartHasData_ = record_.state() != DataSourceState::None;
}

void RunControl::triggerChanged() {
    // Only a running, triggered run with a button down is restarted, and only once until the
    // restart fires.
    if (!running_ || !triggerArmed_ || timerArmed(RunTimer::Restart) || !(runDown_ || singleDown_))
        return;
    const std::int64_t elapsed = clock_.nowMs() - startMs_;
    // The restart comes when the no-trigger interval would end. With a 2000 ms interval and 600 ms
    // elapsed, it fires in 1400 ms. 5 ms left becomes 10, and 5000 ms left becomes 1500.
    arm(RunTimer::Restart,
        std::clamp(noTriggerIntervalMs_ - elapsed, kMinRestartMs, kMaxRestartMs));
}

void RunControl::restartNow() {
    const bool streaming = record_.state() == DataSourceState::LiveStream;
    // There is nothing to restart when the engine is idle and no continuous stream is running.
    if (!engine_.busy() && !(streaming && engine_.streamActive() && runDown_))
        return;
    restartPending_ = true;
    if (streaming) {
        engine_.streamStop(); // the end callback starts it again
        return;
    }
    engine_.oscStop();
    // Run waits in fire until the stopped sweep has been read, then starts a new one.
    arm(RunTimer::Run, kRunDelayMs);
}

void RunControl::streamData(std::uint64_t samples, double visibleEnd) {
    // Arriving data ends any pending restart and the no-trigger wait.
    restartPending_ = false;
    disarm(RunTimer::Restart);
    disarm(RunTimer::NoTrigger);
    noTriggerAlarm_ = false;
    showStream(samples, visibleEnd);
    if (!chartHasData_) {
        chartHasData_ = true;
        switchesAcceptClicks_ = true;
    }
    const double rate = host_.recorderRate();
    // The recorder's run time comes from the total sample count, not from a running sum.
    totalRunDays_ = rate > 0 ? static_cast<double>(samples) / rate / kSecondsPerDay : 0;
    bus_.broadcast(Notification::DataReplaced);
}

void RunControl::showStream(std::uint64_t samples, double visibleEnd) {
    visibleEnd_ = visibleEnd;
    // streamSamples_ still holds the previous count, which followUpdate needs as M0, so it is
    // updated only afterwards.
    const FollowUpdate follow = followUpdate({chartHasData_, visibleEnd, streamSamples_, samples,
                                              host_.recorderWindow(), host_.recorderRate()});
    streamSamples_ = samples;
    host_.showStream(samples, follow);
}

void RunControl::streamEnded(const StreamEnd& end) {
    disarm(RunTimer::Restart);
    bool restartFailed = false;
    if (restartPending_) {
        const Status restarted = startStream(true);
        // A successful restart leaves the run going, so nothing below runs.
        if (restarted)
            return;
        host_.showMessage({kStartFailedCaption, restarted.error()});
        restartFailed = true;
    }
    host_.streamFinished(end.header);
    // The last update keeps the view where the user left it.
    if (end.samples > 0)
        showStream(end.samples, visibleEnd_);
    stopNow();
    // A failed restart has already shown its message.
    if (restartFailed)
        return;
    // Only the first non-zero code is shown, checked in the order read, write, stream result.
    if (end.readError != 0)
        host_.showMessage({kAbortedCaption, streamReadText(end.readError)});
    else if (end.writeError != 0)
        host_.showMessage({kAbortedCaption, swapWriteText(host_.swapPath())});
    else if (end.streamResult != 0)
        host_.showMessage({kAbortedCaption, streamReadText(end.streamResult)});
}

void RunControl::autoSaveTick() {
    if (!acceptClicks_) {
        arm(RunTimer::AutoSave, kAutoSaveMs); // the stop has not completed yet
        return;
    }
    disarm(RunTimer::AutoSave);
    // An auto save needs the engine idle and both buttons up.
    const bool idle = !engine_.busy() && !engine_.streamActive() && !runDown_ && !singleDown_;
    // The save also needs chart data and a non-empty record; the path comes from the data folder
    // and the local time.
    if (autoSave_ && idle && chartHasData_ && record_.state() != DataSourceState::None)
        host_.saveRecordingAs(autoSavePath(host_.dataDir(), clock_.localTime()));
}

} // namespace harvik::scope
