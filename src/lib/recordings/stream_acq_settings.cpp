/*
 * Converts the recorder's stream header to and from its fixed 329-byte stored form, and checks a
 * header read from outside. serialize and parse visit the same fields in the same order with the
 * same widths, so the two must change together. validate recomputes the derived sizes with
 * frameBytesFor and pairBytesFor rather than trusting the stored ones.
 */
#include "recordings/stream_acq_settings.h"

#include "recordings/messages.h"
#include "util/rounding.h"

#include <cmath>
#include <iterator>
#include <numeric>
#include <string>

namespace harvik {
namespace {

// Field sizes in offset order, as serialize() writes them.
constexpr std::size_t kFieldSizes[] = {1, 8, 9, 8, 2, 4,  4,  4,  4,  4, 1, 1,
                                       2, 2, 1, 2, 8, 64, 64, 64, 64, 4, 4};

// Only the total is checked: the sizes add up to 1 + 8 + 9 + 8 + 2 + 5 x 4 + 1 + 1 + 2 + 2 + 1 + 2
// + 8 + 4 x 64 + 4 + 4 = 329, and a changed size without a matching kStreamAcqSettingsSize stops
// the build.
static_assert(std::accumulate(std::begin(kFieldSizes), std::end(kFieldSizes), std::size_t{0}) ==
              kStreamAcqSettingsSize);

} // namespace

void StreamAcqSettings::serialize(ByteWriter& out) const {
    // Multi-byte values are written little-endian; moving a line here needs the same move in parse
    // and in kFieldSizes.
    out.u8(ActiveCount);
    writeArray(out, Enabled);
    writeArray(out, Range);
    out.f64le(Rate);
    out.u16le(Interval);
    out.i32le(PreTrigger);
    out.u32le(FrameBytes);
    out.u32le(FrameBytesPlus2);
    out.u32le(PairBytes);
    out.u32le(BlockBytes);
    out.u8(Edge);
    out.u8(TriggerKind);
    out.u16le(Level1);
    out.u16le(Level2);
    out.i8(TriggerChannel);
    out.u16le(LogicWord);
    writeArray(out, Order);
    writeArray(out, Offset1);
    writeArray(out, Offset2);
    writeArray(out, Gain1);
    writeArray(out, Gain2);
    out.u32le(RecordedBytes);
    out.u32le(RecordedSamples);
}

StreamAcqSettings StreamAcqSettings::parse(ByteReader& in) {
    StreamAcqSettings h;
    // No check between fields: a short input only sets in.failed(), which the caller must test
    // before using the header.
    h.ActiveCount = in.u8();
    readArray(in, h.Enabled);
    readArray(in, h.Range);
    h.Rate = in.f64le();
    h.Interval = in.u16le();
    h.PreTrigger = in.i32le();
    h.FrameBytes = in.u32le();
    h.FrameBytesPlus2 = in.u32le();
    h.PairBytes = in.u32le();
    h.BlockBytes = in.u32le();
    h.Edge = in.u8();
    h.TriggerKind = in.u8();
    h.Level1 = in.u16le();
    h.Level2 = in.u16le();
    h.TriggerChannel = in.i8();
    h.LogicWord = in.u16le();
    readArray(in, h.Order);
    readArray(in, h.Offset1);
    readArray(in, h.Offset2);
    readArray(in, h.Gain1);
    readArray(in, h.Gain2);
    h.RecordedBytes = in.u32le();
    h.RecordedSamples = in.u32le();
    return h;
}

Result<StreamAcqSettings> StreamAcqSettings::parse(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    // Bytes after the first 329 are ignored; fewer make the reader fail, and the result carries
    // the file reader's message.
    StreamAcqSettings h = parse(in);
    if (in.failed())
        return Error::format(std::string(kProcessDataMessage));
    return h;
}

std::uint32_t frameBytesFor(std::uint8_t activeCount) {
    // 5 channels give 15.
    return 3u * activeCount;
}

std::uint32_t pairBytesFor(std::uint8_t activeCount) {
    // The count is rounded up to even, so the product is always whole and the rounding leaves it
    // unchanged. For example, 5 channels give 6 x 1.5 = 9, plus 2 is 11, and 2 channels give 3 + 2
    // = 5.
    return static_cast<std::uint32_t>(roundEvenToInt((activeCount + activeCount % 2) * 1.5)) + 2;
}

Status validate(const StreamAcqSettings& h) {
    // Each stored size is compared with the one recomputed from ActiveCount, so a consistent
    // channel set with a stale FrameBytes still fails. The rate must be finite and positive, and
    // an L-analogue stream needs a non-zero group. The tests short-circuit left to right, and
    // every failure gives the same message.
    const bool valid = channelsConsistent(h.ActiveCount, h.Enabled, h.Order) &&
                       h.FrameBytes == frameBytesFor(h.ActiveCount) &&
                       h.FrameBytesPlus2 == h.FrameBytes + 2 &&
                       h.PairBytes == pairBytesFor(h.ActiveCount) && std::isfinite(h.Rate) &&
                       h.Rate > 0 && (!lAnalogue(h) || lGroup(h) != 0) &&
                       coefficientsFinite(h.ActiveCount, h.Offset1, h.Offset2, h.Gain1, h.Gain2);
    if (!valid)
        return Error::format(std::string(kProcessDataMessage));
    return {};
}

} // namespace harvik
