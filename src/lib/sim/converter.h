#pragma once
// The device's analogue front end: the engine's volts on each input, through the input range
// and the calibration of each converter path, to 12-bit codes left-aligned in 16 bits.

#include "sim/engine_signals.h"
#include "sim/sim_calibration.h"

#include <array>
#include <cstdint>

namespace harvik::sim {

inline constexpr std::uint16_t kConverterMask = 0xFFF0;

struct Converter {
    const EngineSignals& signals;
    const SimCalibration& calibration;
    std::array<int, 9> ranges; // channels 1–8, then input L

    std::uint16_t channel(int path, int ch, double t) const {
        return calibration.channelCode(path, ranges[ch], ch, signals.inputVolts(ch, t)) &
               kConverterMask;
    }
    std::uint16_t inputL(double t) const {
        return calibration.inputLCode(ranges[kInputLChannel],
                                      signals.inputVolts(kInputLChannel, t)) &
               kConverterMask;
    }
};

} // namespace harvik::sim
