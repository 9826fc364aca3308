#pragma once
// Where samples sit in the device's raw stream. The stream is a run of 3-byte steps; step k
// carries pair k: a path-1 sample and a path-2 sample. The low bits of pair k (and the input L
// bit, or an 8-bit input L sample in L-analogue streams) ride in the middle byte of step k + 1.
// Values run through the pairs in order, two per pair, one sample of every channel (a sample
// index) taking n consecutive values; with one channel both values of a pair are that channel.

#include "recordings/stream_acq_settings.h"

#include <cstdint>

namespace harvik {

inline constexpr std::uint64_t kStepBytes = 3;
// A pair reads its own step and the middle byte of the next one.
inline constexpr std::uint64_t kPairReachBytes = 5;

// Codes are 16-bit with the converter result left-aligned.
inline std::uint32_t path1Code(const std::uint8_t* step) {
    return (std::uint32_t{step[0]} << 8) | ((std::uint32_t{step[4]} & 0x0F) << 4);
}
inline std::uint32_t path2Code(const std::uint8_t* step) {
    return ((std::uint32_t{step[2]} << 8) | step[4]) & 0xFFE0;
}
inline std::uint32_t lBit(const std::uint8_t* step) {
    return (std::uint32_t{step[4]} >> 4) & 1;
}
// L-analogue streams: a pair without an L sample has four low bits on path 2 as well, a pair
// with one has only the high bytes and its L sample in the low-bits byte.
inline std::uint32_t path2CodeLAnalogue(const std::uint8_t* step) {
    return ((std::uint32_t{step[2]} << 8) | step[4]) & 0xFFF0;
}
inline std::uint32_t highByteCode(std::uint8_t high) {
    return std::uint32_t{high} << 8;
}
inline std::uint8_t lSample(const std::uint8_t* step) {
    return step[4];
}

// The pair holding value v (counted over the whole stream); even values are path 1, odd path 2.
constexpr std::uint64_t pairOfValue(std::uint64_t value) {
    return value / 2;
}
// The last pair whose L bit counts for sample i of a plain stream with n > 1 channels: the pair
// that holds the sample's last value. The pairs after the previous sample's last pair count.
inline std::uint64_t lastPairOfSample(std::uint64_t sample, unsigned channels) {
    return pairOfValue(sample * channels + channels - 1);
}

// Samples per channel wholly contained in the first `bytes` stream bytes, low bits included.
std::uint64_t RecordedSamples(const StreamAcqSettings& settings, std::uint64_t bytes);

} // namespace harvik
