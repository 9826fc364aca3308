/*
 * Shared steps of the start-command builders: counting enabled channels, clamping the trigger
 * kind, picking the trigger channel, ordering channels, building multiplexer bytes, packing range
 * codes and clamping rates. Functions that take the settings by reference write their choices back
 * into them.
 */
#include "device/start_command_parts.h"

#include "device/frames.h"

#include <algorithm>

namespace harvik::device::start_parts {
namespace {

// muxByte ORs one entry from each table, picked by the channel numbers of a pair.
constexpr std::array<std::uint8_t, kAnalogueChannels> kMuxFirst = {0x00, 0x20, 0x01, 0x21,
                                                                   0x02, 0x22, 0x03, 0x23};
constexpr std::array<std::uint8_t, kAnalogueChannels> kMuxSecond = {0x14, 0x04, 0x10, 0x00,
                                                                    0x08, 0x18, 0x0C, 0x1C};

std::uint8_t rangeCode(std::uint8_t stored) {
    // Codes above 7 become 7 so each one fits its three bits in the range word.
    return std::min<std::uint8_t>(stored, 7);
}

} // namespace

int enableDefaultChannel(ChannelBytes& enabled) {
    const auto n = static_cast<int>(
        std::count_if(enabled.begin(), enabled.end(), [](std::uint8_t e) { return e != 0; }));
    if (n > 0)
        return n;
    // With no channel enabled, channel 1 is switched on in the caller's settings.
    enabled[0] = 1;
    return 1;
}

TriggerKind triggerKindOf(std::uint8_t storedKind) {
    // Kinds above 3 record without trigger.
    return storedKind <= 3 ? static_cast<TriggerKind>(storedKind) : TriggerKind::None;
}

std::optional<std::uint8_t> chooseTriggerChannel(TriggerKind kind, const ChannelBytes& enabled,
                                                 std::uint8_t requested) {
    if (kind != TriggerKind::Level && kind != TriggerKind::Difference)
        return std::nullopt;
    // A requested channel out of range or disabled falls back to the lowest enabled one; nothing
    // enabled gives no trigger channel.
    if (requested < enabled.size() && enabled[requested] != 0)
        return requested;
    for (std::uint8_t ch = 0; ch < enabled.size(); ++ch)
        if (enabled[ch] != 0)
            return ch;
    return std::nullopt;
}

ChannelBytes channelOrder(const ChannelBytes& enabled, std::optional<std::uint8_t> triggerChannel) {
    ChannelBytes order{};
    std::size_t n = 0;
    if (triggerChannel)
        order[n++] = *triggerChannel;
    for (std::uint8_t ch = 0; ch < enabled.size(); ++ch)
        if (enabled[ch] != 0 && ch != triggerChannel)
            order[n++] = ch;
    return order;
}

std::uint8_t muxByte(std::uint8_t first, std::uint8_t second, bool pulseDetector) {
    // `& 7` keeps each index inside the eight-entry tables.
    return static_cast<std::uint8_t>(0x80 | (pulseDetector ? 0x40 : 0) | kMuxFirst[first & 7] |
                                     kMuxSecond[second & 7]);
}

std::uint32_t rangeWordOf(const RangeBytes& ranges) {
    RangeBytes codes{};
    std::transform(ranges.begin(), ranges.end(), codes.begin(), rangeCode);
    return packRangeWord(codes);
}

double clampRate(double v, double lo, double hi) {
    // Written as a negated test so a NaN, for which every comparison fails, also gives lo.
    if (!(v >= lo))
        return lo;
    return std::min(v, hi);
}

} // namespace harvik::device::start_parts
