// A recorder run from the simulated device in fast timing moves the stream through reader,
// ring and writer at no less than 100 times the device's top stream rate (0.75 MB/s), with no
// byte lost or repeated.
//
// Each iteration records `MiB` of stream from four channels at their top rate into a swap file
// (timed from the first file write until the run has ended and the file is flushed: the
// simulated device's start, which synthesises its signal loop, is left out), then writes the
// same bytes to another file of the same folder in 64 KiB blocks and flushes it (timed, and
// scaled to the bytes the run's time covers). Counters:
// `bytes_per_second` of the run, `x_top_rate` its speed over 0.75 MB/s (the bar is 100), and
// `vs_plain_write` its speed over the plain write loop's. The first iteration's swap file is
// checked byte for byte against the simulator's own stream.
//
// Argument: the stream size in MiB. The smallest size runs in the test suite's smoke run.

#include "acquisition/stream_recorder.h"
#include "device/device_session.h"
#include "recorder_files.h"
#include "sim/make_simulated_device.h"
#include "sim_stream_check.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace harvik;
using Clock = std::chrono::steady_clock;

constexpr double kTopStreamBytesPerSecond = 750000;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::size_t kPlainBlock = 65536;

template <class F> double secondsOf(F&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Four channels at the highest rate the device streams them: 0.75 MB/s.
StreamAcqSettings topRateSettings() {
    StreamAcqSettings s;
    for (int ch = 0; ch < 4; ++ch)
        s.Enabled[ch] = 1;
    s.Rate = 125000;
    s.Interval = 1000;
    return s;
}

struct TimedRun {
    acquisition::StreamSummary summary;
    double seconds = 0;      // from the first file write until the run has ended
    std::uint64_t bytes = 0; // stream bytes moved in that time
};

// Records until the file holds `bytes`. The simulated device synthesises a loop of engine
// signal when its stream starts; the time runs from the first file write on, so that only the
// pipeline is timed.
TimedRun recordRun(device::DeviceSession& session, const std::filesystem::path& swap,
                   std::uint64_t bytes) {
    acquisition::RecorderTuning tuning;
    tuning.overrunWaitMs = 2000; // a fast simulated device loses nothing while it waits
    acquisition::StreamRecorder recorder(session.link(), tuning);
    std::atomic<std::uint64_t> written{0}, firstWrite{0};
    std::atomic<Clock::rep> firstWriteAt{0};
    acquisition::StreamCallbacks callbacks;
    callbacks.newData = [&](std::uint64_t b, std::uint64_t) {
        if (written.load(std::memory_order_relaxed) == 0) {
            firstWriteAt.store(Clock::now().time_since_epoch().count());
            firstWrite.store(b);
        }
        written.store(b, std::memory_order_release);
    };
    StreamAcqSettings settings = topRateSettings();
    if (recorder.start(settings, session.calibration(), swap, false, callbacks) !=
        acquisition::kStreamOk)
        return {};
    while (recorder.running() && written.load(std::memory_order_acquire) < bytes)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    recorder.stop();
    recorder.wait();
    TimedRun run;
    run.summary = recorder.summary();
    const Clock::time_point start{Clock::duration(firstWriteAt.load())};
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.bytes = run.summary.settings.RecordedBytes - firstWrite.load();
    return run;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The swap file is the simulator's stream of the last stream start, from its first byte on.
bool sameAsSimulator(const sim::SimulatedDevice& device, const std::filesystem::path& swap) {
    const auto agreed = bench::bytesAsSimulated(device, swap);
    std::error_code ec;
    return agreed && *agreed == std::filesystem::file_size(swap, ec) && !ec;
}

bool plainWrite(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    for (std::size_t at = 0; ok && at < bytes.size(); at += kPlainBlock) {
        const std::size_t n = std::min(kPlainBlock, bytes.size() - at);
        ok = ::write(out, bytes.data() + at, n) == static_cast<ssize_t>(n);
    }
    ok = ok && ::fdatasync(out) == 0;
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    return ok;
}

void BM_RecorderRun(benchmark::State& state) {
    const std::uint64_t target = static_cast<std::uint64_t>(state.range(0)) * kMiB;
    bench::ScratchDir scratch;
    sim::SimOptions options;
    options.timing = sim::Timing::Fast;
    auto device = sim::makeSimulatedDevice(options);
    if (scratch.path().empty() || !device) {
        state.SkipWithError("no scratch folder or simulated device");
        return;
    }
    device::DeviceSession session(**device, [](int) {});
    if (!session.start().open) {
        state.SkipWithError("the simulated device did not start");
        return;
    }
    const auto swap = scratch.path() / "Swap.swp";
    const auto plain = scratch.path() / "plain.bin";
    double runSeconds = 0, plainSeconds = 0;
    std::uint64_t runBytes = 0;
    bool checked = false;
    for (auto _ : state) {
        const TimedRun run = recordRun(session, swap, target);
        if (run.summary.end != acquisition::StreamEnd::Stopped ||
            run.summary.settings.RecordedBytes < target || run.bytes == 0) {
            state.SkipWithError("the run ended early or short");
            break;
        }
        state.SetIterationTime(run.seconds);
        runSeconds += run.seconds;
        runBytes += run.bytes;
        if (!checked) {
            if (!sameAsSimulator(**device, swap)) {
                state.SkipWithError("the swap file differs from the simulator's stream");
                break;
            }
            checked = true;
        }
        const auto bytes = fileBytes(swap);
        bool written = false;
        plainSeconds += secondsOf([&] { written = plainWrite(plain, bytes); }) *
                        static_cast<double>(run.bytes) / static_cast<double>(bytes.size());
        if (!written) {
            state.SkipWithError("the plain write failed");
            break;
        }
        std::filesystem::remove(swap);
        std::filesystem::remove(plain);
    }
    session.stop();
    if (runSeconds <= 0 || plainSeconds <= 0)
        return;
    const double runRate = static_cast<double>(runBytes) / runSeconds;
    state.counters["bytes_per_second"] = runRate;
    state.counters["x_top_rate"] = runRate / kTopStreamBytesPerSecond;
    state.counters["vs_plain_write"] = plainSeconds / runSeconds;
}

BENCHMARK(BM_RecorderRun)
    ->ArgName("MiB")
    ->Arg(16)
    ->Arg(128)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
