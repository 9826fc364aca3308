/*
 * Reads and writes a sweep's acquisition header as a fixed sequence of little-endian fields and
 * checks that it describes showable data. Two parse overloads share one field order. One reads
 * from an existing reader and leaves error checking to the caller; the other wraps a byte span and
 * turns an overrun into the process-data format error. validate runs separately from parsing.
 */
#include "recordings/osc_acq_settings.h"

#include "recordings/messages.h"

#include <cmath>
#include <iterator>
#include <numeric>
#include <string>

namespace harvik {
namespace {

// Field sizes in offset order, as serialize() writes them.
constexpr std::size_t kFieldSizes[] = {1, 1, 8, 9, 8, 1, 4,  4,  1,  1,
                                       2, 1, 4, 4, 2, 8, 64, 64, 64, 64};

// Checks that kFieldSizes, kept in serialize's order, adds up to kOscAcqSettingsSize, so changing
// one without the other stops the build.
static_assert(std::accumulate(std::begin(kFieldSizes), std::end(kFieldSizes), std::size_t{0}) ==
              kOscAcqSettingsSize);

} // namespace

void OscAcqSettings::serialize(ByteWriter& out) const {
    out.u8(ActiveCount);
    out.u8(GroupSize);
    writeArray(out, Enabled);
    writeArray(out, Range);
    out.f64le(Rate);
    out.u8(DoubleRate);
    out.u32le(Length);
    out.i32le(PreTrigger);
    out.u8(Edge);
    out.u8(TriggerKind);
    out.u16le(TriggerLevel);
    out.i8(TriggerChannel);
    out.u32le(TotalBytes);
    out.u32le(StartOffset);
    out.u16le(AddressMask);
    writeArray(out, Order);
    writeArray(out, Offset1);
    writeArray(out, Offset2);
    writeArray(out, Gain1);
    writeArray(out, Gain2);
}

OscAcqSettings OscAcqSettings::parse(ByteReader& in) {
    OscAcqSettings h;
    h.ActiveCount = in.u8();
    h.GroupSize = in.u8();
    readArray(in, h.Enabled);
    readArray(in, h.Range);
    h.Rate = in.f64le();
    h.DoubleRate = in.u8();
    h.Length = in.u32le();
    h.PreTrigger = in.i32le();
    h.Edge = in.u8();
    h.TriggerKind = in.u8();
    h.TriggerLevel = in.u16le();
    h.TriggerChannel = in.i8();
    h.TotalBytes = in.u32le();
    h.StartOffset = in.u32le();
    h.AddressMask = in.u16le();
    readArray(in, h.Order);
    readArray(in, h.Offset1);
    readArray(in, h.Offset2);
    readArray(in, h.Gain1);
    readArray(in, h.Gain2);
    return h;
}

Result<OscAcqSettings> OscAcqSettings::parse(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    OscAcqSettings h = parse(in);
    // All fields are read first, and the reader's failure is checked once at the end.
    if (in.failed())
        return Error::format(std::string(kProcessDataMessage));
    return h;
}

std::uint8_t groupSizeFor(std::uint8_t activeCount) {
    // Rounds the active count up to a power of two: 3 gives 4 and 5 gives 8. Counts above 8 give
    // 0.
    constexpr std::uint8_t kGroupSizes[] = {0, 1, 2, 4, 4, 8, 8, 8, 8};
    return activeCount < std::size(kGroupSizes) ? kGroupSizes[activeCount] : 0;
}

Status validate(const OscAcqSettings& h) {
    // Computed in 64 bits so a large Length cannot overflow. For example, GroupSize 4 and Length
    // 1000 need a TotalBytes of 8000, two bytes per sample per group slot.
    const std::uint64_t dataBytes = 2ull * h.GroupSize * h.Length;
    const bool valid = channelsConsistent(h.ActiveCount, h.Enabled, h.Order) &&
                       h.GroupSize == groupSizeFor(h.ActiveCount) && std::isfinite(h.Rate) &&
                       h.Rate > 0 && h.Length > 0 && h.TotalBytes == dataBytes &&
                       dataBytes <= kMaxSweepBytes && (h.DoubleRate == 0 || h.ActiveCount == 1) &&
                       coefficientsFinite(h.ActiveCount, h.Offset1, h.Offset2, h.Gain1, h.Gain2);
    if (!valid)
        return Error::format(std::string(kProcessDataMessage));
    return {};
}

} // namespace harvik
