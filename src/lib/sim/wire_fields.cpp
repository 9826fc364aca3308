/*
 * Device-side decoders for command fields: divisors of timers and tick counts of cascaded
 * counters, multiplexer bytes mapped to channels through select-line tables, and the packed range
 * word split into nine 3-bit codes.
 */
#include "sim/wire_fields.h"

#include <algorithm>

namespace harvik::sim {
namespace {

// Select lines of path 1 (bits 0, 1, 5) and path 2 (bits 2, 3, 4) for channels 1–8.
constexpr std::array<std::uint8_t, 8> kPath1Select{0x00, 0x20, 0x01, 0x21, 0x02, 0x22, 0x03, 0x23};
constexpr std::array<std::uint8_t, 8> kPath2Select{0x14, 0x04, 0x10, 0x00, 0x08, 0x18, 0x0C, 0x1C};
constexpr std::uint8_t kPath1Mask = 0x23;
constexpr std::uint8_t kPath2Mask = 0x1C;

// Each table holds all eight values its mask allows, so the index returned is always 0–7 for a
// masked byte.
int channelOf(const std::array<std::uint8_t, 8>& table, std::uint8_t lines) {
    return static_cast<int>(std::find(table.begin(), table.end(), lines) - table.begin());
}

} // namespace

// Example: reload 0 divides by 65536, and reload 65535 divides by 1.
std::uint32_t timerDivisor(std::uint16_t reload) {
    return 65536u - reload;
}

// Example: passes 3, first 10 gives 10 + 2·256 = 522. A first of 0 counts 256, and 0 passes count
// nothing.
std::uint32_t twoStageTicks(std::uint8_t passes, std::uint8_t first) {
    if (passes == 0)
        return 0;
    return (first == 0 ? 256u : first) + (passes - 1u) * 256u;
}

// Example: mid 0 with 4 mid bits means 16 rounds, and low 0 counts 256, so 256 + 15·256 = 4096.
std::uint32_t stagePassTicks(std::uint8_t mid, std::uint8_t low, int midBits) {
    const std::uint32_t rounds = mid == 0 ? (1u << midBits) : mid;
    return (low == 0 ? 256u : low) + (rounds - 1u) * 256u;
}

MuxStep decodeMux(std::uint8_t byte) {
    MuxStep step;
    step.valid = (byte & 0x80) != 0;
    step.pulseDetector = (byte & 0x40) != 0;
    step.path1Channel = channelOf(kPath1Select, byte & kPath1Mask);
    step.path2Channel = channelOf(kPath2Select, byte & kPath2Mask);
    return step;
}

std::array<int, 9> decodeRangeWord(std::span<const std::uint8_t, 4> bytes) {
    // The top byte is cast before the shift by 24 so a set high bit does not land in a signed
    // int's sign bit.
    const std::uint32_t word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                               (static_cast<std::uint32_t>(bytes[3]) << 24);
    std::array<int, 9> ranges{};
    // Field i takes bits 3i to 3i+2. The ninth field, for input L, comes from bits 24–26; bits
    // 27–31 are ignored.
    for (int i = 0; i < 9; ++i)
        ranges[i] = static_cast<int>((word >> (3 * i)) & 7);
    return ranges;
}

} // namespace harvik::sim
