#pragma once
// Stream headers for the decoding tests: n channels in a scrambled order, with coefficients
// that let a test read the raw code back (path 1: the code itself, path 2: the code plus
// 100000), or distinct calibrations per position.

#include "recordings/stream_acq_settings.h"

#include <cstdint>

namespace harvik::testing {

inline constexpr std::uint8_t kScrambledOrder[] = {5, 1, 3, 0, 7, 2, 6, 4};
inline constexpr double kPath2Mark = 100000;

inline StreamAcqSettings streamHeader(unsigned n) {
    StreamAcqSettings h;
    h.ActiveCount = static_cast<std::uint8_t>(n);
    for (unsigned m = 0; m < n; ++m) {
        h.Order[m] = kScrambledOrder[m];
        h.Enabled[kScrambledOrder[m]] = 1;
        h.Gain1[m] = 1;
        h.Gain2[m] = 1;
        h.Offset2[m] = kPath2Mark;
    }
    h.Rate = 10000;
    h.FrameBytes = frameBytesFor(h.ActiveCount);
    h.FrameBytesPlus2 = h.FrameBytes + 2;
    h.PairBytes = pairBytesFor(h.ActiveCount);
    h.BlockBytes = 4096;
    return h;
}

// Distinct coefficients per position and path, as a real calibration has them.
inline StreamAcqSettings calibratedHeader(unsigned n) {
    StreamAcqSettings h = streamHeader(n);
    for (unsigned m = 0; m < n; ++m) {
        h.Offset1[m] = -10.0 + 0.25 * m;
        h.Offset2[m] = -10.5 - 0.125 * m;
        h.Gain1[m] = 20.0 / 65536 * (1 + 0.01 * m);
        h.Gain2[m] = 20.0 / 65536 * (1 - 0.01 * m);
    }
    return h;
}

// L-analogue: g pairs per L sample, phase as the trigger search stores it.
inline StreamAcqSettings lAnalogueHeader(StreamAcqSettings h, unsigned g, unsigned phase) {
    h.LogicWord = static_cast<std::uint16_t>((g << 8) | (phase << 2) | kLogicWordAnalogue);
    return h;
}

} // namespace harvik::testing
