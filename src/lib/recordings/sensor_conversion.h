#pragma once
// A sensor's two-point conversion is applied to a header's calibration coefficients rather
// than to each sample: both offsets become k x offset + b and both gains k x gain.

#include "recordings/osc_acq_settings.h"
#include "recordings/stream_acq_settings.h"
#include "util/linear_conversion.h"

#include <array>

namespace harvik {

// One conversion per position of the header's Order; the default (k = 1, b = 0) keeps volts.
using PositionConversions = std::array<LinearConversion, kAnalogueChannels>;

OscAcqSettings withSensorConversion(OscAcqSettings header, const PositionConversions& conversions);
StreamAcqSettings withSensorConversion(StreamAcqSettings header,
                                       const PositionConversions& conversions);

} // namespace harvik
