#pragma once
// The sweep header: the settings record of an oscilloscope capture as it stood when the sweep
// was read from the device. Stored byte for byte in the swap file and in recording files.

#include "recordings/acq_fields.h"
#include "util/byte_io.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace harvik {

inline constexpr std::size_t kOscAcqSettingsSize = 315;
// The largest TotalBytes the device returns: the capacity of the sample buffer.
inline constexpr std::uint32_t kMaxSweepBytes = 524288;

struct OscAcqSettings {
    std::uint8_t ActiveCount = 0;   // analogue channels recorded (1-8)
    std::uint8_t GroupSize = 0;     // codes per time step: ActiveCount rounded up to 1, 2, 4, 8
    ChannelBytes Enabled{};         // per channel 1-8: 1 = recorded
    RangeBytes Range{};             // range codes of channels 1-8 and input L
    double Rate = 0;                // samples per second per channel
    std::uint8_t DoubleRate = 0;    // 1 = one channel taken by both converter paths in turn
    std::uint32_t Length = 0;       // samples per channel
    std::int32_t PreTrigger = 0;    // samples before the trigger point
    std::uint8_t Edge = 0;          // trigger edge
    std::uint8_t TriggerKind = 0;   // 0 none, 1-3
    std::uint16_t TriggerLevel = 0; // level code or logic pattern
    std::int8_t TriggerChannel = 0; // -1 none
    std::uint32_t TotalBytes = 0;   // 2 x GroupSize x Length
    std::uint32_t StartOffset = 0;  // device-side; kept as read
    std::uint16_t AddressMask = 0;  // device-side; kept as read
    ChannelBytes Order{};           // channel number at each position of a time step
    PositionValues Offset1{};       // volts, converter path 1, per position
    PositionValues Offset2{};       // volts, converter path 2
    PositionValues Gain1{};         // volts per code, path 1
    PositionValues Gain2{};         // volts per code, path 2

    // Appends exactly kOscAcqSettingsSize bytes.
    void serialize(ByteWriter& out) const;
    // Reads kOscAcqSettingsSize bytes; a short input sets in.failed().
    static OscAcqSettings parse(ByteReader& in);
    // Reads the first kOscAcqSettingsSize bytes; fails when fewer are given.
    static Result<OscAcqSettings> parse(std::span<const std::uint8_t> bytes);

    bool operator==(const OscAcqSettings&) const = default;
};

// The smallest group size holding activeCount codes: 1, 2, 4 or 8 (0 outside 1-8).
std::uint8_t groupSizeFor(std::uint8_t activeCount);

// Checks a sweep header that came from outside (a file or the device) before its samples are
// used: channel set, group size, order, sizes within the sample buffer, rate, coefficients.
// The failure carries the message the file reader shows.
[[nodiscard]] Status validate(const OscAcqSettings& header);

} // namespace harvik
