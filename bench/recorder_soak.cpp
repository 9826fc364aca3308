// A soak run of the recorder: the simulated device streams in real time, eight channels at the
// device's top stream rate, for the minutes given, while on every paced redraw the chart source
// grows and the chart's views are read as the oscilloscope window reads them (the recorder
// window decoded, the last seconds and the whole run as min/max columns). Then the swap file is
// checked byte for byte against what the device sent.
//
//     recorder_soak --minutes 60
//
// Reports the bytes lost between the device and the swap file (the exit status is 1 when any
// is, or when the run ended early), the resident memory every minute (peak, and whether it
// stays flat after the first minute but for the overview's own growth, which is 4.3 MiB a
// minute at this rate) and the longest pause between redraws. The last line is a plain
// summary.

#include "acquisition/end_messages.h"
#include "acquisition/stream_recorder.h"
#include "chart/series_trace.h"
#include "counting_transport.h"
#include "device/device_session.h"
#include "process_memory.h"
#include "recorder_files.h"
#include "scope/acq_records.h"
#include "scope/rate_table.h"
#include "scope/stream_chart_source.h"
#include "sim/make_simulated_device.h"
#include "sim_stream_check.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace harvik;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kChannels = 8;
constexpr int kChartWidth = 1200;    // pixel columns of a chart view
constexpr double kRecentSeconds = 4; // the zoomed-out view of the latest data
constexpr auto kMemoryInterval = std::chrono::seconds(1);
constexpr int kSamplesPerMinute = 60; // memory samples
constexpr double kEntryBytes = 8;     // an overview entry: a float minimum and maximum
// Resident memory may grow after the first minute by the overview's growth and this much.
constexpr double kFlatAllowance = 4 << 20;
constexpr double kMiB = 1 << 20;
constexpr int kLostExit = 1;
constexpr int kUsageExit = 2;

constexpr const char* kUsage = "usage: recorder_soak --minutes M   (M may be fractional)";

std::optional<double> minutesArgument(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--minutes")
        return std::nullopt;
    char* end = nullptr;
    const double minutes = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(minutes > 0))
        return std::nullopt;
    return minutes;
}

// The stream header the window starts a run with: all eight channels and input L on, no
// trigger, the recorder's top rate for eight channels.
StreamAcqSettings soakSettings(const device::Calibration& calibration) {
    scope::ChannelSetup channels;
    channels.logic.on = true;
    scope::SweepSettings sweep;
    sweep.mode = RecordingKind::Recorder;
    sweep.rate = scope::rateLimit(sweep.mode, kChannels);
    const sensors::SensorCatalogue sensors;
    return scope::streamAcqSettings({channels, sweep, calibration, sensors});
}

// Bytes the min/max overview of `series` series holds for `samples` samples each.
double overviewBytes(unsigned series, std::uint64_t samples) {
    double entries = 0;
    for (unsigned level = 0; MinMaxOverview::entrySamples(level) <= samples; ++level)
        entries += static_cast<double>(samples / MinMaxOverview::entrySamples(level));
    return entries * series * kEntryBytes;
}

// The redraw requests of the recorder's pacer, handed to the thread that draws (the window's
// queued call).
class RedrawMailbox {
public:
    void post(std::uint64_t bytes, std::uint64_t samples) {
        {
            std::lock_guard lock(mutex_);
            pending_ = Request{bytes, samples};
        }
        posted_.notify_one();
    }

    struct Request {
        std::uint64_t bytes = 0;
        std::uint64_t samples = 0;
    };
    // The pending request, waiting for one until `deadline`.
    std::optional<Request> take(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        posted_.wait_until(lock, deadline, [this] { return pending_.has_value(); });
        return std::exchange(pending_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::optional<Request> pending_;
};

// What the window does on a redraw: the chart source takes the new data, then the views the
// user may look at are read.
class ChartReader {
public:
    ChartReader(acquisition::StreamRecorder& recorder, const StreamAcqSettings& header)
        : recorder_(recorder), source_(header, {}), window_(std::max<double>(header.Interval, 2)),
          recent_(kRecentSeconds * header.Rate) {}

    void redraw(const RedrawMailbox::Request& request) {
        if (!source_.grow(std::make_unique<GrowingFileSource>(recorder_, 0, request.bytes),
                          request.samples))
            ++failures_;
        // The recorder window decoded, the recent seconds and, once the run is longer, the
        // whole run as columns.
        const auto end = static_cast<double>(request.samples);
        const std::array<double, 3> firsts = {end - window_, end - recent_, 0};
        const std::size_t views = end > recent_ ? 3 : 2;
        for (std::size_t v = 0; v < views; ++v) {
            const chart::ViewWindow view{std::max(0.0, firsts[v]), end, kChartWidth};
            if (!chart::traceView(source_, view))
                ++failures_;
        }
    }

    std::uint64_t failures() const { return failures_; }

private:
    acquisition::StreamRecorder& recorder_;
    scope::StreamChartSource source_;
    double window_;
    double recent_;
    std::uint64_t failures_ = 0;
};

// The times between the starts of successive redraws, and the longest redraw.
struct RedrawTimes {
    std::uint64_t count = 0;
    Clock::duration longestPause{};
    Clock::duration longestRedraw{};
    Clock::time_point first, last;

    void add(Clock::time_point start, Clock::time_point end) {
        if (count++ == 0)
            first = start;
        else
            longestPause = std::max(longestPause, start - last);
        last = start;
        longestRedraw = std::max(longestRedraw, end - start);
    }
    double meanPauseMs() const {
        return count > 1 ? 1e3 * Seconds(last - first).count() / static_cast<double>(count - 1) : 0;
    }
};

double ms(Clock::duration d) {
    return 1e3 * Seconds(d).count();
}

void printMemory(const std::string& when, const bench::ProcessMemory& m, double overview) {
    std::printf("%s: resident %.1f MiB (anonymous %.1f, file pages %.1f), peak %.1f MiB, heap "
                "%.1f MiB in use of %.1f, overview about %.1f MiB\n",
                when.c_str(), m.resident / kMiB, m.anonymous / kMiB, m.fileBacked / kMiB,
                m.peakResident / kMiB, m.heapInUse / kMiB, m.heapHeld / kMiB, overview / kMiB);
    std::fflush(stdout);
}

struct MemoryLog {
    std::vector<bench::ProcessMemory> samples; // one a second from the start
    std::vector<std::uint64_t> streamSamples;  // the stream's samples per channel at each

    void take(std::uint64_t streamed, unsigned series) {
        auto memory = bench::readProcessMemory();
        if (!memory)
            return;
        samples.push_back(*memory);
        streamSamples.push_back(streamed);
        const std::size_t second = samples.size() - 1;
        if (second == 0 || second % kSamplesPerMinute == 0)
            printMemory(second == 0 ? std::string("run started")
                                    : "minute " + std::to_string(second / kSamplesPerMinute),
                        *memory, overviewBytes(series, streamed));
    }
};

// Redraws as the pacer asks, and samples the memory every second, until `finish` or the end
// of the run. Returns the stream's samples per channel at the last redraw.
std::uint64_t redrawUntil(Clock::time_point finish, acquisition::StreamRecorder& recorder,
                          RedrawMailbox& mailbox, ChartReader& chart, unsigned series,
                          RedrawTimes& times, MemoryLog& memory) {
    std::uint64_t streamed = 0;
    auto nextMemory = Clock::now();
    while (recorder.running()) {
        const auto now = Clock::now();
        if (now >= nextMemory) {
            memory.take(streamed, series);
            nextMemory += kMemoryInterval;
        }
        if (now >= finish)
            break;
        if (const auto request = mailbox.take(std::min(nextMemory, finish))) {
            const auto start = Clock::now();
            chart.redraw(*request);
            recorder.redrawDone();
            times.add(start, Clock::now());
            streamed = request->samples;
        }
    }
    return streamed;
}

unsigned long long count(std::uint64_t n) {
    return static_cast<unsigned long long>(n);
}

// The bytes the device sent against those in the swap file as it sent them (everything from
// the first byte that differs on counts as lost). False when any is lost, the file could not
// be checked or the run ended early.
bool reportBytes(std::uint64_t sent, const acquisition::StreamSummary& summary,
                 const sim::SimulatedDevice& device, const std::filesystem::path& swap,
                 std::uint64_t& lost) {
    const std::uint64_t recorded = summary.settings.RecordedBytes;
    const auto agreed = bench::bytesAsSimulated(device, swap);
    const std::uint64_t kept = agreed ? std::min(*agreed, recorded) : 0;
    lost = sent > kept ? sent - kept : 0;
    bool good = lost == 0 && agreed;
    if (!agreed)
        std::printf("swap file not checked: %s\n", agreed.error().c_str());
    else if (*agreed < recorded)
        std::printf("the swap file departs from the device's stream at byte %llu\n",
                    count(*agreed));
    if (const auto ended = acquisition::streamEndMessage(
            summary.end, summary.readError, summary.writeError, summary.streamResult, swap)) {
        std::printf("the run ended early: %s\n", ended->text.c_str());
        good = false;
    }
    std::printf("bytes: sent %llu, received %llu, recorded %llu, as sent %llu, lost %llu\n",
                count(sent), count(summary.receivedBytes), count(recorded), count(kept),
                count(lost));
    return good;
}

// Resident memory after the first minute set against the overview's growth; empty for a run
// of a minute or less.
std::string reportFlatness(const MemoryLog& memory, unsigned series, std::uint64_t streamed) {
    if (memory.samples.size() <= kSamplesPerMinute + 1)
        return {};
    const auto& minute = memory.samples[kSamplesPerMinute];
    const double grown =
        static_cast<double>(memory.samples.back().resident) - static_cast<double>(minute.resident);
    const double overviewGrown = overviewBytes(series, streamed) -
                                 overviewBytes(series, memory.streamSamples[kSamplesPerMinute]);
    const bool flat = grown <= overviewGrown + kFlatAllowance;
    std::printf("after the first minute (resident %.1f MiB): grown %.1f MiB, the overview "
                "%.1f MiB\n",
                minute.resident / kMiB, grown / kMiB, overviewGrown / kMiB);
    return flat ? ", flat after minute 1 but for the overview"
                : ", NOT flat after minute 1: growing beyond the overview";
}

} // namespace

int main(int argc, char** argv) {
    const auto minutes = minutesArgument(argc, argv);
    if (!minutes) {
        std::fprintf(stderr, "%s\n", kUsage);
        return kUsageExit;
    }
    bench::ScratchDir scratch;
    sim::SimOptions options; // real time
    auto device = sim::makeSimulatedDevice(options);
    if (scratch.path().empty() || !device) {
        std::fprintf(stderr, "no scratch folder or simulated device\n");
        return kLostExit;
    }
    bench::CountingTransport transport(**device);
    device::DeviceSession session(transport);
    if (!session.start().open) {
        std::fprintf(stderr, "the simulated device did not start\n");
        return kLostExit;
    }
    const auto swap = scratch.path() / "Swap.swp";

    acquisition::StreamRecorder recorder(session.link());
    RedrawMailbox mailbox;
    acquisition::StreamCallbacks callbacks;
    callbacks.redraw = [&mailbox](std::uint64_t bytes, std::uint64_t samples) {
        mailbox.post(bytes, samples);
    };
    StreamAcqSettings settings = soakSettings(session.calibration());
    const auto before = bench::readProcessMemory();
    const std::uint64_t sentBefore = transport.bulkBytes();
    const int started =
        recorder.start(settings, session.calibration(), swap, false, std::move(callbacks));
    if (started != acquisition::kStreamOk) {
        std::fprintf(stderr, "%s\n", acquisition::streamStartMessage(started, swap).text.c_str());
        return kLostExit;
    }
    const auto finish =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(*minutes * 60));
    const unsigned series = overviewSeriesCount(settings);
    std::printf("recorder soak: %.2f min, %d channels and L at %.0f Hz, %.0f bytes a second\n",
                *minutes, kChannels, settings.Rate, 1.5 * kChannels * settings.Rate);
    if (before)
        printMemory("before the run", *before, 0);

    ChartReader chart(recorder, settings);
    RedrawTimes times;
    MemoryLog memory;
    const std::uint64_t streamed =
        redrawUntil(finish, recorder, mailbox, chart, series, times, memory);
    recorder.stop();
    recorder.wait();

    std::uint64_t lost = 0;
    const bool good =
        reportBytes(transport.bulkBytes() - sentBefore, recorder.summary(), **device, swap, lost);
    std::printf("redraws: %llu, mean pause %.1f ms, longest pause %.1f ms, longest redraw "
                "%.1f ms, failed chart reads %llu\n",
                count(times.count), times.meanPauseMs(), ms(times.longestPause),
                ms(times.longestRedraw), count(chart.failures()));
    const bench::ProcessMemory end =
        memory.samples.empty() ? bench::ProcessMemory{} : memory.samples.back();
    printMemory("end of run", end, overviewBytes(series, streamed));
    const std::string flatness = reportFlatness(memory, series, streamed);
    std::printf("soak %s: %.2f min, %llu bytes lost, resident peak %.1f MiB final %.1f MiB%s, "
                "longest pause %.0f ms\n",
                good ? "passed" : "FAILED", *minutes, count(lost), end.peakResident / kMiB,
                end.resident / kMiB, flatness.c_str(), ms(times.longestPause));
    session.stop();
    return good ? 0 : kLostExit;
}
