/*
 * Applies a linear conversion per position to the offsets and gains of an oscilloscope or stream
 * sweep header and returns the converted copy. One template serves both header types: at each of
 * the kAnalogueChannels positions, conversion p converts both converter paths.
 */
#include "recordings/sensor_conversion.h"

#include <utility>

namespace harvik {
namespace {

template <class Header>
Header convertCoefficients(Header h, const PositionConversions& conversions) {
    for (std::size_t p = 0; p < kAnalogueChannels; ++p) {
        const LinearConversion& c = conversions[p];
        h.Offset1[p] = c.convertOffset(h.Offset1[p]);
        h.Offset2[p] = c.convertOffset(h.Offset2[p]);
        h.Gain1[p] = c.convertGain(h.Gain1[p]);
        h.Gain2[p] = c.convertGain(h.Gain2[p]);
    }
    return h;
}

} // namespace

OscAcqSettings withSensorConversion(OscAcqSettings header, const PositionConversions& conversions) {
    return convertCoefficients(std::move(header), conversions);
}

StreamAcqSettings withSensorConversion(StreamAcqSettings header,
                                       const PositionConversions& conversions) {
    return convertCoefficients(std::move(header), conversions);
}

} // namespace harvik
