#pragma once
// Field groups shared by the sweep and the stream header: the per-channel bytes, the channel
// order and the four calibration arrays, with their readers, writers and consistency checks.

#include "recordings/channels.h"
#include "util/byte_io.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace harvik {

inline constexpr std::size_t kRangeEntries = kInputLChannel + 1; // channels 1-8 and input L

using ChannelBytes = std::array<std::uint8_t, kAnalogueChannels>;
using RangeBytes = std::array<std::uint8_t, kRangeEntries>;
using PositionValues = std::array<double, kAnalogueChannels>;

template <std::size_t N> void readArray(ByteReader& in, std::array<std::uint8_t, N>& out) {
    in.bytes(out);
}
template <std::size_t N>
void writeArray(ByteWriter& out, const std::array<std::uint8_t, N>& values) {
    out.bytes(values);
}
// Doubles travel as their bit patterns, so every payload (NaNs included) survives a round trip.
void readArray(ByteReader& in, PositionValues& out);
void writeArray(ByteWriter& out, const PositionValues& values);

// The recorded channels agree: 1-8 of them, as many Enabled bytes set, and the first
// activeCount entries of Order name distinct enabled channels 0-7.
bool channelsConsistent(std::uint8_t activeCount, const ChannelBytes& enabled,
                        const ChannelBytes& order);

// Offsets and gains of both converter paths are finite at every recorded position.
bool coefficientsFinite(std::uint8_t activeCount, const PositionValues& offset1,
                        const PositionValues& offset2, const PositionValues& gain1,
                        const PositionValues& gain2);

} // namespace harvik
