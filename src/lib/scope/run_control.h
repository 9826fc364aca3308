#pragma once
// The run state machine of the oscilloscope: modes, continuous and single runs, restarts after
// trigger changes, the no-trigger indication, the frame store, the run-time counter, the
// question before discarding data, the automatic save after a stop and the notifications.
// Runs on the user-interface thread; the timers are deadlines on the RunClock that the window
// serves by calling onTimer() at nextDeadline().

#include "app/notifications.h"
#include "recordings/recording_kind.h"
#include "recordings/signal_record.h"
#include "scope/run_interfaces.h"

#include <array>
#include <cstdint>
#include <optional>

namespace harvik::scope {

enum class RunTimer : std::uint8_t { Run, Restart, NoTrigger, ForcedStop, AutoSave };
inline constexpr std::size_t kRunTimerCount = 5;

struct SweepCompletion {
    bool failed = false; // the engine's Cancelled flag
    Sweep sweep;
};

struct StreamEnd {
    StreamAcqSettings header; // the final record
    std::uint32_t readError = 0;
    std::uint32_t writeError = 0;
    std::uint32_t streamResult = 0;
    std::uint64_t samples = 0;
};

class RunControl {
public:
    static constexpr std::int64_t kRunDelayMs = 50;
    static constexpr std::int64_t kForcedStopMs = 1000;
    static constexpr std::int64_t kAutoSaveMs = 500;
    static constexpr std::int64_t kMinRestartMs = 10;
    static constexpr std::int64_t kMaxRestartMs = 1500;

    RunControl(RunEngine& engine, RunHost& host, RunClock& clock, app::NotificationBus& bus,
               SignalRecord& record);

    // Commands.
    // A mode button or F5-F7; refused while a frame or recorder run is active.
    bool selectMode(RecordingKind mode);
    void clickRun();    // the run button: start a continuous run, or stop
    void clickSingle(); // the single-run button (oscilloscope mode)
    void keyF9();       // only when the run button is not down
    void keyF10();
    void keyF11(); // stop
    void setAutoSave(bool on) { autoSave_ = on; }
    // A trigger setting changed: restart a triggered run.
    void triggerChanged();
    // The frame shown in states 2 and 3.
    void selectFrame(std::size_t k);
    // The record was replaced behind the run (a recording opened, or cleared): the chart shows
    // what the record holds.
    void recordingReplaced();

    // Engine callbacks.
    void sweepCompleted(const SweepCompletion& completion);
    // New samples stored; visibleEnd is the end of the visible part as a fraction of the data.
    void streamData(std::uint64_t samples, double visibleEnd);
    void streamEnded(const StreamEnd& end);

    // Fires the timers that are due.
    void onTimer();
    std::optional<std::int64_t> nextDeadline() const;
    bool timerArmed(RunTimer t) const { return deadlines_[index(t)].has_value(); }

    // Display state.
    RecordingKind mode() const { return mode_; }
    bool runDown() const { return runDown_; }
    bool singleDown() const { return singleDown_; }
    bool singleVisible() const { return mode_ == RecordingKind::Oscilloscope; }
    bool runEnabled() const { return !singleDown_; }
    bool singleEnabled() const { return !runDown_; }
    bool modeEnabled(RecordingKind m) const;
    bool buttonsAcceptClicks() const { return acceptClicks_; }
    bool channelSwitchesAcceptClicks() const { return switchesAcceptClicks_; }
    bool running() const { return running_; }
    bool noTriggerAlarm() const { return noTriggerAlarm_; }
    bool chartHasData() const { return chartHasData_; }
    double totalRunDays() const { return totalRunDays_; }

private:
    static std::size_t index(RunTimer t) { return static_cast<std::size_t>(t); }
    void arm(RunTimer t, std::int64_t delayMs);
    void disarm(RunTimer t) { deadlines_[index(t)].reset(); }
    void fire(RunTimer t);

    bool runActive() const { return runDown_ || singleDown_ || running_; }
    void start(bool byUser);
    [[nodiscard]] Status beginMode();
    [[nodiscard]] Status startStream(bool restart);
    void startSweep();
    void requestStop();
    void stopNow();
    void fail(const RunMessage& message);
    void displaySweep(const Sweep& sweep);
    [[nodiscard]] bool storeFrame(const Sweep& sweep);
    void armNoTrigger(std::int64_t intervalMs);
    void restartNow();
    void restartInNewMode();
    void autoSaveTick();
    void showStream(std::uint64_t samples, double visibleEnd);

    RunEngine& engine_;
    RunHost& host_;
    RunClock& clock_;
    app::NotificationBus& bus_;
    SignalRecord& record_;

    std::array<std::optional<std::int64_t>, kRunTimerCount> deadlines_{};
    RecordingKind mode_ = RecordingKind::Oscilloscope;
    bool runDown_ = false;
    bool singleDown_ = false;
    bool acceptClicks_ = true;
    bool switchesAcceptClicks_ = true;
    bool running_ = false;
    std::int64_t startMs_ = 0;
    bool triggerArmed_ = false;
    std::int64_t noTriggerIntervalMs_ = 0;
    bool restartPending_ = false;
    bool noTriggerAlarm_ = false;
    bool chartHasData_ = false;
    bool autoSave_ = false;
    double totalRunDays_ = 0;
    double visibleEnd_ = 1; // the visible end the last stream update reported
    std::uint64_t streamSamples_ = 0;
};

} // namespace harvik::scope
