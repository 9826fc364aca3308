#pragma once
// Oscilloscope and logic-input probe captures: one start command, the wait for the device's
// trigger answer, then the read-back of the record from sample memory, all on a worker thread.
//
//     SweepCapture capture(session.link());
//     capture.startScope(settings, session.calibration(), false, [](SweepResult r) { ... });
//     capture.stop();   // returns when the worker has ended and the device is reset
//
// The completion handler runs once per capture on the worker thread (the GUI queues it). A
// failed command, answer or read-back comes as its error, never as a sweep. The answer is
// read with a short timeout in a loop while the capture is not stopped, so a stop can never
// leave the worker waiting.

#include "device/calibration.h"
#include "device/device_link.h"
#include "device/start_commands.h"
#include "recordings/osc_acq_settings.h"
#include "recordings/sweep.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace harvik::acquisition {

// `status` is ok when the record came, Cancelled when the capture was stopped, and the failed
// transfer's error otherwise.
struct SweepResult {
    Status status = Error::cancelled();
    Sweep sweep; // header and samples when the status is ok
};

struct ProbeResult {
    Status status = Error::cancelled();
    device::ProbeAcqSettings settings;
    std::vector<std::uint8_t> samples; // TotalBytes bytes when the status is ok
};

class SweepCapture {
public:
    explicit SweepCapture(device::DeviceLink& link);
    ~SweepCapture();
    SweepCapture(const SweepCapture&) = delete;
    SweepCapture& operator=(const SweepCapture&) = delete;

    // Builds the command from `settings` (corrected in place) and starts the worker. False
    // while a capture is still running.
    bool startScope(OscAcqSettings& settings, const device::Calibration& calibration,
                    bool pulseDetector, std::function<void(SweepResult)> done);
    bool startProbe(device::ProbeAcqSettings& settings, const device::Calibration& calibration,
                    std::function<void(ProbeResult)> done);

    // Ends the capture: halts a transfer in flight, waits for the worker, resets the device.
    void stop();
    // Waits for the worker of a capture that ends by itself.
    void wait();
    // True from start until the worker has ended.
    bool running() const { return running_.load(std::memory_order_acquire); }
    // How long the capture started last should take, in ms.
    std::uint32_t expectedMs() const { return expectedMs_; }

private:
    // A step of the worker: ok, stopped (not ok, no error) or failed with the error.
    bool begin();
    // Sends the command, notes the words it leaves in the device, reads the answer.
    template <class Command>
    Status exchange(const Command& command, std::span<std::uint8_t> answer);
    Status readBack(std::span<std::uint8_t> dest, std::uint32_t start, device::MemoryReadMode mode);
    // Starts the worker of one capture: the command, its trigger answer of AnswerBytes bytes, the
    // record read back into `result`, which then goes to `done`.
    template <std::size_t AnswerBytes, class Command, class Settings, class Outcome>
    void launch(const Command& command, const Settings& settings, Outcome result,
                std::function<void(Outcome)> done);
    bool stopping() const { return stopRequested_.load(std::memory_order_acquire); }
    void finishWorker();

    device::DeviceLink& link_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> done_{true};
    std::uint32_t expectedMs_ = 0;
    std::jthread worker_;
};

} // namespace harvik::acquisition
