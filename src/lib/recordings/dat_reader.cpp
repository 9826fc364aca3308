/*
 * Reads the older two-channel recording format and turns it into the same LoadedRecording that
 * other recordings use. DatWalker walks the tagged records sequentially: a first oscilloscope or
 * recorder record whose body gives the period and range codes, a length-prefixed block that is
 * skipped, then channel records of doubles up to an end tag or end of file. readDat converts the
 * volts to 16-bit codes and builds either a sweep with interleaved big-endian samples or a packed
 * recorder stream held in a MemoryByteSource. Every length is checked against the bytes left
 * before it is used.
 */
#include "recordings/dat_reader.h"

#include "recordings/hk_format.h"
#include "recordings/messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace harvik {
namespace {

constexpr std::uint8_t kOscTag = 128;
constexpr std::uint8_t kRecorderTag = 160;
constexpr std::uint8_t kEndTag = 0;
// A record head is a one-byte tag followed by a little-endian u32 total length that includes these
// five bytes.
constexpr std::size_t kRecordHeadSize = 5;
// Only the last four bytes of this block, a u32 count of further bytes to skip, are used.
constexpr std::size_t kSkipBlockSize = 9;
// Only this many bytes of the first record's body are kept; shorter bodies are brought to this
// size.
constexpr std::size_t kBodyBytesUsed = 49;
// Values become codes with offset -30 V and 0.001 V per code on both converter paths.
constexpr double kOffsetVolts = -30.0;
constexpr double kVoltsPerCode = 0.001;

// Byte offsets within that body: the f64 period and the u16 range codes of A and B.
struct Field {
    std::size_t period, rangeA, rangeB;
};
constexpr Field kOscFields{1, 13, 15};
constexpr Field kRecorderFields{1, 15, 17};
constexpr std::size_t kOscStarts = 33; // the start times of A and B, one f64 each

struct TagChannel {
    std::uint8_t tag;
    std::size_t channel; // 0 = A, 1 = B
};
// Oscilloscope and recorder files use different tags for channels A and B; both map to the same
// channel index.
constexpr TagChannel kChannelTags[] = {{129, 0}, {161, 0}, {130, 1}, {162, 1}};

struct DatContent {
    bool recorder = false;
    std::vector<std::uint8_t> body;               // the first record's body, kBodyBytesUsed bytes
    std::optional<std::vector<double>> values[2]; // channels A and B
};

// Reads forward from pos_, which never passes size_ because every advance is checked against the
// bytes left. The walker keeps references to the source and file name, so both must outlive it.
class DatWalker {
public:
    DatWalker(ByteSource& source, const std::filesystem::path& file)
        : source_(source), file_(file), size_(source.size()) {}

    Result<DatContent> read();

private:
    struct Head {
        std::uint8_t tag = 0;
        std::uint64_t bodyLength = 0;
    };
    Result<Head> head();
    Result<std::vector<std::uint8_t>> bytes(std::uint64_t n);
    Error unsupported() const { return Error::format(unsupportedFormatMessage(file_)); }

    ByteSource& source_;
    const std::filesystem::path& file_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
};

// Fails as unsupported when fewer than n bytes remain, before allocating, so a huge length read
// from the file cannot trigger a huge allocation.
Result<std::vector<std::uint8_t>> DatWalker::bytes(std::uint64_t n) {
    if (size_ - pos_ < n)
        return unsupported();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
    if (auto read = readExactAt(source_, pos_, out); !read)
        return read.failure();
    pos_ += n;
    return out;
}

Result<DatWalker::Head> DatWalker::head() {
    auto raw = bytes(kRecordHeadSize);
    if (!raw)
        return raw.failure();
    ByteReader in(*raw);
    Head h;
    h.tag = in.u8();
    const std::uint32_t total = in.u32le();
    // pos_ is already past the head here, so the body must fit in what remains; a total below five
    // is malformed.
    if (total < kRecordHeadSize || size_ - pos_ < total - kRecordHeadSize)
        return unsupported();
    h.bodyLength = total - kRecordHeadSize;
    return h;
}

Result<DatContent> DatWalker::read() {
    auto first = head();
    if (!first)
        return first.failure();
    if (first->tag != kOscTag && first->tag != kRecorderTag)
        return unsupported();
    DatContent content;
    content.recorder = first->tag == kRecorderTag;
    const std::uint64_t bodyEnd = pos_ + first->bodyLength;
    // The body's full length is skipped through bodyEnd below, even when only its first bytes are
    // read.
    auto body = bytes(std::min<std::uint64_t>(first->bodyLength, kBodyBytesUsed));
    if (!body)
        return body.failure();
    content.body = paddedPayload(*body, kBodyBytesUsed);
    pos_ = bodyEnd;

    auto block = bytes(kSkipBlockSize);
    if (!block)
        return block.failure();
    // The skip length is the u32 in the block's last four bytes.
    ByteReader skip(std::span<const std::uint8_t>(*block).last(4));
    const std::uint64_t skipped = skip.u32le();
    if (size_ - pos_ < skipped)
        return unsupported();
    pos_ += skipped;

    while (pos_ < size_) {
        // The end tag may close the file without the rest of a head.
        std::uint8_t tag = 0;
        // Only the tag byte is read first, because a file may end with a lone end tag and no
        // length.
        if (auto read = readExactAt(source_, pos_, {&tag, 1}); !read)
            return read.failure();
        if (tag == kEndTag)
            break;
        auto record = head();
        if (!record)
            return record.failure();
        // recordEnd lets records with unknown tags be skipped whole.
        const std::uint64_t recordEnd = pos_ + record->bodyLength;
        const auto* entry = std::find_if(std::begin(kChannelTags), std::end(kChannelTags),
                                         [&](const TagChannel& t) { return t.tag == record->tag; });
        if (entry != std::end(kChannelTags)) {
            auto countBytes = bytes(std::min<std::uint64_t>(record->bodyLength, 4));
            if (!countBytes)
                return countBytes.failure();
            ByteReader count(*countBytes);
            const std::uint64_t n = count.u32le();
            // A body shorter than four bytes makes the count read fail, which short-circuits
            // before bodyLength - 4 could wrap. The count must also fit in the rest of the body as
            // 8-byte doubles.
            if (count.failed() || (record->bodyLength - 4) / 8 < n)
                return unsupported();
            auto raw = bytes(8 * n);
            if (!raw)
                return raw.failure();
            ByteReader in(*raw);
            std::vector<double> values(static_cast<std::size_t>(n));
            for (double& v : values)
                v = in.f64le();
            // A later record for the same channel replaces an earlier one.
            content.values[entry->channel] = std::move(values);
        }
        pos_ = recordEnd;
    }
    return content;
}

// Maps volts to a 16-bit code with round-half-to-even: 0 V gives 30000, 5 V gives 35000, and -30 V
// gives 0. Values outside the code range are clamped, and NaN or infinity count as 0 V.
std::uint16_t codeOf(double volts) {
    if (!std::isfinite(volts))
        volts = 0;
    const double code = roundEven((volts - kOffsetVolts) / kVoltsPerCode);
    return static_cast<std::uint16_t>(std::clamp(code, 0.0, 65535.0));
}

double rangeVolts(std::uint16_t code) {
    // Codes 0-8 mean 0.1-0.9 V and codes from 9 mean whole volts: 9 gives 1 V, 10 gives 2 V.
    return code < 9 ? (code + 1) / 10.0 : code - 8.0;
}

// Builds default axis settings: a full-width axis from -range to +range with the shift at the
// middle.
ChannelSettings channelSettings(std::uint8_t channel, std::uint16_t rangeCode,
                                std::uint8_t layout) {
    ChannelSettings c;
    c.channel = channel;
    c.range = rangeVolts(rangeCode);
    c.StartPosition = 0;
    c.EndPosition = 100;
    c.Scale = 1;
    c.Drift = 0;
    c.Shift = 0.5;
    c.Minimum = -c.range;
    c.Maximum = c.range;
    c.AxisLayout = layout;
    return c;
}

// Order, Offset and Gain are indexed by position among the present channels, Range and Enabled by
// channel number. Range codes above 255 are capped to fit a byte.
template <class Header>
void fillChannels(Header& h, std::span<const std::uint8_t> channels,
                  const std::uint16_t (&rangeCodes)[2]) {
    h.ActiveCount = static_cast<std::uint8_t>(channels.size());
    for (std::size_t p = 0; p < channels.size(); ++p) {
        h.Order[p] = channels[p];
        h.Range[channels[p]] = static_cast<std::uint8_t>(std::min<std::uint16_t>(
            rangeCodes[channels[p]], std::numeric_limits<std::uint8_t>::max()));
        h.Enabled[channels[p]] = 1;
        h.Offset1[p] = h.Offset2[p] = kOffsetVolts;
        h.Gain1[p] = h.Gain2[p] = kVoltsPerCode;
    }
}

// Codes of channel position p at sample i; a shorter channel is padded with 0 V.
std::uint16_t codeAt(const std::vector<const std::vector<double>*>& present, std::size_t p,
                     std::uint64_t i) {
    const std::vector<double>& v = *present[p];
    return codeOf(i < v.size() ? v[static_cast<std::size_t>(i)] : 0.0);
}

} // namespace

bool looksLikeDat(std::span<const std::uint8_t> firstBytes) {
    return !firstBytes.empty() && (firstBytes[0] == kOscTag || firstBytes[0] == kRecorderTag);
}

// The reader fills a LoadedRecording in three steps. It checks the period, then finds the channels
// that have values and the longest channel length n, then builds either the oscilloscope or the
// recorder form.
Result<LoadedRecording> readDat(ByteSource& source, const std::filesystem::path& file) {
    auto content = DatWalker(source, file).read();
    if (!content)
        return content.failure();
    const Error noData = Error::format(std::string(kProcessDataMessage));
    ByteReader body(content->body);
    const Field& fields = content->recorder ? kRecorderFields : kOscFields;
    body.skip(fields.period);
    const double period = body.f64le();
    ByteReader ranges(std::span<const std::uint8_t>(content->body).subspan(fields.rangeA));
    // The two successive u16 values starting at rangeA are the range codes of A and B.
    const std::uint16_t rangeCodes[2] = {ranges.u16le(), ranges.u16le()};
    if (!std::isfinite(period) || period <= 0)
        return noData;

    std::vector<std::uint8_t> channels;
    std::vector<const std::vector<double>*> present;
    std::uint64_t n = 0;
    // Channels without a record are left out, so one present channel gives count 1 whichever of A
    // or B it is.
    for (std::uint8_t c = 0; c < 2; ++c)
        if (content->values[c]) {
            channels.push_back(c);
            present.push_back(&*content->values[c]);
            n = std::max<std::uint64_t>(n, content->values[c]->size());
        }
    if (channels.empty() || n == 0)
        return noData;

    LoadedRecording out;
    const double rate = 1.0 / period;
    const auto count = static_cast<std::uint64_t>(channels.size());
    RecordingValues& v = out.values;
    v.Frec = rate;
    v.WinStr = 0;
    v.WinLen = 1;
    v.ZoomIndex = kZoomIndexOneToOne;
    if (!content->recorder) {
        OscAcqSettings h;
        fillChannels(h, channels, rangeCodes);
        h.GroupSize = groupSizeFor(h.ActiveCount);
        h.Rate = rate;
        // Checked before narrowing n to the 32-bit Length.
        if (n > kMaxSweepBytes)
            return noData;
        h.Length = static_cast<std::uint32_t>(n);
        ByteReader starts(std::span<const std::uint8_t>(content->body).subspan(kOscStarts));
        const double start[2] = {starts.f64le(), starts.f64le()};
        double earliest = std::numeric_limits<double>::infinity();
        for (std::uint8_t c : channels)
            earliest = std::min(earliest, start[c]);
        // The earliest start time becomes a pre-trigger count in samples: a start at -0.002 s with
        // a period of 0.001 s gives 2.
        const double preTrigger = roundEven(-earliest / period);
        if (!std::isfinite(preTrigger) || std::fabs(preTrigger) > 1e9)
            return noData;
        h.PreTrigger = static_cast<std::int32_t>(preTrigger);
        h.TotalBytes = static_cast<std::uint32_t>(2 * count * n);
        if (auto valid = validate(h); !valid)
            return valid.failure();
        // Samples are interleaved per sample index, one big-endian u16 per present channel, giving
        // the 2 * count * n bytes of TotalBytes.
        ByteWriter samples(h.TotalBytes);
        for (std::uint64_t i = 0; i < n; ++i)
            for (std::size_t p = 0; p < channels.size(); ++p)
                samples.u16be(codeAt(present, p, i));
        out.kind = RecordingKind::Oscilloscope;
        out.sweep = Sweep{h, std::move(samples).take()};
        v.RecordOsc = h.Length;
        v.PreTriggerOsc = h.PreTrigger;
        v.SigMin = sweepSigMin(h);
        v.SigMax = sweepSigMax(h);
    } else {
        // n is rounded up to even so that one channel fills whole pairs: 5 samples become 6,
        // padded with 0 V codes.
        n += n % 2;
        StreamAcqSettings h;
        fillChannels(h, channels, rangeCodes);
        h.Rate = rate;
        h.FrameBytes = frameBytesFor(h.ActiveCount);
        h.FrameBytesPlus2 = h.FrameBytes + 2;
        h.PairBytes = pairBytesFor(h.ActiveCount);
        // With one channel and n = 6, this gives 3 * 1 * 6 / 2 + 2 = 11 bytes.
        const std::uint64_t streamBytes = 3 * count * n / 2 + 2;
        if (streamBytes > std::numeric_limits<std::uint32_t>::max())
            return noData;
        h.RecordedBytes = static_cast<std::uint32_t>(streamBytes);
        h.RecordedSamples = static_cast<std::uint32_t>(n);
        if (auto valid = validate(h); !valid)
            return valid.failure();
        // Pair k: both codes of one channel at samples 2k, 2k + 1, or A and B at one sample.
        std::vector<std::uint8_t> stream(static_cast<std::size_t>(streamBytes), 0);
        const std::uint64_t pairs = count * n / 2;
        // Each pair k fills bytes 3k, 3k+2 and 3k+4 of the zero-filled stream; the two extra bytes
        // in streamBytes hold the last pair's third byte.
        for (std::uint64_t k = 0; k < pairs; ++k) {
            const std::uint16_t c1 = count == 1 ? codeAt(present, 0, 2 * k) : codeAt(present, 0, k);
            const std::uint16_t c2 =
                count == 1 ? codeAt(present, 0, 2 * k + 1) : codeAt(present, 1, k);
            stream[3 * k] = static_cast<std::uint8_t>(c1 >> 8);
            stream[3 * k + 2] = static_cast<std::uint8_t>(c2 >> 8);
            stream[3 * k + 4] = static_cast<std::uint8_t>(((c1 >> 4) & 0x0F) | (c2 & 0xE0));
        }
        out.kind = RecordingKind::Recorder;
        out.streamHeader = h;
        out.source = std::make_unique<MemoryByteSource>(std::move(stream));
        out.dataOffset = 0;
        v.WindowRec = h.RecordedSamples;
        v.SigMin = 0;
        // This is the time of the last sample, e.g. n = 6 at 1000 Hz gives 0.005 s.
        v.SigMax = static_cast<double>(n - 1) / rate;
        v.SigLenRec = v.SigMax;
    }
    // Run time is in days: samples divided by rate gives seconds, divided by 86400.
    v.totalRunTime = static_cast<double>(n) / rate / 86400.0;
    out.channels.channelOn = {};
    for (std::size_t p = 0; p < channels.size(); ++p) {
        const std::uint8_t c = channels[p];
        out.channels.channelOn[c] = true;
        // The axis layout equals the channel number, so A's axis is on the left (0) and B's on the
        // right (1).
        out.channels.channels.push_back(
            channelSettings(c, rangeCodes[c], static_cast<std::uint8_t>(c)));
    }
    return out;
}

} // namespace harvik
