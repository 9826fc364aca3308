/*
 * Reads and writes the calibration arrays as little-endian doubles, and checks the channel fields
 * read from a header.
 */
#include "recordings/acq_fields.h"

#include <bitset>
#include <cmath>

namespace harvik {

void readArray(ByteReader& in, PositionValues& out) {
    for (double& v : out)
        v = in.f64le();
}

void writeArray(ByteWriter& out, const PositionValues& values) {
    for (double v : values)
        out.f64le(v);
}

bool channelsConsistent(std::uint8_t activeCount, const ChannelBytes& enabled,
                        const ChannelBytes& order) {
    // Example: activeCount 2, with Enabled set at channels 0 and 2 and Order starting 2, 0,
    // passes. Order 2, 2 fails as a repeat, and a third set Enabled byte fails the count.
    if (activeCount < 1 || activeCount > kAnalogueChannels)
        return false;
    std::size_t enabledCount = 0;
    for (std::uint8_t e : enabled)
        enabledCount += e != 0 ? 1 : 0;
    if (enabledCount != activeCount)
        return false;
    std::bitset<kAnalogueChannels> seen;
    for (std::size_t p = 0; p < activeCount; ++p) {
        const std::uint8_t channel = order[p];
        if (channel >= kAnalogueChannels || enabled[channel] == 0 || seen.test(channel))
            return false;
        seen.set(channel);
    }
    return true;
}

bool coefficientsFinite(std::uint8_t activeCount, const PositionValues& offset1,
                        const PositionValues& offset2, const PositionValues& gain1,
                        const PositionValues& gain2) {
    // Only the first activeCount positions are checked, so later entries may hold anything.
    for (std::size_t p = 0; p < activeCount && p < kAnalogueChannels; ++p) {
        for (double v : {offset1[p], offset2[p], gain1[p], gain2[p]})
            if (!std::isfinite(v))
                return false;
    }
    return true;
}

} // namespace harvik
