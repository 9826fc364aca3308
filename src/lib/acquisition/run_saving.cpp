/*
 * Turns oscilloscope and recorder acquisition headers into the RecordingValues stored with a
 * recording, and writes sweeps, frame swap files and stream swap files as recordings through
 * writeRecording. The swap-file savers open the swap file as the record's data source at offset 0,
 * so the saved samples are read straight from it.
 */
#include "acquisition/run_saving.h"

#include "recordings/hk_format.h"
#include "recordings/hk_recording.h"

#include <algorithm>

namespace harvik::acquisition {
namespace {

constexpr double kSecondsPerDay = 86400.0;

void setTrigger(RecordingValues& v, std::uint8_t kind, std::uint8_t edge, std::int8_t channel) {
    // Maps the raw header codes onto flags: kind 0 clears Trigger, edge 0 sets TriggerEdge, kind 2
    // sets TriggerType, and kind 3 stores channel 8 in place of the header's channel.
    v.Trigger = kind != 0;
    v.TriggerEdge = edge == 0;
    v.TriggerType = kind == 2;
    v.TriggerCh = kind == 3 ? std::int8_t{8} : channel;
}

RecordingValues timeRange(double rate, double samples, double preTrigger) {
    RecordingValues v;
    // A non-positive rate leaves all values at their defaults instead of dividing by it.
    if (rate <= 0)
        return v;
    v.Frec = rate;
    v.ZoomIndex = kZoomIndexOneToOne; // the whole run in view
    // Times are in seconds relative to the trigger, and totalRunTime is in days. Rate 1000 with
    // 1000 samples and preTrigger 100 gives SigMin -0.1, SigMax 0.899, and totalRunTime 1/86400.
    v.SigMin = -preTrigger / rate;
    // max with 1 keeps an empty run's SigMax at -preTrigger / rate.
    v.SigMax = (std::max(samples, 1.0) - 1 - preTrigger) / rate;
    v.totalRunTime = samples / rate / kSecondsPerDay;
    return v;
}

Status save(SignalRecord& record, const std::filesystem::path& out) {
    return writeRecording(out, record, RecordingAttachments{});
}

// A record of the given kind whose data lie from offset 0 of the swap file.
Result<SignalRecord> recordOfSwapFile(RecordingKind kind, const std::filesystem::path& swapFile) {
    auto opened = FileByteSource::open(swapFile);
    if (!opened)
        return opened.failure();
    SignalRecord record;
    record.openedFile(kind, swapFile, std::unique_ptr<ByteSource>(std::move(*opened)), 0);
    return record;
}

} // namespace

RecordingValues valuesFor(const OscAcqSettings& h) {
    RecordingValues v = timeRange(h.Rate, h.Length, h.PreTrigger);
    v.RecordOsc = h.Length;
    v.PreTriggerOsc = h.PreTrigger;
    setTrigger(v, h.TriggerKind, h.Edge, h.TriggerChannel);
    return v;
}

RecordingValues valuesFor(const StreamAcqSettings& h) {
    RecordingValues v = timeRange(h.Rate, h.RecordedSamples, h.PreTrigger);
    v.WindowRec = h.Interval;
    v.PreTriggerRec = h.PreTrigger;
    // An Interval of 0 is treated as 1, giving a signal length of 0.
    v.SigLenRec = h.Rate > 0 ? (std::max<double>(h.Interval, 1) - 1) / h.Rate : 0;
    setTrigger(v, h.TriggerKind, h.Edge, h.TriggerChannel);
    return v;
}

Status saveSweep(const Sweep& sweep, const std::filesystem::path& out) {
    SignalRecord record;
    record.beginRun(RecordingKind::Oscilloscope);
    record.values() = valuesFor(sweep.header);
    record.showSweep(sweep);
    return save(record, out);
}

Status saveFrames(const std::filesystem::path& swapFile, const FrameTable& frames,
                  const std::filesystem::path& out) {
    auto opened = recordOfSwapFile(RecordingKind::Frames, swapFile);
    if (!opened)
        return opened.failure();
    SignalRecord& record = *opened;
    record.frames() = frames;
    // The last frame is shown, and its header supplies the base values; a failure to show it is
    // returned.
    if (auto shown = record.showFrame(frames.count()); !shown)
        return shown;
    RecordingValues values = valuesFor(record.sweep()->header);
    // The run time is summed over every frame's own length and rate. Frames that fail to read, or
    // that have no rate, add nothing.
    values.totalRunTime = 0;
    for (std::size_t k = 1; k <= frames.count(); ++k) {
        auto frame = readFrame(**record.dataSource(), 0, frames, k);
        if (frame && frame->header.Rate > 0)
            values.totalRunTime += frame->header.Length / frame->header.Rate / kSecondsPerDay;
    }
    record.values() = values;
    return save(record, out);
}

Status saveStream(const std::filesystem::path& swapFile, const StreamAcqSettings& header,
                  const std::filesystem::path& out) {
    auto opened = recordOfSwapFile(RecordingKind::Recorder, swapFile);
    if (!opened)
        return opened.failure();
    SignalRecord& record = *opened;
    // The header carries the recovered RecordedBytes and RecordedSamples, and it is set on the
    // record before the values are derived from it.
    record.setStreamHeader(header);
    record.values() = valuesFor(header);
    return save(record, out);
}

} // namespace harvik::acquisition
