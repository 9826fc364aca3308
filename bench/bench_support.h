#pragma once
// What the benchmarks share: the thread's CPU time (so that other work on a shared machine does
// not tilt a ratio) and a recorder stream header for n channels.

#include "recordings/stream_acq_settings.h"

#include <ctime>

namespace harvik::bench {

// Seconds of CPU time this thread has used.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Positions in an order other than the channel numbers', so that a mix-up shows.
inline constexpr std::uint8_t kBenchOrder[] = {5, 1, 3, 0, 7, 2, 6, 4};

// A stream header for n channels, ±10 V over the code range.
inline StreamAcqSettings streamHeader(unsigned n, double rate = 10000,
                                      std::uint32_t blockBytes = 4096) {
    StreamAcqSettings h;
    h.ActiveCount = static_cast<std::uint8_t>(n);
    for (unsigned m = 0; m < n; ++m) {
        h.Order[m] = kBenchOrder[m];
        h.Enabled[kBenchOrder[m]] = 1;
        h.Gain1[m] = h.Gain2[m] = 20.0 / 65536;
        h.Offset1[m] = h.Offset2[m] = -10;
    }
    h.Rate = rate;
    h.FrameBytes = frameBytesFor(h.ActiveCount);
    h.FrameBytesPlus2 = h.FrameBytes + 2;
    h.PairBytes = pairBytesFor(h.ActiveCount);
    h.BlockBytes = blockBytes;
    return h;
}

} // namespace harvik::bench
