// Cylinder efficacy speed: tooth detection on the crank sensor's samples (the bar: at least 20
// million samples per second; the samples_per_second counter reports it), and a whole run over
// ten million samples, first-cylinder marks and ring calibration included (the bar: within a
// second).
#include "analysis/efficacy_run.h"
#include "analysis/tooth_detector.h"
#include "sim/engine_signals.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace harvik;

constexpr double kRate = 500000;
constexpr std::size_t kMostSamples = 10'000'000;

// An idle engine with a slow cylinder on a 60-2 inductive wheel: one engine cycle (0.15 s, a
// whole number of samples) made by the simulator and repeated.
struct Samples {
    std::vector<double> crank;
    std::vector<std::uint8_t> mark;
};

const Samples& samples() {
    static const Samples s = [] {
        const sim::EngineSignals signals(sim::parseScenario("slow4").value());
        const auto cycle = static_cast<std::size_t>(signals.timing().cycleSeconds() * kRate);
        Samples out;
        out.crank.resize(kMostSamples);
        out.mark.resize(kMostSamples);
        for (std::size_t k = 0; k < cycle; ++k) {
            const double t = static_cast<double>(k) / kRate;
            out.crank[k] = signals.inputVolts(0, t);
            out.mark[k] = signals.inputVolts(kInputLChannel, t) > 2.5 ? 1 : 0;
        }
        for (std::size_t k = cycle; k < kMostSamples; ++k) {
            out.crank[k] = out.crank[k - cycle];
            out.mark[k] = out.mark[k - cycle];
        }
        return out;
    }();
    return s;
}

void BM_ToothDetection(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::span<const double> crank(samples().crank.data(), n);
    for (auto _ : state) {
        analysis::WorkProgress progress(n);
        auto teeth = analysis::detectTeeth(crank, kRate, progress);
        if (!teeth)
            state.SkipWithError("no teeth");
        benchmark::DoNotOptimize(teeth);
    }
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ToothDetection)->Arg(1'000'000)->Arg(kMostSamples)->Unit(benchmark::kMillisecond);

void BM_EfficacyRun(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const analysis::EfficacyInput input{std::span(samples().crank.data(), n),
                                        std::span(samples().mark.data(), n), false, kRate,
                                        std::nullopt};
    for (auto _ : state) {
        auto result = analysis::analyseEfficacy(input, {});
        if (!result)
            state.SkipWithError("failed");
        benchmark::DoNotOptimize(result);
    }
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EfficacyRun)->Arg(1'000'000)->Arg(kMostSamples)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
