#pragma once
// Simulated crank sensor samples (channel 1) and first-cylinder marks (input L as 0 / 1) for
// the cylinder efficacy tests.

#include "sim/engine_signals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace harvik::testing {

inline constexpr int kCrankInput = 0;

struct CrankSamples {
    double fs = 0;
    std::vector<double> crank;
    std::vector<std::uint8_t> mark;
};

// `engine` as the simulator names it; the samples start `offset` seconds into its time.
inline CrankSamples sampleCrank(const std::string& engine, double fs, double seconds,
                                double offset = 0.0123) {
    const sim::EngineSignals signals(sim::parseScenario(engine).value());
    CrankSamples out;
    out.fs = fs;
    const auto count = static_cast<std::size_t>(fs * seconds);
    out.crank.resize(count);
    out.mark.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const double t = offset + static_cast<double>(k) / fs;
        out.crank[k] = signals.inputVolts(kCrankInput, t);
        out.mark[k] = signals.inputVolts(kInputLChannel, t) > 2.5 ? 1 : 0;
    }
    return out;
}

} // namespace harvik::testing
