#pragma once
// What the run control needs from outside: the clock, the acquisition engine and the window
// that shows the data and asks the user. Abstract so that the state machine runs with fakes.

#include "recordings/osc_acq_settings.h"
#include "recordings/stream_acq_settings.h"
#include "recordings/sweep.h"
#include "scope/recorder_follow.h"
#include "scope/run_messages.h"
#include "util/result.h"

#include <cstdint>
#include <ctime>
#include <filesystem>

namespace harvik::scope {

class RunClock {
public:
    virtual ~RunClock() = default;
    // Milliseconds of a steady tick counter.
    virtual std::int64_t nowMs() const = 0;
    virtual std::tm localTime() const = 0;
};

// The engine delivers its callbacks on the user-interface thread by calling
// RunControl::sweepCompleted, streamData and streamEnded.
class RunEngine {
public:
    virtual ~RunEngine() = default;
    // A sweep is being read or stopped.
    virtual bool busy() const = 0;
    // A stream's threads are still running.
    virtual bool streamActive() const = 0;
    // Before a run: reset an attached device, wait 10 ms and read its calibration again when
    // it was not read successfully.
    virtual void prepareDevice() = 0;
    virtual void oscStart(const OscAcqSettings& settings, bool pulseDetector) = 0;
    // The expected duration of the sweep being read, ms.
    virtual std::int64_t expectedMs() const = 0;
    virtual void oscStop() = 0;
    // The stream result code: 0 started, 5 the file could not be created, other: a system
    // object could not be created.
    virtual std::uint32_t streamStart(const StreamAcqSettings& settings,
                                      const std::filesystem::path& file, bool pulseDetector) = 0;
    virtual void streamStop() = 0;
};

enum class SaveAnswer { Yes, No, Cancel };

class RunHost {
public:
    virtual ~RunHost() = default;

    // The settings of the next acquisition.
    virtual OscAcqSettings oscSettings() = 0;
    virtual StreamAcqSettings streamSettings() = 0;
    virtual bool triggerOn() const = 0;
    virtual bool pulseDetector() const = 0;
    virtual std::uint32_t recorderWindow() const = 0;
    virtual std::uint32_t recorderPreTrigger() const = 0;
    virtual double recorderRate() const = 0;

    // "Сохранить в файле данные о предыдущем сигнале?" when the option asks for it and the
    // signal record holds data not saved yet.
    virtual bool askBeforeDiscarding() const = 0;
    virtual SaveAnswer askSavePrevious() = 0;
    // The save command; false when it was cancelled or failed (it has shown its own message).
    virtual bool saveRecording() = 0;
    // The fast save under the given name.
    virtual void saveRecordingAs(const std::filesystem::path& file) = 0;
    virtual std::filesystem::path dataDir() const = 0;

    // Default workspace, automatic first-cylinder-mark set-up and default car, as the options
    // say, before a run the user started.
    virtual void beforeUserRun() = 0;
    // Clears the series, the window title and the frame swap file's writer before the run
    // control starts the signal record afresh.
    virtual void resetData() = 0;
    virtual std::filesystem::path swapPath() const = 0;
    // Creates (truncates) the swap file for a frame run.
    [[nodiscard]] virtual Status createSwapFile() = 0;
    // Appends a frame (header, then samples) at the end of the swap file.
    [[nodiscard]] virtual Status appendFrame(const Sweep& sweep) = 0;
    virtual void showSweep(const Sweep& sweep) = 0;
    // Reads frame k back from the swap or recording file and shows it.
    virtual void showFrame(std::size_t k) = 0;
    virtual void showStream(std::uint64_t samples, const FollowUpdate& follow) = 0;
    // The final stream header of a recorder run.
    virtual void streamFinished(const StreamAcqSettings& header) = 0;
    virtual void showMessage(const RunMessage& message) = 0;
};

} // namespace harvik::scope
