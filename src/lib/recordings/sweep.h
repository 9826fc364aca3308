#pragma once
// One sweep: its header and its sample bytes, and how a stored code becomes volts.
//
// Time step j occupies GroupSize consecutive big-endian unsigned 16-bit codes; the code at
// index GroupSize x j + p belongs to the channel Order[p]; positions from ActiveCount on are
// padding. Even positions were digitised by converter path 1, odd ones by path 2. With
// DoubleRate the one channel alternates paths by sample index instead (even: path 1).

#include "recordings/osc_acq_settings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace harvik {

struct Sweep {
    OscAcqSettings header;
    std::vector<std::uint8_t> samples; // header.TotalBytes bytes
};

// The position of an analogue channel (0-7) within a time step; empty when not recorded.
std::optional<std::size_t> positionOfChannel(const OscAcqSettings& header, int channel);

// Time steps whose codes are all present in samples: Length, or fewer for a short buffer.
std::uint64_t stepCount(const OscAcqSettings& header, std::span<const std::uint8_t> samples);

// Volts of a channel at time step j; empty when the channel is not recorded or j is past the
// samples present.
std::optional<double> sweepVolts(const OscAcqSettings& header,
                                 std::span<const std::uint8_t> samples, int channel,
                                 std::uint64_t step);

// Fills out with the volts of a channel at steps 0, 1, ...; returns how many were written
// (at most out.size() and stepCount(); 0 when the channel is not recorded).
std::size_t extractChannelVolts(const OscAcqSettings& header, std::span<const std::uint8_t> samples,
                                int channel, std::span<double> out);

// The whole series of a channel; empty when the channel is not recorded.
std::vector<double> channelVolts(const OscAcqSettings& header,
                                 std::span<const std::uint8_t> samples, int channel);

// Time of the first and the last sample of a whole sweep, seconds from the trigger point:
// -PreTrigger / Rate and (Length - 1 - PreTrigger) / Rate.
double sweepSigMin(const OscAcqSettings& header);
double sweepSigMax(const OscAcqSettings& header);

} // namespace harvik
