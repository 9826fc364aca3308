// The oscilloscope's recorder view painted from a stream, as the window paints it.
//
// BM_RecorderRedraw: the last 10 000 samples of an 8-channel stream (decoded, scaled, painted
// with axes and grid); `vs_pacing` is the time over the 25 ms redraw pacing (bar: well under 1).
// BM_WholeStream/<samples>: the whole stream zoomed out, read through the min/max overview;
// `vs_frame` is the time over one frame at 60 Hz (bar: under 1), and the time must not grow
// with the samples (compare the two cases).
//
// BM_ShortSweep/<channels>/<samples>: a continuous run's sweep shown as the window shows it
// (converted, put on the chart, painted); `vs_run_delay` is the time over the pause the run
// control leaves between a shown sweep and the next start (bar: well under 1, so the window
// has drawn each sweep long before the next one arrives and sweeps never back up).
//
// Times are the thread's CPU time, so other work on a shared machine does not tilt the ratios.

#include "bench_support.h"
#include "gui/chart/chart_scene.h"
#include "gui/chart/chart_widget.h"
#include "gui/chart/stacked_channels.h"
#include "gui/scope/scope_chart.h"
#include "scope/run_control.h"
#include "scope/stream_chart_source.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace harvik;

constexpr unsigned kChannels = 8;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr double kPacingSeconds = 0.025;
constexpr double kFrameSeconds = 1.0 / 60;

// The time of one iteration in ms, and as a ratio to the time it must stay under.
void reportPerIteration(benchmark::State& state, double seconds, const char* ratioName,
                        double budgetSeconds) {
    const double perIteration = seconds / static_cast<double>(state.iterations());
    state.counters["ms"] = perIteration * 1e3;
    state.counters[ratioName] = perIteration / budgetSeconds;
}

// An 8-channel stream of random codes held in memory, shown as the window shows it.
struct StreamView {
    explicit StreamView(std::uint64_t samples) : header(bench::streamHeader(kChannels)) {
        header.RecordedSamples = static_cast<std::uint32_t>(samples);
        header.RecordedBytes = static_cast<std::uint32_t>(samples / 2 * header.FrameBytes);
        bytes.resize(header.RecordedBytes);
        std::mt19937 random(3);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        source = std::make_unique<scope::StreamChartSource>(
            header, std::vector<scope::SeriesScale>(kChannels + 1));
        if (!source->grow(std::make_unique<MemoryStreamSource>(bytes, bytes.size()), samples))
            failed = true;
        std::vector<gui::chart::ChannelLook> looks(kChannels + 1);
        for (auto& look : looks) {
            look.Minimum = -10;
            look.Maximum = 10;
        }
        gui::chart::showStackedChannels(scene, looks);
        scene.setSource(source.get(), {0, header.Rate});
    }

    void show(std::uint64_t first, std::uint64_t last) {
        scene.timeAxis().Minimum = static_cast<double>(first) / header.Rate;
        scene.timeAxis().Maximum = static_cast<double>(last - 1) / header.Rate;
        scene.invalidateSeries();
    }

    double paintSeconds() {
        const double start = bench::threadSeconds();
        const QImage image = gui::chart::renderImage(scene, kWidth, kHeight);
        benchmark::DoNotOptimize(image.constBits());
        return bench::threadSeconds() - start;
    }

    StreamAcqSettings header;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<scope::StreamChartSource> source;
    gui::chart::ChartScene scene;
    bool failed = false;
};

void BM_RecorderRedraw(benchmark::State& state) {
    constexpr std::uint64_t kSamples = 2'000'000;
    constexpr std::uint64_t kWindow = 10'000;
    StreamView view(kSamples);
    if (view.failed) {
        state.SkipWithError("the stream could not be read");
        return;
    }
    view.show(kSamples - kWindow, kSamples);
    double seconds = 0;
    for (auto _ : state)
        seconds += view.paintSeconds();
    reportPerIteration(state, seconds, "vs_pacing", kPacingSeconds);
}
BENCHMARK(BM_RecorderRedraw)->Unit(benchmark::kMillisecond);

void BM_WholeStream(benchmark::State& state) {
    const auto samples = static_cast<std::uint64_t>(state.range(0));
    StreamView view(samples);
    if (view.failed) {
        state.SkipWithError("the stream could not be read");
        return;
    }
    view.show(0, samples);
    double seconds = 0;
    for (auto _ : state)
        seconds += view.paintSeconds();
    reportPerIteration(state, seconds, "vs_frame", kFrameSeconds);
}
BENCHMARK(BM_WholeStream)->Arg(1'000'000)->Arg(8'000'000)->Unit(benchmark::kMillisecond);

// A sweep of random codes as the device returns it: n channels, `samples` per channel.
Sweep randomSweep(unsigned n, std::uint32_t samples) {
    Sweep sweep;
    OscAcqSettings& h = sweep.header;
    h.ActiveCount = static_cast<std::uint8_t>(n);
    h.GroupSize = groupSizeFor(h.ActiveCount);
    for (unsigned m = 0; m < n; ++m) {
        h.Order[m] = bench::kBenchOrder[m];
        h.Enabled[bench::kBenchOrder[m]] = 1;
        h.Gain1[m] = h.Gain2[m] = 20.0 / 65536;
        h.Offset1[m] = h.Offset2[m] = -10;
    }
    h.Rate = 1e6;
    h.Length = samples;
    h.PreTrigger = static_cast<std::int32_t>(samples / 10);
    h.TotalBytes = 2u * h.GroupSize * samples;
    sweep.samples.resize(h.TotalBytes);
    std::mt19937 random(5);
    for (auto& b : sweep.samples)
        b = static_cast<std::uint8_t>(random());
    return sweep;
}

void BM_ShortSweep(benchmark::State& state) {
    const auto n = static_cast<unsigned>(state.range(0));
    const Sweep sweep = randomSweep(n, static_cast<std::uint32_t>(state.range(1)));
    scope::ChannelSetup channels;
    for (unsigned c = 0; c < kAnalogueChannels; ++c)
        channels.analogue[c].on = sweep.header.Enabled[c] != 0;
    const sensors::SensorCatalogue sensors;
    gui::chart::ChartWidget widget;
    gui::ScopeChart chart(widget, channels, sensors);
    double seconds = 0;
    for (auto _ : state) {
        const double start = bench::threadSeconds();
        chart.showSweep(sweep);
        const QImage image = gui::chart::renderImage(widget.scene(), kWidth, kHeight);
        benchmark::DoNotOptimize(image.constBits());
        seconds += bench::threadSeconds() - start;
    }
    reportPerIteration(state, seconds, "vs_run_delay",
                       static_cast<double>(scope::RunControl::kRunDelayMs) / 1e3);
}
BENCHMARK(BM_ShortSweep)
    ->Args({1, 1000})
    ->Args({8, 1000})
    ->Args({8, 16000})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
