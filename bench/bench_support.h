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

// Channels 1..n in order, ±10 V over the code range, 10 kS/s.
inline StreamAcqSettings streamHeader(unsigned n) {
    StreamAcqSettings h;
    h.ActiveCount = static_cast<std::uint8_t>(n);
    for (unsigned m = 0; m < n; ++m) {
        h.Order[m] = static_cast<std::uint8_t>(m);
        h.Enabled[m] = 1;
        h.Gain1[m] = h.Gain2[m] = 20.0 / 65536;
        h.Offset1[m] = h.Offset2[m] = -10;
    }
    h.Rate = 10000;
    h.FrameBytes = frameBytesFor(h.ActiveCount);
    h.FrameBytesPlus2 = h.FrameBytes + 2;
    h.PairBytes = pairBytesFor(h.ActiveCount);
    h.BlockBytes = 4096;
    return h;
}

} // namespace harvik::bench
