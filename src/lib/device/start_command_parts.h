#pragma once
// Pieces the three start-command builders share: channel selection, trigger channel, channel
// order, multiplexer bytes and the per-position calibration.

#include "device/start_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace harvik::device::start_parts {

// Number of enabled channels; with none enabled, channel 1 is enabled (and written back).
int enableDefaultChannel(ChannelBytes& enabled);

// Clamps the kind to a known one (an unknown kind records without trigger).
TriggerKind triggerKindOf(std::uint8_t storedKind);

// Kinds 1 and 2 trigger on a channel: the requested one if enabled, else the lowest enabled one.
std::optional<std::uint8_t> chooseTriggerChannel(TriggerKind kind, const ChannelBytes& enabled,
                                                 std::uint8_t requested);

// The trigger channel first, then the other enabled channels ascending; the rest 0.
ChannelBytes channelOrder(const ChannelBytes& enabled, std::optional<std::uint8_t> triggerChannel);

// Writes Order and the calibration entries (tables A-D at the range of the channel) of every
// active position into a sweep or stream header; positions past the active count are zero.
template <class Header>
void layoutChannels(Header& header, int activeCount, std::optional<std::uint8_t> triggerChannel,
                    const Calibration& calibration) {
    header.Order = channelOrder(header.Enabled, triggerChannel);
    header.Offset1 = {};
    header.Offset2 = {};
    header.Gain1 = {};
    header.Gain2 = {};
    for (int i = 0; i < activeCount; ++i) {
        const int ch = header.Order[i];
        const int r = std::min<int>(header.Range[ch], kRangeCount - 1);
        header.Offset1[i] = calibration.offset(ConverterPath::First, r, ch);
        header.Offset2[i] = calibration.offset(ConverterPath::Second, r, ch);
        header.Gain1[i] = calibration.gain(ConverterPath::First, r, ch);
        header.Gain2[i] = calibration.gain(ConverterPath::Second, r, ch);
    }
}

// Kinds 1 and 2 write the chosen trigger channel back; other kinds leave the field alone.
template <class Header>
std::optional<std::uint8_t> settleTriggerChannel(Header& header, TriggerKind kind) {
    const auto trigger = chooseTriggerChannel(kind, header.Enabled,
                                              static_cast<std::uint8_t>(header.TriggerChannel));
    if (trigger)
        header.TriggerChannel = static_cast<decltype(header.TriggerChannel)>(*trigger);
    return trigger;
}

// 0x80 | 0x40 with the pulse detector | MuxFirst[first] | MuxSecond[second].
std::uint8_t muxByte(std::uint8_t first, std::uint8_t second, bool pulseDetector);

std::uint32_t rangeWordOf(const RangeBytes& ranges);

inline void putBigEndian16(std::span<std::uint8_t> at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    at[1] = static_cast<std::uint8_t>(value & 0xFF);
}
inline void putLittleEndian16(std::span<std::uint8_t> at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
inline void putLittleEndian32(std::span<std::uint8_t> at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Clamps v to lo..hi, a NaN to lo.
double clampRate(double v, double lo, double hi);

} // namespace harvik::device::start_parts
