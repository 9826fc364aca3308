// Ignition analysis speed: samples of one channel analysed per second, from samples in memory
// and on top of decoding the recorder stream they came from. The bar is 20 million samples per
// second per channel; the items_per_second counters report the measured figure, and the
// decoding alone runs beside them so the share of each shows in one run.
#include "analysis/analysis_run.h"
#include "analysis/stream_reader.h"
#include "decoding/decode_samples.h"
#include "sim/engine_signals.h"
#include "util/rounding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace harvik;

// Samples per second. The 2^20 samples of the recording at this rate span about 2.1 s.
constexpr double kRate = 500000;
// Zero-based index of the one recorded channel, which is the stream's channel 8.
constexpr std::uint8_t kChannel = 7;
// Volts covered by the full code range, centred on zero: -20 V maps to code 0, and +20 V maps to
// 65536, which is clamped to 65535.
constexpr double kSpanVolts = 40;

// Two seconds of an idle engine's secondary voltage, its first-cylinder mark, and the recorder
// stream of both (channel 8 alone, input L as bits).
struct Recording {
    std::vector<double> secondary;
    std::vector<std::uint8_t> mark;
    StreamAcqSettings header;
    std::vector<std::uint8_t> stream;
};

// Rounds half to even onto the 16-bit code that the header's gain and offset undo. For example, 0
// V gives 20/40*65536 = 32768, and 32768*40/65536-20 gives back 0 V.
std::uint16_t codeOf(double volts) {
    const double code = roundEven((volts + kSpanVolts / 2) / kSpanVolts * 65536.0);
    return static_cast<std::uint16_t>(std::clamp(code, 0.0, 65535.0));
}

const Recording& recording() {
    // Built once on first use and shared by all three benchmarks, so the signal synthesis and
    // packing stay outside every timed loop.
    static const Recording r = [] {
        Recording out;
        const sim::EngineSignals signals(sim::parseScenario("idle4").value());
        const std::size_t n = 1u << 20;
        out.secondary.resize(n);
        out.mark.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / kRate;
            out.secondary[k] = signals.inputVolts(kChannel, t);
            // A mark sample is 1 wherever input L is above 2.5 V, and 0 otherwise.
            out.mark[k] = signals.inputVolts(kInputLChannel, t) > 2.5 ? 1 : 0;
        }
        StreamAcqSettings& h = out.header;
        h.ActiveCount = 1;
        h.Enabled[kChannel] = 1;
        h.Order[0] = kChannel;
        h.Rate = kRate;
        h.FrameBytes = frameBytesFor(1);
        h.FrameBytesPlus2 = h.FrameBytes + 2;
        h.PairBytes = pairBytesFor(1);
        // Gain and offset invert codeOf, so decoded samples match secondary up to the low bits the
        // packing drops.
        h.Gain1[0] = h.Gain2[0] = kSpanVolts / 65536.0;
        h.Offset1[0] = h.Offset2[0] = -kSpanVolts / 2;
        // Each pair of samples takes three bytes. A pair's shared byte lands at 3k+4, inside the
        // next triple, so the last pair (k = n/2-1) writes index 3n/2+1. That is why the buffer is
        // two bytes longer than 3n/2.
        out.stream.assign(3 * (n / 2) + 2, 0);
        for (std::size_t k = 0; k < n / 2; ++k) {
            // The first sample keeps 12 bits and the second 11. Each gives its high byte, and the
            // shared byte carries the second's next 3 bits, the L flag and the first's next 4
            // bits.
            const std::uint16_t c1 = codeOf(out.secondary[2 * k]) & 0xFFF0;
            const std::uint16_t c2 = codeOf(out.secondary[2 * k + 1]) & 0xFFE0;
            // L is kept once per pair, set when either sample of the pair is marked.
            const bool l = out.mark[2 * k] != 0 || out.mark[2 * k + 1] != 0;
            out.stream[3 * k] = static_cast<std::uint8_t>(c1 >> 8);
            out.stream[3 * k + 2] = static_cast<std::uint8_t>(c2 >> 8);
            out.stream[3 * k + 4] =
                static_cast<std::uint8_t>((c2 & 0xE0) | (l ? 0x10 : 0) | ((c1 >> 4) & 0x0F));
        }
        h.RecordedSamples = static_cast<std::uint32_t>(n);
        h.RecordedBytes = static_cast<std::uint32_t>(out.stream.size());
        return out;
    }();
    return r;
}

analysis::AnalysisSetup setup() {
    analysis::AnalysisSetup s;
    s.fs = kRate;
    analysis::setDefaultPolarity(s.prm);
    return s;
}

// Each iteration builds a fresh AnalysisRun, analyses every available sample, then finishes. Items
// are iterations times samples, so items_per_second reads as samples analysed per second on the
// one channel.
void runOver(benchmark::State& state, analysis::SampleReader& reader) {
    for (auto _ : state) {
        analysis::AnalysisRun run(setup(), reader);
        if (!run.advanceTo(reader.available()).ok())
            state.SkipWithError("read failed");
        run.finish();
        benchmark::DoNotOptimize(run.analysis().events().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(reader.available()));
}

void BM_AnalyseSamples(benchmark::State& state) {
    const Recording& r = recording();
    analysis::MemorySampleReader reader(r.secondary, {}, r.mark);
    runOver(state, reader);
}
BENCHMARK(BM_AnalyseSamples)->Unit(benchmark::kMillisecond);

void BM_DecodeAndAnalyse(benchmark::State& state) {
    const Recording& r = recording();
    MemoryStreamSource source(r.stream, r.stream.size());
    analysis::StreamSampleReader reader(r.header, source, kChannel, std::nullopt, true,
                                        r.header.RecordedSamples);
    runOver(state, reader);
}
BENCHMARK(BM_DecodeAndAnalyse)->Unit(benchmark::kMillisecond);

void BM_DecodeOnly(benchmark::State& state) {
    const Recording& r = recording();
    MemoryStreamSource source(r.stream, r.stream.size());
    analysis::StreamSampleReader reader(r.header, source, kChannel, std::nullopt, true,
                                        r.header.RecordedSamples);
    analysis::ChannelBlock block;
    for (auto _ : state) {
        // Reads in kBlockSamples blocks, with the last one shortened by min. It counts the same
        // items as runOver, so the three benchmarks' rates compare directly.
        for (std::uint64_t from = 0; from < reader.available(); from += analysis::kBlockSamples) {
            const std::uint64_t n = std::min(analysis::kBlockSamples, reader.available() - from);
            if (!reader.read(from, n, block).ok())
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(block.negative.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(reader.available()));
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
