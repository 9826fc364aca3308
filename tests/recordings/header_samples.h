#pragma once
// Well-formed sweep and stream headers for the tests, as the start command builder would
// leave them: the recorded channels in a scrambled order, distinct calibration per position.

#include "recordings/osc_acq_settings.h"
#include "recordings/stream_acq_settings.h"

#include <cstdint>

namespace harvik::testing {

// Channels recorded, trigger channel first.
inline constexpr std::uint8_t kChannelOrder[] = {5, 1, 3, 0, 7, 2, 6, 4};

template <class Header> void fillChannels(Header& h, std::uint8_t activeCount) {
    h.ActiveCount = activeCount;
    for (std::uint8_t p = 0; p < activeCount; ++p) {
        h.Order[p] = kChannelOrder[p];
        h.Enabled[kChannelOrder[p]] = 1;
        h.Offset1[p] = -30.0 + p;
        h.Offset2[p] = -31.0 - p;
        h.Gain1[p] = 0.001 * (p + 1);
        h.Gain2[p] = 0.002 * (p + 1);
    }
    h.Rate = 100000;
}

inline OscAcqSettings validSweepHeader(std::uint8_t activeCount, std::uint32_t length = 1000) {
    OscAcqSettings h;
    fillChannels(h, activeCount);
    h.GroupSize = groupSizeFor(activeCount);
    h.Length = length;
    h.PreTrigger = 100;
    h.TotalBytes = 2u * h.GroupSize * length;
    h.TriggerChannel = static_cast<std::int8_t>(h.Order[0]);
    return h;
}

inline StreamAcqSettings validStreamHeader(std::uint8_t activeCount) {
    StreamAcqSettings h;
    fillChannels(h, activeCount);
    h.FrameBytes = frameBytesFor(activeCount);
    h.FrameBytesPlus2 = h.FrameBytes + 2;
    h.PairBytes = pairBytesFor(activeCount);
    h.BlockBytes = 4096;
    h.Interval = 1000;
    h.RecordedSamples = 2000;
    h.RecordedBytes = 3u * activeCount * 1000 + 2;
    return h;
}

} // namespace harvik::testing
