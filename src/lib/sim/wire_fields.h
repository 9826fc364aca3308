#pragma once
// How the simulated device reads the fields of the commands it receives: cascaded counter
// settings, timer reloads, multiplexer bytes and the packed range word. These are the device's
// own readings of the bytes, written independently of the application's encoders.

#include <array>
#include <cstdint>
#include <span>

namespace harvik::sim {

inline constexpr double kTimebaseHz = 25'000'000.0;

// A 16-bit up-counter reloaded with `reload` divides the timebase by 65536 − reload
// (a reload of 0 divides by 65536).
std::uint32_t timerDivisor(std::uint16_t reload);

// Ticks counted by a two-stage counter set to (passes, first): the first pass counts `first`
// (0 counts 256), each further pass 256.
std::uint32_t twoStageTicks(std::uint8_t passes, std::uint8_t first);

// Ticks counted by one pass of the lower two stages of a three-stage counter whose middle stage
// has `midBits` bits: `low` (0 counts 256) and then `mid` − 1 more rounds of 256 (a `mid` of 0
// counts 2^midBits).
std::uint32_t stagePassTicks(std::uint8_t mid, std::uint8_t low, int midBits);

// A multiplexer byte: bit 7 marks it valid, bit 6 the input-L pulse detector, the rest picks
// the channel converted by path 1 and the one converted by path 2.
struct MuxStep {
    bool valid = false;
    bool pulseDetector = false;
    int path1Channel = 0;
    int path2Channel = 0;
};
MuxStep decodeMux(std::uint8_t byte);

// The range codes of channels 1–8 and input L packed three bits each, little-endian.
std::array<int, 9> decodeRangeWord(std::span<const std::uint8_t, 4> bytes);

} // namespace harvik::sim
