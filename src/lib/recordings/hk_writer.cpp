// The .hk writer: the chunks in their fixed order, the data of the whole recording or of a
// section, written under "<target>.tmp" and renamed over the target when complete.

#include "recordings/hk_copy.h"
#include "recordings/hk_extent.h"
#include "recordings/hk_format.h"
#include "recordings/hk_recording.h"
#include "recordings/messages.h"
#include "util/atomic_file.h"

#include <cerrno>
#include <limits>
#include <string>
#include <sys/stat.h>

namespace harvik {
namespace {

// A chunk header stores its length in 32 bits, so any chunk or frame end offset above this fails
// as a write error instead of being truncated.
constexpr std::uint64_t kMaxChunkLength = std::numeric_limits<std::uint32_t>::max();

// What the data chunks of the file hold.
struct DataPlan {
    RecordingKind kind = RecordingKind::Oscilloscope;
    RecordingValues values;
    std::optional<Sweep> sweep;     // kind 0
    StreamAcqSettings streamHeader; // kind 2
    ByteSource* source = nullptr;   // kinds 1 and 2: where the copied bytes are
    // copyOffset is an absolute offset in the source; copyLength bytes from there are copied
    // unchanged into the data chunk.
    std::uint64_t copyOffset = 0;
    std::uint64_t copyLength = 0;
    // Set only by planSection; writeSettingsChunks prefers it over the attached ruler.
    std::optional<RulerRecord> cutRuler; // the ruler moved into a section
};

// Plans the whole recording. An oscilloscope recording keeps its sweep in memory, while frame and
// stream recordings copy their data area from the data source starting at dataOffset. A frame
// recording copies up to the last frame's end offset, a stream its RecordedBytes. A missing sweep
// or zero frames gives the nothing-to-save error.
Result<DataPlan> planWhole(SignalRecord& record, RecordingKind kind) {
    DataPlan plan;
    plan.kind = kind;
    plan.values = record.values();
    const Error nothing = Error::badInput(std::string(kNothingToSaveMessage));
    if (kind == RecordingKind::Oscilloscope) {
        if (!record.sweep())
            return nothing;
        plan.sweep = *record.sweep();
        return plan;
    }
    if (kind == RecordingKind::Frames && record.frames().count() == 0)
        return nothing;
    auto source = record.dataSource();
    if (!source)
        return source.failure();
    plan.source = *source;
    plan.copyOffset = record.dataOffset();
    if (kind == RecordingKind::Frames) {
        plan.copyLength = record.frames().endOffsets().back();
    } else {
        plan.streamHeader = record.streamHeader();
        plan.copyLength = plan.streamHeader.RecordedBytes;
    }
    return plan;
}

// Plans a section between start and end, taken from the selection or else from the visible window:
// with WinStr 2.0 and WinLen 0.5 the section runs from 2.0 to 2.5. A stream is cut by byte range
// and still copied from the source. An oscilloscope sweep, or the frame currently shown of a frame
// recording, is cut in memory. Values and ruler are then recomputed for the cut using the cut's
// rate.
Result<DataPlan> planSection(SignalRecord& record, RecordingKind kind,
                             const RecordingAttachments& attachments, const WriteOptions& options) {
    const RecordingValues& whole = record.values();
    const bool selection = options.extent == Extent::Selection;
    const double start = selection ? options.selectionStart : whole.WinStr;
    const double end = selection ? options.selectionEnd : whole.WinStr + whole.WinLen;
    DataPlan plan;
    // A frame recording's section is an oscilloscope recording of the frame shown.
    plan.kind = kind == RecordingKind::Recorder ? kind : RecordingKind::Oscilloscope;
    double rate = 0;
    SampleCut cut;
    if (plan.kind == RecordingKind::Oscilloscope) {
        if (!record.sweep())
            return Error::badInput(std::string(kNothingToSaveMessage));
        auto range = cutRange(record.sweep()->header.Length, start, end);
        if (!range)
            return range.failure();
        cut = *range;
        auto sweep = cutSweep(*record.sweep(), cut);
        if (!sweep)
            return sweep.failure();
        plan.sweep = std::move(*sweep);
        rate = plan.sweep->header.Rate;
    } else {
        auto range = cutRange(record.streamHeader().RecordedSamples, start, end);
        if (!range)
            return range.failure();
        cut = *range;
        auto source = record.dataSource();
        if (!source)
            return source.failure();
        const StreamCut stream = cutStream(record.streamHeader(), cut);
        plan.streamHeader = stream.header;
        plan.source = *source;
        // cutStream gives the byte offset within the stream data, so the source's data offset is
        // added to address the file.
        plan.copyOffset = record.dataOffset() + stream.byteOffset;
        plan.copyLength = stream.header.RecordedBytes;
        rate = stream.header.Rate;
    }
    plan.values = cutValues(whole, plan.kind, cut, rate);
    // The ruler is moved relative to the section's start, and an absent ruler is cut as a default
    // one.
    plan.cutRuler = cutRuler(attachments.ruler.value_or(RulerRecord{}), start, whole, plan.values);
    return plan;
}

// The channels the file records: those of the sweep or stream header, and input L with a
// stream; each with its settings from the record, or defaults when it has none.
std::vector<ChannelSettings> recordedChannels(const SignalRecord& record, const DataPlan& plan) {
    // The enabled flags come from the plan's own header first. A whole frame recording has no plan
    // sweep, so it falls back to the record's sweep; with neither, all channels stay off.
    ChannelBytes enabled{};
    if (plan.kind == RecordingKind::Recorder)
        enabled = plan.streamHeader.Enabled;
    else if (plan.sweep)
        enabled = plan.sweep->header.Enabled;
    else if (record.sweep())
        enabled = record.sweep()->header.Enabled;
    std::vector<ChannelSettings> out;
    // The loop includes kInputLChannel, which is recorded only for a stream. For example, a sweep
    // with channels 0 and 2 enabled yields two entries, in channel order.
    for (std::uint8_t c = 0; c <= kInputLChannel; ++c) {
        const bool recorded =
            c == kInputLChannel ? plan.kind == RecordingKind::Recorder : enabled[c] != 0;
        if (!recorded)
            continue;
        const auto& all = record.channels();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const ChannelSettings& s) { return s.channel == c; });
        ChannelSettings settings;
        settings.channel = c;
        // A channel with no stored settings still gets an entry, default-built but carrying its
        // number.
        out.push_back(it != all.end() ? *it : settings);
    }
    return out;
}

// Thin wrapper over the atomic writer that turns every failed write into the write-failed message
// for the target. It holds the target path by reference, so the path must outlive it.
class ChunkFile {
public:
    ChunkFile(AtomicFileWriter& out, const std::filesystem::path& target)
        : out_(out), target_(target) {}

    Status raw(std::span<const std::uint8_t> bytes) {
        if (auto written = out_.write(bytes); !written)
            return Error::file(writeFailedMessage(target_));
        return {};
    }
    // Writes only the chunk header. For the frame area and stream bytes the caller streams the
    // payload afterwards, so length must match what follows.
    Status header(ChunkId id, std::uint16_t version, std::uint64_t length) {
        if (length > kMaxChunkLength)
            return Error::file(writeFailedMessage(target_));
        ByteWriter h;
        ChunkHeader{static_cast<std::uint16_t>(id), version, static_cast<std::uint32_t>(length)}
            .serialize(h);
        return raw(h.data());
    }
    Status chunk(ChunkId id, std::uint16_t version, const ByteWriter& payload) {
        if (auto h = header(id, version, payload.size()); !h)
            return h;
        return raw(payload.data());
    }
    // Serializes into a buffer first, since the header needs the payload's length before the
    // payload.
    template <class Record> Status record(ChunkId id, const Record& r, std::uint16_t version = 0) {
        ByteWriter payload;
        r.serialize(payload);
        return chunk(id, version, payload);
    }
    // An absent record writes no chunk at all and counts as success.
    template <class Record> Status optional(ChunkId id, const std::optional<Record>& r) {
        return r ? record(id, *r) : Status{};
    }
    std::uint64_t position() const { return out_.bytesWritten(); }

private:
    AtomicFileWriter& out_;
    const std::filesystem::path& target_;
};

// Chunks go in a fixed order: magic, values, channel table, definitions, and the three ruler
// chunks (defaults when absent). Then come the optional secondary view, comment, efficacy view and
// comparison view. Each step runs only while the previous one succeeded, so the first failure is
// returned and nothing after it is written.
Status writeSettingsChunks(ChunkFile& file, const SignalRecord& record, const DataPlan& plan,
                           const RecordingAttachments& a, const WriteOptions& options) {
    if (auto s = file.raw(kHkMagic); !s)
        return s;
    ByteWriter values;
    serializeValues(values, plan.values, plan.kind);
    // The values chunk id is the kind's numeric value plus one, so renumbering either enum changes
    // the file.
    const auto valuesId = static_cast<ChunkId>(static_cast<std::uint16_t>(plan.kind) + 1);
    if (auto s = file.chunk(valuesId, 0, values); !s)
        return s;

    const ChannelTable table{record.activeTab(), record.channelOn(),
                             recordedChannels(record, plan)};
    ByteWriter channels;
    serializeChannelTable(channels, table);
    if (auto s = file.chunk(ChunkId::Channels, kChannelsVersion, channels); !s)
        return s;
    ByteWriter definitions;
    serializeDefinitions(definitions, definitionsFor(table.channels, plan.kind,
                                                     {options.sensorCatalogue,
                                                      options.probeCatalogue, &a.definitions}));
    if (auto s = file.chunk(ChunkId::Definitions, 0, definitions); !s)
        return s;

    // A section's cut ruler wins over the attached one, which wins over a default ruler.
    const RulerRecord ruler = plan.cutRuler.value_or(a.ruler.value_or(RulerRecord{}));
    Status s = file.record(ChunkId::Ruler, ruler);
    if (s)
        s = file.record(ChunkId::RulerTableBox, a.rulerTableBox.value_or(BoxPosition{}));
    if (s)
        s = file.record(ChunkId::RulerSettings, a.rulerSettings.value_or(RulerSettingsRecord{}));
    if (s)
        s = file.optional(ChunkId::SecondaryView, a.secondaryView);
    if (s)
        s = file.optional(ChunkId::Comment, a.comment);
    if (s)
        s = file.optional(ChunkId::EfficacyView, a.efficacyView);
    if (s)
        s = file.optional(ChunkId::ComparisonView, a.comparisonView);
    return s;
}

// Writes the data chunks; returns the offset where the copied frame area or stream begins.
Result<std::uint64_t> writeDataChunks(ChunkFile& file, AtomicFileWriter& out,
                                      const std::filesystem::path& target,
                                      const SignalRecord& record, const DataPlan& plan,
                                      const CopyProgress& progress) {
    Status s;
    switch (plan.kind) {
    // An oscilloscope sweep is written whole from memory and has no copied area, so the returned
    // offset is 0.
    case RecordingKind::Oscilloscope: {
        ByteWriter samples;
        samples.bytes(plan.sweep->samples);
        s = file.record(ChunkId::SweepHeader, plan.sweep->header);
        if (s)
            s = file.chunk(ChunkId::SweepSamples, 0, samples);
        if (!s)
            return s.failure();
        return std::uint64_t{0};
    }
    case RecordingKind::Frames: {
        const auto& ends = record.frames().endOffsets();
        ByteWriter table;
        // The frame table holds the current frame, the frame count, then each frame's end offset
        // as 32 bits.
        table.u32le(static_cast<std::uint32_t>(record.currentFrame()));
        table.u32le(static_cast<std::uint32_t>(ends.size()));
        for (std::uint64_t end : ends) {
            if (end > kMaxChunkLength)
                return Error::file(writeFailedMessage(target));
            table.u32le(static_cast<std::uint32_t>(end));
        }
        s = file.chunk(ChunkId::FrameTable, 0, table);
        if (s)
            s = file.header(ChunkId::FrameArea, 0, plan.copyLength);
        break;
    }
    case RecordingKind::Recorder:
        s = file.record(ChunkId::StreamHeader, plan.streamHeader, kStreamHeaderVersion);
        if (s)
            s = file.header(ChunkId::StreamBytes, 0, plan.copyLength);
        break;
    }
    if (!s)
        return s.failure();
    // The position right after the last header is where the copied bytes land; savedInFull later
    // receives it to read from the new file.
    const std::uint64_t dataOffset = file.position();
    if (auto copied =
            copyBlocks(*plan.source, plan.copyOffset, plan.copyLength, out, target, progress);
        !copied)
        return copied.failure();
    return dataOffset;
}

bool isLive(DataSourceState state) {
    return state == DataSourceState::LiveFrames || state == DataSourceState::LiveStream;
}

bool isFile(DataSourceState state) {
    return state == DataSourceState::FileFrames || state == DataSourceState::FileStream;
}

} // namespace

// Compares device and inode, so two spellings of one file match. An empty path, or one stat cannot
// reach such as a target not yet created, is never the same file.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {};
    struct stat sb {};
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Status writeRecording(const std::filesystem::path& target, SignalRecord& record,
                      const RecordingAttachments& attachments, const WriteOptions& options) {
    const DataSourceState state = record.state();
    const auto kind = kindOfState(state);
    if (!kind)
        return Error::badInput(std::string(kNothingToSaveMessage));
    // A live recording's samples sit in its swap file, which cannot also be the destination.
    if (isLive(state) && sameFile(target, record.swapPath()))
        return Error::file(swapFileWriteMessage(target));
    const bool whole = options.extent == Extent::Whole;
    const bool replacesSource = isFile(state) && sameFile(target, record.sourceFile());
    // A section cannot replace the open source file it is cut from. A whole recording may, since
    // it goes to the temporary file and is only renamed over the source on commit.
    if (!whole && replacesSource)
        return Error::badInput(sectionIntoOpenFileMessage(target));

    auto plan = whole ? planWhole(record, *kind) : planSection(record, *kind, attachments, options);
    if (!plan)
        return plan.failure();
    auto out = AtomicFileWriter::create(target);
    if (!out)
        return Error::file(createFailedMessage(target));
    ChunkFile file(*out, target);
    if (auto s = writeSettingsChunks(file, record, *plan, attachments, options); !s)
        return s;
    auto dataOffset = writeDataChunks(file, *out, target, record, *plan, options.progress);
    if (!dataOffset)
        return dataOffset.failure();
    if (auto committed = out->commit(); !committed)
        return Error::file(writeFailedMessage(target));

    // After a section the record keeps its own source and only loses its unsaved flag.
    if (!whole) {
        record.setUnsavedData(false);
        return {};
    }
    if (*kind == RecordingKind::Oscilloscope) {
        record.savedInFull(target, nullptr, 0);
        return {};
    }
    // A frame or stream recording is reread from the new file at dataOffset. errno is taken at
    // once, before other calls can change it. If the target replaced the source file, the old data
    // is gone after the rename, so the record is reset.
    auto reopened = FileByteSource::open(target);
    if (!reopened) {
        const int code = errno;
        if (replacesSource)
            record.reset();
        return Error::file(rewriteFailedMessage(target, code));
    }
    record.savedInFull(target, std::move(*reopened), *dataOffset);
    return {};
}

} // namespace harvik
