#include "acquisition/sweep_capture.h"

#include "acquisition/device_steps.h"
#include "device/frames.h"

#include <chrono>

namespace harvik::acquisition {
namespace {

using namespace std::chrono_literals;

// The answer comes when the record is complete; it is awaited in short reads so that a stop
// between two of them is seen within this time.
constexpr int kAnswerPollMs = 100;
constexpr int kResetSleepMs = 10;
// The USB status of a read that timed out (LIBUSB_ERROR_TIMEOUT): the record is not complete.
constexpr int kUsbTimeout = -7;

} // namespace

SweepCapture::SweepCapture(device::DeviceLink& link) : link_(link) {}

SweepCapture::~SweepCapture() {
    stop();
}

void SweepCapture::wait() {
    if (worker_.joinable())
        worker_.join();
}

bool SweepCapture::begin() {
    if (running())
        return false;
    wait();
    stopRequested_ = false;
    done_ = false;
    running_ = true;
    return true;
}

void SweepCapture::finishWorker() {
    running_.store(false, std::memory_order_release);
    done_.store(true, std::memory_order_release);
}

void SweepCapture::stop() {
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
    wait();
    stopRequested_.store(false, std::memory_order_release);
}

template <class Command>
SweepCapture::Step SweepCapture::exchange(const Command& command, std::span<std::uint8_t> answer) {
    if (stopping())
        return {};
    if (auto sent = link_.command(sentBytes(command), device::kDefaultWriteTimeoutMs); !sent)
        return {false, stopping() ? std::string{} : sent.error()};
    store(link_.stateCache(), wordsOf(command));
    while (!stopping()) {
        auto got = link_.readAnswer(answer, kAnswerPollMs);
        if (got && *got == answer.size())
            return {true, {}};
        if (got)
            return {false, "short trigger answer"};
        if (link_.lastStatus().code != kUsbTimeout)
            return {false, stopping() ? std::string{} : got.error()};
    }
    return {};
}

SweepCapture::Step SweepCapture::readBack(std::span<std::uint8_t> dest, std::uint32_t start,
                                          device::MemoryReadMode mode) {
    if (stopping())
        return {};
    if (auto read = link_.readMemory(dest, start, mode); !read)
        return {false, stopping() ? std::string{} : read.error()};
    if (stopping())
        return {};
    return {true, {}};
}

bool SweepCapture::startScope(OscAcqSettings& settings, const device::Calibration& calibration,
                              bool pulseDetector, std::function<void(SweepResult)> done) {
    if (!begin())
        return false;
    const device::OscStartCommand command = device::buildOscStartCommand(
        settings, calibration, link_.stateCache().logicWord(), pulseDetector);
    expectedMs_ = expectedCaptureMs(settings.Length, settings.Rate, settings.TotalBytes);
    worker_ = std::jthread([this, command, header = settings, done = std::move(done)] {
        SweepResult result;
        std::array<std::uint8_t, 3> answer{};
        Step step = exchange(command, answer);
        if (step.ok) {
            std::vector<std::uint8_t> samples(header.TotalBytes);
            const bool triggered = header.TriggerKind != 0;
            step = readBack(samples, triggered ? scopeRecordStart(answer, header) : 0,
                            triggered ? device::MemoryReadMode::Ring
                                      : device::MemoryReadMode::RemainderFirst);
            if (step.ok)
                result.sweep = Sweep{header, std::move(samples)};
        }
        result.cancelled = !step.ok;
        result.error = std::move(step.error);
        finishWorker();
        if (done)
            done(std::move(result));
    });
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
    worker_ = std::jthread([this, command, probe = settings, done = std::move(done)] {
        ProbeResult result;
        result.settings = probe;
        std::array<std::uint8_t, 2> answer{};
        Step step = exchange(command, answer);
        if (step.ok) {
            std::vector<std::uint8_t> samples(probe.TotalBytes);
            const bool triggered = probe.Trigger != 0;
            step = readBack(samples, triggered ? probeRecordStart(answer, probe) : 0,
                            triggered ? device::MemoryReadMode::Capped
                                      : device::MemoryReadMode::Bounded);
            if (step.ok)
                result.samples = std::move(samples);
        }
        result.cancelled = !step.ok;
        result.error = std::move(step.error);
        finishWorker();
        if (done)
            done(std::move(result));
    });
    return true;
}

} // namespace harvik::acquisition
