// Ruler speed: a million time-to-angle conversions on a piecewise scale of ten thousand points,
// and every autotune method over two million samples of the simulated engine. The analyses' bar
// is 20 million samples per second per channel; items_per_second reports the measured figure.
#include "ruler/autotune.h"
#include "ruler/scale_mapping.h"
#include "sim/engine_signals.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

using namespace harvik;
using ruler::AutotuneMethod;

constexpr double kRate = 500000;
constexpr std::size_t kSamples = 2'000'000;
constexpr std::size_t kConversions = 1'000'000;
constexpr std::size_t kScalePoints = 10'000;

void BM_TimeToAngle(benchmark::State& state) {
    ruler::RulerState s;
    s.Maximum = 720.0 * (kScalePoints + 1);
    std::vector<ruler::ScalePoint> points;
    for (std::size_t k = 1; k <= kScalePoints; ++k) {
        // Uneven segments, as a recording with a changing speed gives.
        const double f = static_cast<double>(k) / (kScalePoints + 1);
        points.push_back({720.0 * static_cast<double>(k), 0.1 + 0.8 * f * (1 + 0.1 * f) / 1.1});
    }
    ruler::setScalePoints(s, std::move(points));
    std::vector<double> times(kConversions);
    for (std::size_t i = 0; i < kConversions; ++i)
        times[i] = s.SigMin + (s.SigMax - s.SigMin) *
                                  static_cast<double>((i * 7919) % kConversions) / kConversions;
    for (auto _ : state) {
        double sum = 0;
        for (const double t : times)
            sum += ruler::angleAtTime(s, t);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kConversions));
}
BENCHMARK(BM_TimeToAngle)->Unit(benchmark::kMillisecond);

// Four seconds of an idle engine with a piezo sensor on channel 6, one input at a time.
const std::vector<double>& samples(int input) {
    static std::map<int, std::vector<double>> cache;
    auto& v = cache[input];
    if (v.empty()) {
        const sim::EngineSignals signals(sim::parseScenario("idle4,piezo=6").value());
        v.resize(kSamples);
        for (std::size_t k = 0; k < kSamples; ++k) {
            const double volts = signals.inputVolts(input, static_cast<double>(k) / kRate);
            v[k] = input == kInputLChannel ? (volts > 2.5 ? 1.0 : 0.0) : volts;
        }
    }
    return v;
}

struct MethodInput {
    AutotuneMethod method;
    int input;
};

constexpr MethodInput kMethods[] = {
    {AutotuneMethod::Pressure, 4},    {AutotuneMethod::Piezo, 5},
    {AutotuneMethod::Crank, 0},       {AutotuneMethod::FirstCylinderMark, kInputLChannel},
    {AutotuneMethod::MeanMaximum, 4}, {AutotuneMethod::PeakMaximum, 4},
};

void BM_Autotune(benchmark::State& state) {
    const MethodInput& m = kMethods[state.range(0)];
    const std::vector<double>& v = samples(m.input);
    ruler::RulerState s;
    s.SigMin = 0;
    s.SigMax = static_cast<double>(kSamples) / kRate;
    s.Maximum = 720 * 20;
    ruler::AutotuneRequest r;
    r.method = m.method;
    r.signal = {v, 0, 1 / kRate};
    r.visibleTo = s.SigMax;
    for (auto _ : state) {
        auto tuned = ruler::autotune(s, r);
        if (!tuned)
            state.SkipWithError(tuned.error().c_str());
        benchmark::DoNotOptimize(tuned);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_Autotune)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
