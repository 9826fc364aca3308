/*
 * Runs one oscilloscope or probe capture at a time on a worker thread. startScope or startProbe
 * builds the start command, and launch spawns a jthread that sends the command through exchange,
 * waits for the trigger answer, reads the record back from sample memory with readBack and hands
 * the result to the completion callback. Three atomics coordinate caller and worker: begin sets
 * running_, finishWorker clears it and sets done_, and stopRequested_, set by stop, is polled at
 * every step so the worker ends with Cancelled. stop halts the link only if the worker has not
 * finished, then joins it and resets the device.
 */
#include "acquisition/sweep_capture.h"

#include "acquisition/device_steps.h"
#include "device/frames.h"

#include <array>
#include <chrono>

namespace harvik::acquisition {
namespace {

using namespace std::chrono_literals;

// The answer comes when the record is complete; it is awaited in short reads so that a stop
// between two of them is seen within this time.
constexpr int kAnswerPollMs = 100;
// Passed to the link's reset at the end of stop.
constexpr int kResetSleepMs = 10;
// The USB status of a read that timed out (LIBUSB_ERROR_TIMEOUT): the record is not complete.
constexpr int kUsbTimeout = -7;
// The trigger answers: the oscilloscope's trigger address with a check byte, the probe's address.
constexpr std::size_t kScopeAnswerBytes = 3;
constexpr std::size_t kProbeAnswerBytes = 2;

// Where a record lies in sample memory and how it is read back from there.
struct RecordPlace {
    std::uint32_t start = 0;
    // Bounded is what an untriggered probe record uses; the scope never keeps this default.
    device::MemoryReadMode mode = device::MemoryReadMode::Bounded;
};

// A triggered record lies where the trigger answer puts it; an untriggered one is read as the
// device left it.
RecordPlace placeOf(const std::array<std::uint8_t, kScopeAnswerBytes>& answer,
                    const OscAcqSettings& header) {
    // The overload is chosen by the answer array's size, which launch fixes through AnswerBytes,
    // so the scope and probe paths pick their placement at compile time.
    if (header.TriggerKind == 0)
        return {0, device::MemoryReadMode::RemainderFirst};
    return {scopeRecordStart(answer, header), device::MemoryReadMode::Ring};
}

RecordPlace placeOf(const std::array<std::uint8_t, kProbeAnswerBytes>& answer,
                    const device::ProbeAcqSettings& probe) {
    if (probe.Trigger == 0)
        return {0, device::MemoryReadMode::Bounded};
    return {probeRecordStart(answer, probe), device::MemoryReadMode::Capped};
}

// launch calls these by result type: the scope result stores header and samples together as a
// Sweep, while the probe result takes only the samples because startProbe already filled in its
// settings.
void keepSamples(SweepResult& result, const OscAcqSettings& header,
                 std::vector<std::uint8_t> samples) {
    result.sweep = Sweep{header, std::move(samples)};
}

void keepSamples(ProbeResult& result, const device::ProbeAcqSettings&,
                 std::vector<std::uint8_t> samples) {
    result.samples = std::move(samples);
}

} // namespace

SweepCapture::SweepCapture(device::DeviceLink& link) : link_(link) {}

// Stopping first makes a running worker end with Cancelled, and it is joined before link_ and the
// atomics are destroyed.
SweepCapture::~SweepCapture() {
    stop();
}

// Does nothing when no worker was started or it was already joined.
void SweepCapture::wait() {
    if (worker_.joinable())
        worker_.join();
}

// The previous worker has already ended here, and joining it lets worker_ take a new jthread. The
// flags are reset before launch starts the thread, so the new worker never sees a stale stop
// request.
bool SweepCapture::begin() {
    if (running())
        return false;
    wait();
    stopRequested_ = false;
    done_ = false;
    // Set on the caller's thread before the worker exists, so a second start is refused at once.
    running_ = true;
    return true;
}

void SweepCapture::finishWorker() {
    // Runs before the completion callback, so running() is already false when the callback sees
    // the result.
    running_.store(false, std::memory_order_release);
    done_.store(true, std::memory_order_release);
}

void SweepCapture::stop() {
    // Set first so that every stopping() check in the worker returns Cancelled. The 10 ms pause
    // gives the worker a chance to notice the flag; only if done_ is still false is the link
    // halted to end a transfer in flight.
    stopRequested_.store(true, std::memory_order_release);
    if (running()) {
        std::this_thread::sleep_for(10ms);
        if (!done_.load(std::memory_order_acquire)) {
            link_.halt();
            std::this_thread::sleep_for(10ms);
        }
        wait();
        link_.reset(kResetSleepMs);
    }
    // This covers a capture that ended on its own. Clearing the flag makes stopping() false again
    // once stop returns.
    wait();
    stopRequested_.store(false, std::memory_order_release);
}

template <class Command>
Status SweepCapture::exchange(const Command& command, std::span<std::uint8_t> answer) {
    if (stopping())
        return Error::cancelled();
    if (auto sent = link_.command(sentBytes(command), device::kDefaultWriteTimeoutMs); !sent)
        return stopping() ? Error::cancelled() : sent.failure();
    // The command's words reach the state cache only after the send succeeded.
    store(link_.stateCache(), wordsOf(command));
    while (!stopping()) {
        // With kAnswerPollMs at 100, a stop request is seen within about 100 ms of the read in
        // progress.
        auto got = link_.readAnswer(answer, kAnswerPollMs);
        if (got && *got == answer.size())
            return {};
        if (got)
            return Error::device("short trigger answer");
        if (got.failure().code != kUsbTimeout)
            return stopping() ? Error::cancelled() : got.failure();
    }
    return Error::cancelled();
}

Status SweepCapture::readBack(std::span<std::uint8_t> dest, std::uint32_t start,
                              device::MemoryReadMode mode) {
    if (stopping())
        return Error::cancelled();
    if (auto read = link_.readMemory(dest, start, mode); !read)
        return stopping() ? Error::cancelled() : read.failure();
    // A stop requested while the read ran turns even a complete read into Cancelled.
    if (stopping())
        return Error::cancelled();
    return {};
}

template <std::size_t AnswerBytes, class Command, class Settings, class Outcome>
void SweepCapture::launch(const Command& command, const Settings& settings, Outcome result,
                          std::function<void(Outcome)> done) {
    // The lambda captures command, settings and result by value, so the caller's objects may
    // change once start returns. samples has TotalBytes bytes and is kept only when both the
    // answer and the read-back succeed; otherwise result keeps the failing status with empty data.
    worker_ = std::jthread(
        [this, command, settings, result = std::move(result), done = std::move(done)]() mutable {
            std::array<std::uint8_t, AnswerBytes> answer{};
            result.status = exchange(command, answer);
            if (result.status) {
                std::vector<std::uint8_t> samples(settings.TotalBytes);
                const RecordPlace place = placeOf(answer, settings);
                result.status = readBack(samples, place.start, place.mode);
                if (result.status)
                    keepSamples(result, settings, std::move(samples));
            }
            finishWorker();
            if (done)
                done(std::move(result));
        });
}

bool SweepCapture::startScope(OscAcqSettings& settings, const device::Calibration& calibration,
                              bool pulseDetector, std::function<void(SweepResult)> done) {
    if (!begin())
        return false;
    const device::OscStartCommand command = device::buildOscStartCommand(
        settings, calibration, link_.stateCache().logicWord(), pulseDetector);
    // Set before the worker starts, so expectedMs() is valid right after a true return.
    expectedMs_ = expectedCaptureMs(settings.Length, settings.Rate, settings.TotalBytes);
    launch<kScopeAnswerBytes>(command, settings, SweepResult{}, std::move(done));
    return true;
}

bool SweepCapture::startProbe(device::ProbeAcqSettings& settings,
                              const device::Calibration& calibration,
                              std::function<void(ProbeResult)> done) {
    if (!begin())
        return false;
    const device::ProbeStartCommand command =
        device::buildProbeStartCommand(settings, calibration, link_.stateCache().rangeWord());
    expectedMs_ = expectedCaptureMs(settings.Count, settings.Rate, settings.TotalBytes);
    // The probe result carries the settings as they were at start.
    ProbeResult result;
    result.settings = settings;
    launch<kProbeAnswerBytes>(command, settings, std::move(result), std::move(done));
    return true;
}

} // namespace harvik::acquisition
