#pragma once
// What the chart shows of a sweep: each channel's values in its sensor's unit with their
// times, the smoothing of a sweep taken by both converters in turn, and the sensors' time
// shifts.

#include "recordings/osc_acq_settings.h"
#include "util/linear_conversion.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace harvik::scope {

struct ChannelSeries {
    double firstTime = 0; // seconds from the trigger point: -PreTrigger / Rate
    double period = 0;    // seconds per sample
    std::vector<double> values;
};

// The values of one analogue channel, converted through its sensor's line (none: volts). With
// DoubleRate the value at i is the mean of the converted codes i - 1 and i (code 0 alone at
// 0), and the first two values are replaced by the third and fourth.
ChannelSeries sweepChannelSeries(const OscAcqSettings& header,
                                 std::span<const std::uint8_t> samples, int channel,
                                 const std::optional<LinearConversion>& sensor);

// The sensors' time shifts of the channels that hold samples, in channel order (ms): a shift
// counts when its magnitude exceeds one period; when all count and share a sign they become
// relative to the smallest (positive) or the largest (negative). The result gives, per channel,
// the shift in seconds to move its sample times by, or nothing when its times stay.
std::vector<std::optional<double>> sweepTimeShifts(std::span<const double> shiftsMs, double period);

} // namespace harvik::scope
