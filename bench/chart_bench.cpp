// Chart painting against the size of the data behind it, and marker dragging.
//
// BM_PaintView paints a whole view (axes, grids, series, not through the screen cache) of four
// channels backed by 10 thousand or 10 million samples per channel and reports `vs_small`, the
// time of this case over the 10-thousand case timed in the same run; the bar is 2 (paint time
// does not grow with the samples behind the pixels, the overview answers for long data).
//
// BM_DragMarker moves a time marker over eight channels of a million samples each and repaints
// as the widget does (series from the cached layer, tools afresh); `repaints_per_s` must reach 60.
//
// BM_DragAxisBand drags the band of one of eight axes (each driven by its axis control, a million
// samples per channel) a step at a time and repaints as the widget does: a moved band redraws
// the series layer. `ms_per_repaint` is the time of one drag step's repaint, against the bar of
// 60 repaints a second (16.7 ms); `repaints_per_s` must reach 60.
//
// BM_SignalBoxOnWorker measures a signal box (all seven values) over a series of 1 or 10 million
// samples in memory on the window's path: a detached reader, both passes on the worker thread,
// the result queued back to this (GUI) thread. The time is the wall time from the start to the
// result; `msamples_per_s` the rate, `gui_cpu_ms` the CPU time this thread spent meanwhile (the
// window's share, which stays near zero).
//
// Times are the thread's CPU time, so other work on a shared machine does not tilt the ratio.

#include "gui/chart/axis_control_tool.h"
#include "gui/chart/chart_scene.h"
#include "gui/chart/marker_tool.h"
#include "gui/chart/signal_box_worker.h"
#include "gui/chart/stacked_channels.h"

#include <QGuiApplication>
#include <QPainter>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

using namespace harvik::gui::chart;

// Series computed from the index (a noisy sine per channel), never stored; with an overview
// built from them block by block.
class GeneratedSource final : public harvik::chart::SampleSource {
public:
    GeneratedSource(unsigned series, std::uint64_t samples)
        : series_(series), samples_(samples), overview_(series) {
        constexpr std::uint64_t kBlock = 1 << 16;
        std::vector<double> block;
        for (std::uint64_t first = 0; first < samples_; first += kBlock) {
            const std::uint64_t count = std::min(kBlock, samples_ - first);
            block.resize(series_ * count);
            fill(first, count, block);
            overview_.append(block, count);
        }
    }
    unsigned seriesCount() const override { return series_; }
    std::uint64_t samples() const override { return samples_; }
    harvik::Status read(std::uint64_t first, std::uint64_t count, std::span<double> out) override {
        fill(first, count, out);
        return {};
    }
    bool columns(unsigned s, std::uint64_t first, std::uint64_t last,
                 std::span<harvik::MinMax> out) const override {
        return overview_.columns(s, first, last, out);
    }

private:
    void fill(std::uint64_t first, std::uint64_t count, std::span<double> out) const {
        for (unsigned s = 0; s < series_; ++s)
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint64_t j = first + i;
                out[s * count + i] = std::sin(0.001 * double(j) * (s + 1)) +
                                     0.1 * double((j * 2654435761u >> 7) % 100) / 100;
            }
    }
    unsigned series_;
    std::uint64_t samples_;
    harvik::MinMaxOverview overview_;
};

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

struct View {
    std::unique_ptr<GeneratedSource> source;
    std::unique_ptr<ChartScene> scene;
};

View viewOf(unsigned channels, std::uint64_t samples) {
    View v{std::make_unique<GeneratedSource>(channels, samples), std::make_unique<ChartScene>()};
    v.scene->setSource(v.source.get(), {0, 100000});
    v.scene->timeAxis().Maximum = double(samples) / 100000;
    std::vector<ChannelLook> looks(channels, ChannelLook{"ch", Qt::darkBlue, -1.2, 1.2});
    showStackedChannels(*v.scene, looks);
    v.scene->setSize(kWidth, kHeight);
    return v;
}

// Seconds per whole paint.
double paintSeconds(View& v, int repeats) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const double start = harvik::bench::threadSeconds();
    for (int r = 0; r < repeats; ++r) {
        QPainter painter(&image);
        v.scene->paint(painter, false);
    }
    return (harvik::bench::threadSeconds() - start) / repeats;
}

void BM_PaintView(benchmark::State& state) {
    const auto samples = static_cast<std::uint64_t>(state.range(0));
    View small = viewOf(4, 10'000);
    View view = viewOf(4, samples);
    double mine = 0;
    double baseline = 0;
    int n = 0;
    for (auto _ : state) {
        mine += paintSeconds(view, 1);
        baseline += paintSeconds(small, 1);
        ++n;
    }
    state.counters["vs_small"] = baseline > 0 ? mine / baseline : 0;
    state.counters["ms_per_paint"] = 1000 * mine / n;
}
BENCHMARK(BM_PaintView)->Arg(10'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void BM_DragMarker(benchmark::State& state) {
    View view = viewOf(8, 1'000'000);
    MarkerTool marker;
    view.scene->attach(marker);
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter first(&screen);
        view.scene->paint(first, true);
    }
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        const double start = harvik::bench::threadSeconds();
        marker.setValue(view.scene->timeAxis().Maximum * (frames % 100) / 100.0);
        QPainter painter(&screen);
        view.scene->paint(painter, true);
        painter.end();
        seconds += harvik::bench::threadSeconds() - start;
        ++frames;
    }
    state.counters["repaints_per_s"] = seconds > 0 ? frames / seconds : 0;
}
BENCHMARK(BM_DragMarker)->Unit(benchmark::kMillisecond);

void BM_DragAxisBand(benchmark::State& state) {
    constexpr unsigned kChannels = 8;
    View view = viewOf(kChannels, 1'000'000);
    std::vector<std::unique_ptr<AxisControlTool>> tools;
    for (std::size_t i = 0; i < kChannels; ++i) {
        auto tool = std::make_unique<AxisControlTool>(i, i);
        view.scene->attach(*tool);
        harvik::chart::AxisControlProperties p;
        p.StartPosition = view.scene->axes()[i].StartPercent;
        p.EndPosition = view.scene->axes()[i].EndPercent;
        p.Minimum = -1.2;
        p.Maximum = 1.2;
        tool->model().load(p);
        tools.push_back(std::move(tool));
    }
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter first(&screen);
        view.scene->paint(first, true);
    }
    harvik::chart::AxisControl& dragged = tools[3]->model();
    const double travel = 100 - dragged.band().height();
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        const double start = harvik::bench::threadSeconds();
        dragged.moveBandTo(travel * (frames % 50) / 50.0);
        QPainter painter(&screen);
        view.scene->paint(painter, true);
        painter.end();
        seconds += harvik::bench::threadSeconds() - start;
        ++frames;
    }
    state.counters["ms_per_repaint"] = frames > 0 ? 1000 * seconds / frames : 0;
    state.counters["repaints_per_s"] = seconds > 0 ? frames / seconds : 0;
}
BENCHMARK(BM_DragAxisBand)->Unit(benchmark::kMillisecond);

void BM_SignalBoxOnWorker(benchmark::State& state) {
    const auto samples = static_cast<std::uint64_t>(state.range(0));
    // A 50 Hz square wave with a little noise at 100 kHz.
    std::vector<double> values(samples);
    for (std::uint64_t j = 0; j < samples; ++j)
        values[j] = (j / 1000 % 2 == 0 ? -1.0 : 1.0) + 0.01 * double(j * 2654435761u % 100) / 100;
    const harvik::chart::MemorySampleSource source(1, std::move(values), false);
    harvik::chart::SignalStatsRequest request;
    request.To = samples;
    request.Wanted = {0};
    request.Dt = 1e-5;
    bool done = false;
    SignalBoxWorker worker([&done](const harvik::chart::SignalStats&) { done = true; });
    double gui = 0;
    for (auto _ : state) {
        done = false;
        const auto start = std::chrono::steady_clock::now();
        const double cpu = harvik::bench::threadSeconds();
        worker.start(source.detachedReader(), request);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        gui += harvik::bench::threadSeconds() - cpu;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["msamples_per_s"] = benchmark::Counter(
        double(samples) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["gui_cpu_ms"] = 1000 * gui / double(state.iterations());
}
BENCHMARK(BM_SignalBoxOnWorker)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
