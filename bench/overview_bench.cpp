// The min/max overview: a chart-sized query must not grow with the samples behind it, and
// building the overview of a recording file must keep up with reading the file.
//
// BM_OverviewColumns/<samples>: 2000 columns over the whole of a one-series overview; the
// counter `vs_smallest` is its time over the time of the same query over the smallest range
// the overview answers at 2000 columns (128000 samples), measured in the same run.
// BM_OverviewBuild/<channels>: the overview of a recording file built by OverviewBuilder; the
// counter `vs_read` is its stream bytes per second over those of a plain read of the same file
// in the same block size (from the page cache, so harder to match than a disk). Both sides are
// timed in the thread's CPU time.
// BM_OverviewCachedOpen/<channels>: the overview of the same file found in the overview cache
// (mapped and checked) and a whole view of every series drawn from it; the counter `vs_build`
// is its wall time over that of the first open, which builds the overview and stores it.

#include "decoding/minmax_overview.h"
#include "decoding/overview_builder.h"
#include "decoding/recording_overview.h"
#include "decoding/stream_source.h"
#include "recordings/byte_source.h"
#include "recordings/stream_acq_settings.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using namespace harvik;

constexpr std::size_t kColumns = 2000;
constexpr std::uint64_t kSmallest = kColumns * kOverviewFirstLevel;

std::unique_ptr<MinMaxOverview> rampOverview(std::uint64_t samples) {
    auto o = std::make_unique<MinMaxOverview>(1);
    std::vector<double> block(1 << 16);
    std::mt19937 random(1);
    for (std::uint64_t at = 0; at < samples; at += block.size()) {
        const std::uint64_t count = std::min<std::uint64_t>(block.size(), samples - at);
        for (std::uint64_t i = 0; i < count; ++i)
            block[i] = static_cast<double>(random() % 4096);
        o->append(block, count);
    }
    return o;
}

// Seconds per query, over about 50 ms.
double querySeconds(const MinMaxOverview& o, std::uint64_t samples) {
    std::vector<MinMax> out(kColumns);
    std::size_t queries = 0;
    const double start = bench::threadSeconds();
    double now = start;
    while (now - start < 0.05) {
        benchmark::DoNotOptimize(o.columns(0, 0, samples, out));
        benchmark::ClobberMemory();
        ++queries;
        now = bench::threadSeconds();
    }
    return (now - start) / static_cast<double>(queries);
}

void BM_OverviewColumns(benchmark::State& state) {
    const auto samples = static_cast<std::uint64_t>(state.range(0));
    const auto o = rampOverview(samples);
    const auto smallest = rampOverview(kSmallest);
    std::vector<MinMax> out(kColumns);
    const double start = bench::threadSeconds();
    for (auto _ : state) {
        if (!o->columns(0, 0, samples, out))
            state.SkipWithError("query refused");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double seconds =
        (bench::threadSeconds() - start) / static_cast<double>(state.iterations());
    state.counters["vs_smallest"] = seconds / querySeconds(*smallest, kSmallest);
    state.counters["bytes_per_sample"] =
        static_cast<double>(o->memoryBytes()) / static_cast<double>(samples);
}

// A recording's stream in a temporary file, removed at the end.
struct StreamFile {
    std::filesystem::path path;
    explicit StreamFile(std::size_t bytes)
        : path(std::filesystem::temp_directory_path() /
               ("overview_bench_" + std::to_string(::getpid()) + ".bin")) {
        std::vector<char> s(bytes);
        std::mt19937 random(2);
        for (auto& b : s)
            b = static_cast<char>(random());
        std::ofstream(path, std::ios::binary).write(s.data(), static_cast<std::streamsize>(bytes));
    }
    ~StreamFile() { std::filesystem::remove(path); }
};

// Stream bytes per second of a plain read of the file, in blocks the size the builder reads.
double readRate(ByteSource& file, std::size_t block) {
    std::vector<std::uint8_t> buffer(block);
    const std::uint64_t size = file.size();
    std::uint64_t bytes = 0;
    const double start = bench::threadSeconds();
    for (std::uint64_t at = 0; at < size; at += block) {
        const auto got = file.readAt(at, buffer);
        bytes += got ? *got : 0;
        benchmark::DoNotOptimize(buffer.data());
    }
    return static_cast<double>(bytes) / (bench::threadSeconds() - start);
}

void BM_OverviewBuild(benchmark::State& state) {
    const auto n = static_cast<unsigned>(state.range(0));
    const StreamAcqSettings h = bench::streamHeader(n);
    const std::size_t bytes = 16u << 20;
    const StreamFile file(bytes);
    auto opened = FileByteSource::open(file.path);
    if (!opened) {
        state.SkipWithError("cannot open the stream file");
        return;
    }
    FileStreamSource source(**opened, 0, bytes);
    const double start = bench::threadSeconds();
    for (auto _ : state) {
        MinMaxOverview o(overviewSeriesCount(h));
        if (!OverviewBuilder(h, o).build(source).ok())
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(o.samples());
    }
    const double seconds = bench::threadSeconds() - start;
    const double built = static_cast<double>(state.iterations() * bytes) / seconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    const std::size_t block = static_cast<std::size_t>(OverviewBuilder::kBlockSamples * 3 * n / 2);
    state.counters["vs_read"] = built / readRate(**opened, block);
}

// Wall seconds of an open of the file's overview through the cache and a whole view of it.
double openSeconds(const OverviewCache& cache, const RecordingStream& stream, bool& failed) {
    const auto start = std::chrono::steady_clock::now();
    auto overview = recordingOverview(&cache, stream);
    failed = failed || !overview;
    std::vector<MinMax> out(kColumns);
    for (unsigned s = 0; overview && s < (*overview)->seriesCount(); ++s)
        benchmark::DoNotOptimize((*overview)->columns(s, 0, (*overview)->samples(), out));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OverviewCachedOpen(benchmark::State& state) {
    const auto n = static_cast<unsigned>(state.range(0));
    StreamAcqSettings h = bench::streamHeader(n);
    const std::size_t bytes = 16u << 20;
    h.RecordedBytes = static_cast<std::uint32_t>(bytes);
    const StreamFile file(bytes);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("overview_bench_cache_" + std::to_string(::getpid()));
    const OverviewCache cache(folder, kDefaultOverviewCacheBytes);
    auto opened = FileByteSource::open(file.path);
    if (!opened) {
        state.SkipWithError("cannot open the stream file");
        return;
    }
    const RecordingStream stream{file.path, h, **opened, 0};
    bool failed = false;
    const double first = openSeconds(cache, stream, failed);
    double seconds = 0;
    for (auto _ : state)
        seconds += openSeconds(cache, stream, failed);
    std::filesystem::remove_all(folder);
    if (failed)
        state.SkipWithError("the overview could not be opened");
    state.counters["vs_build"] = seconds / static_cast<double>(state.iterations()) / first;
}

BENCHMARK(BM_OverviewColumns)->Arg(kSmallest)->Arg(10'000'000);
BENCHMARK(BM_OverviewBuild)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewCachedOpen)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
