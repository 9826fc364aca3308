#pragma once
// Simulated engine signals sampled for the analysis tests: the secondary voltage of channel 8
// and the first-cylinder mark on input L (as the 0 / 1 states a plain stream gives), with the
// sparks the scenario fires, so tests can compare what the analysis finds with what happened.

#include "analysis/analysis_run.h"
#include "sim/engine_signals.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace harvik::testing {

inline constexpr int kSecondaryInput = 7;
inline constexpr double kMarkThresholdVolts = 2.5;

struct FiredSpark {
    double seconds; // breakdown instant from the first sample
    int cylinder;
    bool present; // false for a misfiring cylinder
};

struct SampledScenario {
    double fs = 0;
    std::vector<double> secondary;
    std::vector<std::uint8_t> mark;
    std::vector<FiredSpark> sparks;
};

// `engine` as the simulator names it ("idle4,misfire=3"); the samples start `offset` seconds
// into the engine's time so that the first spark is not at sample 0.
inline SampledScenario sampleScenario(const std::string& engine, double fs, double seconds,
                                      double offset = 0.0123, double scale = 1.0) {
    auto scenario = sim::parseScenario(engine);
    const sim::EngineSignals signals(scenario.value());
    SampledScenario out;
    out.fs = fs;
    const auto count = static_cast<std::size_t>(fs * seconds);
    out.secondary.resize(count);
    out.mark.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const double t = offset + static_cast<double>(k) / fs;
        out.secondary[k] = scale * signals.inputVolts(kSecondaryInput, t);
        out.mark[k] = signals.inputVolts(kInputLChannel, t) > kMarkThresholdVolts ? 1 : 0;
    }
    const double cycle = signals.timing().cycleSeconds();
    for (int c : signals.scenario().firingOrder) {
        const bool present = signals.scenario().faultOf(c) != sim::CylinderFault::Misfire;
        for (double t = signals.sparkTime(c) - offset; t < seconds; t += cycle) {
            if (t >= 0)
                out.sparks.push_back({t, c, present});
        }
    }
    std::sort(out.sparks.begin(), out.sparks.end(),
              [](const FiredSpark& a, const FiredSpark& b) { return a.seconds < b.seconds; });
    return out;
}

// A once-run over the samples with the given block size.
struct RunResult {
    std::vector<analysis::SecEvent> events;
    std::vector<analysis::SecCycle> cycles;
    analysis::ResultLines lines;
};

inline RunResult runAnalysis(const SampledScenario& s, const analysis::AnalysisSetup& setup,
                             std::uint64_t block = analysis::kBlockSamples) {
    analysis::MemorySampleReader reader(s.secondary, {}, s.mark);
    analysis::AnalysisRun run(setup, reader, block, [] { return std::string("12:00:00"); });
    Status ok = run.advanceTo(reader.available());
    run.finish();
    return {run.analysis().events(), run.analysis().cycles(), run.lines()};
}

inline analysis::AnalysisSetup generalSetup(double fs, const std::string& order = "1-3-4-2") {
    analysis::AnalysisSetup setup;
    setup.fs = fs;
    analysis::setFiringOrder(setup.prm, analysis::parseFiringOrder(order).value());
    analysis::setDefaultPolarity(setup.prm);
    return setup;
}

} // namespace harvik::testing
