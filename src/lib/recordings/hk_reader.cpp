// The .hk reader: walks the chunk sequence, checks every length and count against the file,
// and builds a LoadedRecording without touching the current recording.

#include "recordings/dat_reader.h"
#include "recordings/hk_format.h"
#include "recordings/hk_recording.h"
#include "recordings/messages.h"

#include <algorithm>
#include <limits>
#include <string>

namespace harvik {
namespace {

// Variable chunks (frame table, ruler, comment) are read whole up to this size; a legitimate
// file never comes near it, and it bounds what a damaged length can make us allocate.
constexpr std::uint64_t kMaxVariableChunk = std::uint64_t{64} << 20;

// Pairs a chunk identifier with the most payload bytes next() reads into memory. A longer payload
// is cut at this limit, and pos_ still moves past the full stated length.
struct ChunkRead {
    std::uint16_t id;
    std::uint64_t limit; // bytes of the payload read at most
};

// Each limit is the largest payload a reader uses, so a damaged length cannot force a large
// allocation. Channels allows 11 + 255 × 261 = 66566 bytes, room for 255 channel records.
// Definitions allows 2 + 255 × 469 + 255 × 428 = 228737 bytes. FrameArea, StreamBytes and unknown
// identifiers are absent, so readLimit returns 0 for them.
constexpr ChunkRead kChunkReads[] = {
    {static_cast<std::uint16_t>(ChunkId::OscValues), kValuesChunkSize},
    {static_cast<std::uint16_t>(ChunkId::FrameValues), kValuesChunkSize},
    {static_cast<std::uint16_t>(ChunkId::RecorderValues), kValuesChunkSize},
    {static_cast<std::uint16_t>(ChunkId::Channels), kChannelsHeadSize + 255 * kChannelRecordSize},
    {static_cast<std::uint16_t>(ChunkId::Definitions),
     kDefinitionsHeadSize + 255 * kSensorEntrySize + 255 * kProbeEntrySize},
    {static_cast<std::uint16_t>(ChunkId::SweepHeader), kOscAcqSettingsSize},
    {static_cast<std::uint16_t>(ChunkId::FrameTable), kMaxVariableChunk},
    {static_cast<std::uint16_t>(ChunkId::StreamHeader), kStreamAcqSettingsSize},
    {static_cast<std::uint16_t>(ChunkId::SweepSamples), kMaxSweepBytes},
    {static_cast<std::uint16_t>(ChunkId::OlderRuler), kOlderRulerMaxSize},
    {static_cast<std::uint16_t>(ChunkId::Ruler), kMaxVariableChunk},
    {static_cast<std::uint16_t>(ChunkId::RulerTableBox), kBoxPositionSize},
    {static_cast<std::uint16_t>(ChunkId::RulerSettings), kRulerSettingsSize},
    {static_cast<std::uint16_t>(ChunkId::SecondaryView), kSecondaryViewSize},
    {static_cast<std::uint16_t>(ChunkId::Comment), kMaxVariableChunk},
    {static_cast<std::uint16_t>(ChunkId::EfficacyView), kEfficacyViewSize},
    {static_cast<std::uint16_t>(ChunkId::ComparisonView), kComparisonViewSize},
};

// Bytes of a chunk's payload to read: 0 for chunks whose payload is only located (the frame
// area, the stream) or unknown.
std::uint64_t readLimit(std::uint16_t id) {
    for (const ChunkRead& r : kChunkReads)
        if (r.id == id)
            return r.limit;
    return 0;
}

class HkReader {
public:
    // size_ is taken once, and every bound in next() is checked against it. file_ refers to the
    // caller's path, so the reader must not outlive it.
    HkReader(ByteSource& source, const std::filesystem::path& file)
        : source_(source), file_(file), size_(source.size()) {}

    Result<LoadedRecording> read();

private:
    struct Chunk {
        ChunkHeader header;
        // The absolute position of the payload in the source. For FrameArea and StreamBytes, this
        // is all that is kept.
        std::uint64_t payloadOffset = 0;
        std::vector<std::uint8_t> payload; // the part read, at most readLimit()
    };

    Result<Chunk> next();
    Status take(const Chunk& chunk);
    Status finish();
    Error damaged() const { return Error::format(readFailedMessage(file_)); }
    Error unsupported() const { return Error::format(unsupportedFormatMessage(file_)); }

    ByteSource& source_;
    const std::filesystem::path& file_;
    std::uint64_t size_;
    // Starts just after the magic, which readRecording has already matched.
    std::uint64_t pos_ = kHkMagic.size();
    LoadedRecording out_;

    // Chunks may come in any order and may repeat; a later one replaces an earlier one. These
    // fields gather that state so finish() can check it as a whole once every chunk has been seen.
    std::optional<OscAcqSettings> sweepHeader_;
    std::optional<std::vector<std::uint8_t>> sweepSamples_;
    std::optional<std::vector<std::uint64_t>> frameEnds_;
    std::uint32_t currentFrame_ = 0;
    std::optional<StreamAcqSettings> streamHeader_;
    std::optional<std::uint64_t> dataOffset_;
    std::uint64_t dataLength_ = 0;
};

Result<HkReader::Chunk> HkReader::next() {
    std::array<std::uint8_t, kChunkHeaderSize> headerBytes{};
    // The subtraction cannot wrap, because pos_ never exceeds size_. For example, with size 100
    // and pos_ 95, only 5 bytes remain, so this is damaged rather than a short read.
    if (size_ - pos_ < kChunkHeaderSize)
        return damaged();
    if (auto read = readExactAt(source_, pos_, headerBytes); !read)
        return read.failure();
    ByteReader in(headerBytes);
    Chunk chunk{ChunkHeader::parse(in), pos_ + kChunkHeaderSize, {}};
    // The stated length is checked against the rest of the file before the payload buffer is
    // sized.
    if (size_ - chunk.payloadOffset < chunk.header.length)
        return damaged();
    const std::uint64_t limit = readLimit(chunk.header.id);
    // For example, a 200-byte values chunk reads 104 bytes, and the next header is still looked
    // for 208 bytes after this one began.
    const std::uint64_t toRead = std::min<std::uint64_t>(chunk.header.length, limit);
    chunk.payload.resize(static_cast<std::size_t>(toRead));
    if (auto read = readExactAt(source_, chunk.payloadOffset, chunk.payload); !read)
        return read.failure();
    pos_ = chunk.payloadOffset + chunk.header.length;
    return chunk;
}

Result<LoadedRecording> HkReader::read() {
    auto first = next();
    if (!first)
        return first.failure();
    // The first chunk must be a values chunk, and its identifier minus 1 gives the kind:
    // identifier 2 gives toRecordingKind(1). Identifiers outside 1–3, or a kind toRecordingKind
    // rejects, make the file unsupported.
    const std::uint16_t firstId = first->header.id;
    const auto kind = firstId >= 1 && firstId <= 3
                          ? toRecordingKind(static_cast<std::uint8_t>(firstId - 1))
                          : std::nullopt;
    if (!kind)
        return unsupported();
    out_.kind = *kind;
    out_.values = parseValues(first->payload, *kind);

    auto second = next();
    if (!second)
        return second.failure();
    // The channel table must come second; a wrong identifier means an unsupported file, and a
    // table that fails to parse means a damaged one.
    if (second->header.id != static_cast<std::uint16_t>(ChunkId::Channels))
        return unsupported();
    auto channels = parseChannelTable(second->payload);
    if (!channels)
        return damaged();
    out_.channels = std::move(*channels);

    // next() leaves pos_ at most size_, so the loop ends exactly at the end of the file. Fewer
    // than 8 trailing bytes make next() report damage.
    while (pos_ < size_) {
        auto chunk = next();
        if (!chunk)
            return chunk.failure();
        if (auto taken = take(*chunk); !taken)
            return taken.failure();
    }
    if (auto done = finish(); !done)
        return done.failure();
    // The path is set only once the whole file has passed every check.
    out_.file = file_;
    return std::move(out_);
}

Status HkReader::take(const Chunk& chunk) {
    const auto& payload = chunk.payload;
    RecordingAttachments& a = out_.attachments;
    switch (static_cast<ChunkId>(chunk.header.id)) {
    case ChunkId::Definitions: {
        auto definitions = parseDefinitions(payload);
        if (!definitions)
            return damaged();
        a.definitions = std::move(*definitions);
        break;
    }
    case ChunkId::SweepHeader: {
        // A short header payload is padded so its missing tail reads as zero. A longer one has
        // already been cut to kOscAcqSettingsSize by readLimit.
        const auto fixed = paddedPayload(payload, kOscAcqSettingsSize);
        ByteReader in(fixed);
        sweepHeader_ = OscAcqSettings::parse(in);
        break;
    }
    case ChunkId::SweepSamples:
        sweepSamples_ = payload;
        break;
    // The payload holds a u32 current frame, a u32 count and then count u32 frame ends. The count
    // is checked against the bytes left before allocating: count 1000 with 40 bytes left gives 10
    // < 1000, which is damaged.
    case ChunkId::FrameTable: {
        ByteReader in(payload);
        currentFrame_ = in.u32le();
        const std::uint64_t count = in.u32le();
        if (in.failed() || in.remaining() / 4 < count)
            return damaged();
        std::vector<std::uint64_t> ends(static_cast<std::size_t>(count));
        for (std::uint64_t& end : ends)
            end = in.u32le();
        frameEnds_ = std::move(ends);
        break;
    }
    case ChunkId::StreamHeader: {
        const auto fixed = paddedPayload(payload, kStreamAcqSettingsSize);
        ByteReader in(fixed);
        streamHeader_ = StreamAcqSettings::parse(in);
        // For a version-0 stream header, the kLogicWordAnalogue bit is always cleared from
        // LogicWord.
        if (chunk.header.version == 0)
            streamHeader_->LogicWord &= static_cast<std::uint16_t>(~kLogicWordAnalogue);
        break;
    }
    case ChunkId::FrameArea:
    case ChunkId::StreamBytes:
        // Nothing of these payloads was read (their limit is 0); only where they lie is kept, and
        // finish() checks that against the headers.
        dataOffset_ = chunk.payloadOffset;
        dataLength_ = chunk.header.length;
        break;
    case ChunkId::OlderRuler:
        // A Ruler chunk wins whichever order the two come in. OlderRuler is ignored once a ruler
        // exists, and a later Ruler clears it.
        if (!a.ruler)
            a.olderRuler = payload;
        break;
    case ChunkId::Ruler: {
        auto ruler = RulerRecord::parse(payload);
        if (!ruler)
            return damaged();
        a.ruler = std::move(*ruler);
        a.olderRuler.clear();
        break;
    }
    case ChunkId::RulerTableBox:
        // Table box and settings chunks that come before any Ruler chunk are dropped.
        if (a.ruler)
            a.rulerTableBox = parseRulerTableBox(payload);
        break;
    case ChunkId::RulerSettings:
        if (a.ruler)
            a.rulerSettings = RulerSettingsRecord::parse(payload);
        break;
    case ChunkId::SecondaryView:
        a.secondaryView = SecondaryViewRecord::parse(payload);
        break;
    case ChunkId::Comment:
        // The comment payload was cut at kMaxVariableChunk, so a shorter read means the stated
        // length exceeded that limit.
        if (payload.size() < chunk.header.length)
            return damaged(); // a comment larger than any the program writes
        a.comment = CommentRecord::parse(payload);
        break;
    case ChunkId::EfficacyView:
        a.efficacyView = EfficacyViewRecord::parse(payload);
        break;
    case ChunkId::ComparisonView:
        a.comparisonView = ComparisonViewRecord::parse(payload);
        break;
    default: // values or channels again, or a chunk of a later version: skipped
        break;
    }
    return {};
}

// Frame ends rise by at least a sweep header each and stay within the frame area.
bool frameEndsFit(const std::vector<std::uint64_t>& ends, std::uint64_t areaLength) {
    std::uint64_t start = 0;
    for (std::uint64_t end : ends) {
        if (end < start || end - start < kOscAcqSettingsSize)
            return false;
        start = end;
    }
    return start <= areaLength;
}

Status HkReader::finish() {
    // Missing chunks give the no-data message; chunks that are present but inconsistent give
    // damaged().
    const Error noData = Error::format(std::string(kProcessDataMessage));
    switch (out_.kind) {
    case RecordingKind::Oscilloscope: {
        if (!sweepHeader_ || !sweepSamples_)
            return noData;
        if (auto valid = validate(*sweepHeader_); !valid)
            return valid;
        // The samples chunk may hold more than TotalBytes; it is trimmed to exactly TotalBytes.
        if (sweepSamples_->size() < sweepHeader_->TotalBytes)
            return noData;
        sweepSamples_->resize(sweepHeader_->TotalBytes);
        out_.sweep = Sweep{*sweepHeader_, std::move(*sweepSamples_)};
        return {};
    }
    case RecordingKind::Frames: {
        if (!frameEnds_ || !dataOffset_ || frameEnds_->empty())
            return noData;
        if (!frameEndsFit(*frameEnds_, dataLength_))
            return damaged();
        out_.frames = FrameTable(std::move(*frameEnds_));
        // The stored frame number is clamped into 1..count: 0 becomes 1, and 50 with 10 frames
        // becomes 10. The count is at least 1, because an empty table was rejected above.
        out_.currentFrame = std::clamp<std::size_t>(currentFrame_, 1, out_.frames.count());
        break;
    }
    case RecordingKind::Recorder: {
        if (!streamHeader_ || !dataOffset_)
            return noData;
        if (auto valid = validate(*streamHeader_); !valid)
            return valid;
        const StreamAcqSettings& h = *streamHeader_;
        // The bytes hold the samples (1.5 bytes per sample and channel) and lie in the chunk.
        if (h.RecordedBytes > dataLength_ ||
            3ull * h.ActiveCount * h.RecordedSamples > 2ull * h.RecordedBytes)
            return damaged();
        out_.streamHeader = h;
        break;
    }
    }
    // Only the Frames and Recorder cases reach this point, and both have checked dataOffset_, so
    // the dereference is always on a set value.
    out_.dataOffset = *dataOffset_;
    if (out_.kind == RecordingKind::Frames) {
        // Reading the current frame now makes a damaged frame area fail the whole read, before any
        // record is touched.
        auto frame = readFrame(source_, out_.dataOffset, out_.frames, out_.currentFrame);
        if (!frame)
            return frame.failure();
        out_.sweep = std::move(*frame);
    }
    return {};
}

} // namespace

Result<LoadedRecording> readRecording(std::unique_ptr<ByteSource> source,
                                      const std::filesystem::path& file) {
    std::array<std::uint8_t, kHkMagic.size()> magic{};
    auto read = source->readAt(0, magic);
    if (!read)
        return read.failure();
    // A short read or a different magic falls back to .dat detection, using only the bytes
    // actually read.
    if (*read != magic.size() || magic != kHkMagic) {
        if (!looksLikeDat(std::span(magic).first(*read)))
            return Error::format(unsupportedFormatMessage(file));
        auto dat = readDat(*source, file);
        if (dat)
            dat->file = file;
        return dat;
    }
    // The temporary reader refers to *source and is finished before the source is moved below.
    auto loaded = HkReader(*source, file).read();
    // Frame and recorder data stay in the file, so the source is kept for them. An oscilloscope
    // sweep is already in memory, and its source is closed on return.
    if (loaded && loaded->kind != RecordingKind::Oscilloscope)
        loaded->source = std::move(source);
    return loaded;
}

Result<LoadedRecording> readRecording(const std::filesystem::path& file) {
    auto source = FileByteSource::open(file);
    if (!source)
        return source.failure();
    return readRecording(std::move(*source), file);
}

} // namespace harvik
