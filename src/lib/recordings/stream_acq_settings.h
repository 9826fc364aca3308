#pragma once
// The stream header: the settings record of a recorder run as it stood when the run ended.
// Stored byte for byte in recording files.

#include "recordings/acq_fields.h"
#include "util/byte_io.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace harvik {

inline constexpr std::size_t kStreamAcqSettingsSize = 329;

struct StreamAcqSettings {
    std::uint8_t ActiveCount = 0;      // analogue channels recorded (1-8)
    ChannelBytes Enabled{};            // per channel 1-8: 1 = recorded
    RangeBytes Range{};                // range codes of channels 1-8 and input L
    double Rate = 0;                   // samples per second per channel
    std::uint16_t Interval = 0;        // low 16 bits of the recorder window
    std::int32_t PreTrigger = 0;       // samples before the trigger point
    std::uint32_t FrameBytes = 0;      // 3 x ActiveCount
    std::uint32_t FrameBytesPlus2 = 0; // FrameBytes + 2
    std::uint32_t PairBytes = 0;       // round((ActiveCount + ActiveCount mod 2) x 1.5) + 2
    std::uint32_t BlockBytes = 0;      // size of one bulk read of the stream
    std::uint8_t Edge = 0;             // 1 rising
    std::uint8_t TriggerKind = 0;      // 0 none, 1 level, 2 difference, 3 input L
    std::uint16_t Level1 = 0;          // trigger level as a path-1 code
    std::uint16_t Level2 = 0;          // the same as a path-2 code
    std::int8_t TriggerChannel = 0;    // trigger channel index
    std::uint16_t LogicWord = 0;       // input L word, see lAnalogue() and lGroup()
    ChannelBytes Order{};              // channel number at each position, trigger channel first
    PositionValues Offset1{};          // volts, converter path 1, per position
    PositionValues Offset2{};          // volts, converter path 2
    PositionValues Gain1{};            // volts per code, path 1
    PositionValues Gain2{};            // volts per code, path 2
    std::uint32_t RecordedBytes = 0;   // stream bytes stored, from the trigger on
    std::uint32_t RecordedSamples = 0; // samples per channel stored

    // Appends exactly kStreamAcqSettingsSize bytes.
    void serialize(ByteWriter& out) const;
    // Reads kStreamAcqSettingsSize bytes; a short input sets in.failed().
    static StreamAcqSettings parse(ByteReader& in);
    // Reads the first kStreamAcqSettingsSize bytes; fails when fewer are given.
    static Result<StreamAcqSettings> parse(std::span<const std::uint8_t> bytes);

    bool operator==(const StreamAcqSettings&) const = default;
};

// Bit 1 of LogicWord: input L is recorded as analogue samples inside the stream.
inline constexpr std::uint16_t kLogicWordAnalogue = 0x0002;

inline bool lAnalogue(const StreamAcqSettings& h) {
    return (h.LogicWord & kLogicWordAnalogue) != 0;
}
// Sample pairs per input L sample of an L-analogue stream (the high byte of LogicWord).
inline std::uint8_t lGroup(const StreamAcqSettings& h) {
    return static_cast<std::uint8_t>(h.LogicWord >> 8);
}

// The stream sizes that follow from the channel count.
std::uint32_t frameBytesFor(std::uint8_t activeCount);
std::uint32_t pairBytesFor(std::uint8_t activeCount);

// Checks a stream header that came from outside (a file or the device) before its stream is
// decoded: channel set, order, frame and pair sizes, rate, input L group, coefficients.
// The failure carries the message the file reader shows.
[[nodiscard]] Status validate(const StreamAcqSettings& header);

} // namespace harvik
