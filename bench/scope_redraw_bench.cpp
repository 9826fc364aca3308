// The oscilloscope's recorder view painted from a stream, as the window paints it.
//
// BM_RecorderRedraw: the last 10 000 samples of an 8-channel stream (decoded, scaled, painted
// with axes and grid); `vs_pacing` is the time over the 25 ms redraw pacing (bar: well under 1).
// BM_WholeStream/<samples>: the whole stream zoomed out, read through the min/max overview;
// `vs_frame` is the time over one frame at 60 Hz (bar: under 1), and the time must not grow
// with the samples (compare the two cases).
//
// Times are the thread's CPU time, so other work on a shared machine does not tilt the ratios.

#include "bench_support.h"
#include "chart/chart_scene.h"
#include "chart/stacked_channels.h"
#include "scope/stream_chart_source.h"

#include <QGuiApplication>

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
    const double perRedraw = seconds / static_cast<double>(state.iterations());
    state.counters["ms"] = perRedraw * 1e3;
    state.counters["vs_pacing"] = perRedraw / kPacingSeconds;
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
    const double perRedraw = seconds / static_cast<double>(state.iterations());
    state.counters["ms"] = perRedraw * 1e3;
    state.counters["vs_frame"] = perRedraw / kFrameSeconds;
}
BENCHMARK(BM_WholeStream)->Arg(1'000'000)->Arg(8'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
