#include "cli/record_run.h"

#include "acquisition/end_messages.h"
#include "acquisition/frame_swap.h"
#include "acquisition/run_saving.h"
#include "acquisition/stream_recorder.h"
#include "acquisition/sweep_capture.h"
#include "decoding/stream_layout.h"
#include "device/calibration.h"
#include "device/start_commands.h"
#include "util/rounding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace harvik::cli {
namespace {

using namespace harvik::acquisition;
using Clock = std::chrono::steady_clock;

// The range of a channel the user gave no code for: the smallest that holds this many volts.
constexpr double kDefaultFullScaleVolts = 50;
// How long past a sweep's own duration the device may take to find its trigger.
constexpr auto kTriggerWait = std::chrono::seconds(5);
// The recorder window stored with a stream, in samples.
constexpr std::uint16_t kRecorderWindow = 1000;
// A fast simulated device loses nothing while its reader waits for room in the ring, so a
// full ring only holds it back instead of ending the run.
constexpr int kFastOverrunWaitMs = 2000;

constexpr const char* kNoTriggerText = "no trigger came: nothing was recorded";

template <class Done> bool pollUntil(Done done, Clock::time_point deadline) {
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Clock::duration wallSeconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

void noteChange(std::vector<std::string>& notes, const char* what, double asked, double got,
                const char* unit) {
    if (std::abs(asked - got) > 1e-9 * std::max(std::abs(asked), 1.0))
        notes.push_back(std::string(what) + " " + number(asked) + unit + " -> " + number(got) +
                        unit);
}

// Channels, ranges and trigger, alike in sweep and stream headers.
template <class Header>
void setChannels(Header& h, const RecordRequest& r, const device::Calibration& calibration) {
    for (std::uint8_t ch : r.channels)
        h.Enabled[ch] = 1;
    for (std::size_t i = 0; i < h.Range.size(); ++i)
        h.Range[i] = r.ranges[i].value_or(static_cast<std::uint8_t>(
            device::ChooseRange(calibration, static_cast<int>(i), kDefaultFullScaleVolts)));
    h.Edge = r.rising ? 1 : 0;
    h.TriggerKind = static_cast<std::uint8_t>(r.triggerChannel ? device::TriggerKind::Level
                                                               : device::TriggerKind::None);
    h.TriggerChannel = r.triggerChannel ? static_cast<std::int8_t>(*r.triggerChannel) : -1;
    h.PreTrigger = static_cast<std::int32_t>(r.preTrigger);
    h.Rate = r.rate;
}

// The trigger level in volts as a code of the trigger channel's range on one converter path.
template <class Header>
std::uint16_t levelCode(const Header& h, const RecordRequest& r,
                        const device::Calibration& calibration, device::ConverterPath path) {
    if (!r.triggerChannel)
        return 0;
    const int ch = *r.triggerChannel;
    return device::VoltsToCode(calibration, h.Range[ch], ch, r.levelVolts, path, true);
}

// Samples per channel that `seconds` hold at `rate`, at least one.
std::uint64_t samplesIn(double seconds, double rate) {
    return static_cast<std::uint64_t>(std::clamp(roundEven(seconds * rate), 1.0, 4294967295.0));
}

OscAcqSettings sweepSettings(const RecordRequest& r, const device::Calibration& calibration) {
    OscAcqSettings s;
    setChannels(s, r, calibration);
    s.Length = r.length.value_or(static_cast<std::uint32_t>(samplesIn(r.seconds, r.rate)));
    s.TriggerLevel = levelCode(s, r, calibration, device::ConverterPath::First);
    return s;
}

StreamAcqSettings streamSettings(const RecordRequest& r, const device::Calibration& calibration) {
    StreamAcqSettings s;
    setChannels(s, r, calibration);
    s.Interval = kRecorderWindow;
    s.Level1 = levelCode(s, r, calibration, device::ConverterPath::First);
    s.Level2 = levelCode(s, r, calibration, device::ConverterPath::Second);
    // A recorder run records input L whether it was listed or not, so its threshold is set
    // every time: otherwise L would stay at one level and hide the first-cylinder mark.
    const std::uint16_t threshold =
        device::VoltsToProbeCode(calibration, s.Range[kInputLChannel], r.lThresholdVolts);
    s.LogicWord = static_cast<std::uint16_t>(
        (threshold & 0xFFFC) | (r.lThresholdVolts > 0 ? 1 : 0) | (r.lAnalogue ? 2 : 0));
    return s;
}

template <class Header>
std::vector<std::string> corrections(const RecordRequest& r, const Header& corrected) {
    std::vector<std::string> notes;
    noteChange(notes, "rate", r.rate, corrected.Rate, " Hz");
    noteChange(notes, "pre-trigger", r.preTrigger, corrected.PreTrigger, " samples");
    return notes;
}

std::vector<std::string> sweepCorrections(const RecordRequest& r, const OscAcqSettings& asked,
                                          const OscAcqSettings& corrected) {
    std::vector<std::string> notes = corrections(r, corrected);
    noteChange(notes, "length", asked.Length, corrected.Length, " samples");
    return notes;
}

// The stream header cut to the fewest stream bytes that hold `samples` samples per channel
// (unchanged when it holds no more than that).
StreamAcqSettings cutTo(StreamAcqSettings h, std::uint64_t samples) {
    if (h.RecordedSamples <= samples)
        return h;
    std::uint64_t low = 0, high = h.RecordedBytes; // RecordedSamples(h, high) > samples
    while (high - low > 1) {
        const std::uint64_t mid = low + (high - low) / 2;
        (RecordedSamples(h, mid) >= samples ? high : low) = mid;
    }
    h.RecordedBytes = static_cast<std::uint32_t>(high);
    h.RecordedSamples = static_cast<std::uint32_t>(RecordedSamples(h, high));
    return h;
}

// One sweep, or the reason there is none: a failed transfer, or no trigger in time.
Result<Sweep> captureSweep(SweepCapture& capture, OscAcqSettings settings,
                           const device::Calibration& calibration) {
    SweepResult result;
    // The handler runs on the worker; joining it in wait() orders its write before the read.
    if (!capture.startScope(settings, calibration, false,
                            [&result](SweepResult r) { result = std::move(r); }))
        return Error::device(sweepReadText());
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(capture.expectedMs()) + kTriggerWait;
    if (!pollUntil([&] { return !capture.running(); }, deadline))
        capture.stop();
    capture.wait();
    if (result.status)
        return std::move(result.sweep);
    if (result.status.kind() == ErrorKind::Cancelled)
        return Error::device(kNoTriggerText);
    Error failed = toError(sweepReadMessage());
    failed.message += "\n" + result.status.error();
    return failed;
}

Result<RecordOutcome> recordSweep(device::DeviceSession& session, const RecordRequest& r,
                                  const std::filesystem::path& out) {
    SweepCapture capture(session.link());
    const OscAcqSettings asked = sweepSettings(r, session.calibration());
    auto sweep = captureSweep(capture, asked, session.calibration());
    if (!sweep)
        return sweep.failure();
    if (auto saved = saveSweep(*sweep, out); !saved)
        return saved.failure();
    RecordOutcome outcome;
    outcome.kind = RecordingKind::Oscilloscope;
    outcome.rate = sweep->header.Rate;
    outcome.samples = sweep->header.Length;
    outcome.corrections = sweepCorrections(r, asked, sweep->header);
    return outcome;
}

Result<RecordOutcome> recordFrames(device::DeviceSession& session, const RecordRequest& r,
                                   const std::filesystem::path& swapFile,
                                   const std::filesystem::path& out) {
    FrameSwapFile swap;
    if (auto created = swap.create(swapFile); !created)
        return created.failure();
    SweepCapture capture(session.link());
    const OscAcqSettings asked = sweepSettings(r, session.calibration());
    const auto deadline = Clock::now() + wallSeconds(r.seconds);
    RecordOutcome outcome;
    outcome.kind = RecordingKind::Frames;
    Status failed;
    do {
        auto sweep = captureSweep(capture, asked, session.calibration());
        if (!sweep) {
            failed = sweep.failure();
            break;
        }
        if (auto appended = swap.append(*sweep); !appended) {
            failed = appended;
            break;
        }
        if (outcome.frames++ == 0) {
            outcome.rate = sweep->header.Rate;
            outcome.corrections = sweepCorrections(r, asked, sweep->header);
        }
        outcome.samples += sweep->header.Length;
    } while (r.fast ? static_cast<double>(outcome.samples) < r.seconds * outcome.rate
                    : Clock::now() < deadline);
    // Frames that arrived before a failure are kept.
    if (outcome.frames > 0)
        if (auto saved = saveFrames(swapFile, swap.frames(), out); !saved)
            return saved.failure();
    if (!failed)
        return failed.failure();
    return outcome;
}

Result<RecordOutcome> recordStream(device::DeviceSession& session, const RecordRequest& r,
                                   const std::filesystem::path& swapFile,
                                   const std::filesystem::path& out) {
    StreamAcqSettings settings = streamSettings(r, session.calibration());
    RecorderTuning tuning;
    if (r.fast)
        tuning.overrunWaitMs = kFastOverrunWaitMs;
    StreamRecorder recorder(session.link(), tuning);
    const int started = recorder.start(settings, session.calibration(), swapFile, false, {});
    if (started != kStreamOk)
        return toError(streamStartMessage(started, swapFile));

    // Until the samples asked for have come from the trigger on, with time to spare for the
    // trigger search; the recording is cut to them below.
    const std::uint64_t target = samplesIn(r.seconds, settings.Rate);
    const auto deadline = Clock::now() + wallSeconds(r.seconds) + kTriggerWait;
    pollUntil(
        [&] {
            return !recorder.running() ||
                   RecordedSamples(settings, recorder.receivedBytes()) >= target;
        },
        deadline);
    recorder.stop();
    recorder.wait();

    const StreamSummary& summary = recorder.summary();
    const auto ended = streamEndMessage(summary.end, summary.readError, summary.writeError,
                                        summary.streamResult, swapFile);
    if (summary.settings.RecordedSamples == 0)
        return ended ? toError(*ended) : Error::device(kNoTriggerText);
    // The run stops a little after the samples asked for; the recording holds just those.
    const StreamAcqSettings header = cutTo(summary.settings, target);
    if (auto saved = saveStream(swapFile, header, out); !saved)
        return saved.failure();
    if (ended)
        return toError(*ended);
    RecordOutcome outcome;
    outcome.kind = RecordingKind::Recorder;
    outcome.rate = header.Rate;
    outcome.samples = header.RecordedSamples;
    outcome.corrections = corrections(r, header);
    return outcome;
}

} // namespace

Result<RecordOutcome> recordToFile(device::DeviceSession& session, const RecordRequest& request,
                                   const std::filesystem::path& swapFile,
                                   const std::filesystem::path& out) {
    switch (request.mode) {
    case RecordingKind::Oscilloscope:
        return recordSweep(session, request, out);
    case RecordingKind::Frames:
        return recordFrames(session, request, swapFile, out);
    case RecordingKind::Recorder:
        return recordStream(session, request, swapFile, out);
    }
    return Error::internal("unknown mode");
}

} // namespace harvik::cli
