// Stream decoding against memcpy of the same output bytes. Every decode benchmark also times
// memcpy of its output size in the same run and reports the ratio as `vs_memcpy` (decoded bytes
// per second over copied bytes per second); the bar is 0.25. The memcpy benchmarks show the
// baseline on its own.
//
// Both sides are timed in the thread's CPU time, so that other work on a shared machine does not
// tilt the ratio.
//
// Arguments: channels, samples per channel, and for L-analogue streams the pairs per L sample g
// (2 and 20 are the ends of what the device records). Ranges start at an odd sample, so the
// decoder also handles a range that begins inside a frame.

#include "decoding/decode_samples.h"
#include "decoding/stream_source.h"
#include "recordings/stream_acq_settings.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace {

using namespace harvik;

// A plain stream for lGroup 0, else an L-analogue one.
StreamAcqSettings header(unsigned n, unsigned lGroup) {
    StreamAcqSettings h = bench::streamHeader(n);
    if (lGroup != 0)
        h.LogicWord = static_cast<std::uint16_t>((lGroup << 8) | (3 << 2) | kLogicWordAnalogue);
    return h;
}

std::vector<std::uint8_t> randomStream(std::size_t bytes) {
    std::mt19937 random(1);
    std::vector<std::uint8_t> s(bytes);
    for (auto& b : s)
        b = static_cast<std::uint8_t>(random());
    return s;
}

// Copied bytes per second for a buffer of `bytes`, measured over about 50 ms. The clock is
// read once per batch of copies: reading the thread clock is a system call here, which would
// otherwise weigh on small copies and flatter the ratio.
double memcpyRate(std::size_t bytes) {
    constexpr std::size_t kBatch = 64;
    std::vector<char> from(bytes, 1), to(bytes);
    std::size_t copies = 0;
    const double start = bench::threadSeconds();
    double now = start;
    while (now - start < 0.05) {
        for (std::size_t i = 0; i < kBatch; ++i) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        copies += kBatch;
        now = bench::threadSeconds();
    }
    return static_cast<double>(copies * bytes) / (now - start);
}

void decode(benchmark::State& state, bool lAnalogueStream) {
    const auto n = static_cast<unsigned>(state.range(0));
    const auto samples = static_cast<std::int64_t>(state.range(1));
    const StreamAcqSettings h =
        header(n, lAnalogueStream ? static_cast<unsigned>(state.range(2)) : 0);
    const auto stream = randomStream(static_cast<std::size_t>(1.5 * n * (samples + 8)) + 8);
    MemoryStreamSource source(stream, stream.size());
    std::vector<double> values(static_cast<std::size_t>(samples) * n);
    std::vector<std::uint8_t> lStates(static_cast<std::size_t>(samples));
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.From = 1;
    r.To = samples + 1;
    const double start = bench::threadSeconds();
    for (auto _ : state) {
        if (!DecodeSamples(r, SampleOutput{values, lStates}).ok())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    const double seconds = bench::threadSeconds() - start;
    const std::size_t outputBytes = values.size() * sizeof(double);
    const double decoded = static_cast<double>(state.iterations() * outputBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(decoded));
    state.counters["vs_memcpy"] = decoded / seconds / memcpyRate(outputBytes);
}

void BM_Decode(benchmark::State& state) {
    decode(state, false);
}
void BM_DecodeLAnalogue(benchmark::State& state) {
    decode(state, true);
}

void BM_Memcpy(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0) * state.range(1)) * sizeof(double);
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void channelCounts(benchmark::internal::Benchmark* b) {
    for (std::int64_t samples : {1 << 14, 1 << 20})
        for (std::int64_t n = 1; n <= 8; ++n)
            b->Args({n, samples});
}

void channelCountsAndLGroups(benchmark::internal::Benchmark* b) {
    for (std::int64_t samples : {1 << 14, 1 << 20})
        for (std::int64_t g : {2, 10, 20})
            for (std::int64_t n = 1; n <= 8; ++n)
                b->Args({n, samples, g});
}

BENCHMARK(BM_Decode)->Apply(channelCounts);
BENCHMARK(BM_Memcpy)->Apply(channelCounts);
BENCHMARK(BM_DecodeLAnalogue)->Apply(channelCountsAndLGroups);

} // namespace

BENCHMARK_MAIN();
