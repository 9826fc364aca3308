#pragma once
// Samples of the simulated engine's signals for the autotune tests: one input of a scenario at
// a fixed rate, a ruler over the recording (signal range 0 ... its length in seconds) and the
// request that tunes it on the whole recording.

#include "ruler/autotune.h"
#include "sim/engine_signals.h"
#include "sim/scenario.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace harvik::ruler::testing {

// Recordings start this long after the engine's time 0, off its first top dead centre.
inline constexpr double kRecordingStart = 0.037;

struct EngineSamples {
    sim::EngineScenario scenario;
    double rate = 0;
    std::vector<double> values;

    double seconds() const { return static_cast<double>(values.size()) / rate; }
    // Seconds of the first cylinder's top dead centres within the recording: every cycle
    // (compression only), or every turn.
    std::vector<double> topDeadCentres(bool everyTurn = false) const {
        const sim::EngineTiming timing(scenario);
        std::vector<double> out;
        const double turn = timing.timeOfAngle(360) - timing.timeOfAngle(0);
        for (double t = timing.timeOfAngle(0) - kRecordingStart; t < seconds();
             t += timing.cycleSeconds()) {
            for (const double at : {t, t + turn})
                if (at >= 0 && (at == t || everyTurn))
                    out.push_back(at);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Input 0-7 (or 8, input L, as its 0/1 states) of the scenario, `seconds` long.
inline EngineSamples sampleInput(const std::string& scenario, int input, double rate,
                                 double seconds) {
    EngineSamples s{sim::parseScenario(scenario).value(), rate, {}};
    const sim::EngineSignals signals(s.scenario);
    const auto n = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = signals.inputVolts(input, kRecordingStart + static_cast<double>(i) / rate);
        s.values.push_back(input == kInputLChannel ? (v > 2.5 ? 1.0 : 0.0) : v);
    }
    return s;
}

// The default ruler (ends at 0.1 and 0.9) over a recording of `seconds`, up to `maximum`.
inline RulerState rulerOver(double seconds, double minimum, double maximum) {
    RulerState s;
    s.SigMin = 0;
    s.SigMax = seconds;
    s.Minimum = minimum;
    s.Maximum = maximum;
    return s;
}

inline AutotuneRequest requestFor(AutotuneMethod method, std::span<const double> values,
                                  double rate) {
    AutotuneRequest r;
    r.method = method;
    r.signal = {values, 0, 1 / rate};
    r.visibleFrom = 0;
    r.visibleTo = static_cast<double>(values.size()) / rate;
    return r;
}

} // namespace harvik::ruler::testing
