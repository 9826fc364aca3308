// Opening a recording reads only its headers: a 4 GiB recorder recording opens in the time a
// 1 MiB one does. The 4 GiB file is sparse (its stream is never written), so it takes no disk.
//
// Each iteration opens the file of the benchmark's size and the 1 MiB reference, one after the
// other; the reported time is that of the first, and `vs_1MiB` is its mean time over the
// reference's (the bar is about 1). `bytes_read` is what one open of the file reads.

#include "recorder_files.h"
#include "recordings/hk_recording.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace {

using namespace harvik;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kChannels = 2;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kLargest = 0xFFFFFFFF; // the stream chunk's length is 32-bit

// Writes a recorder recording whose stream is close to `bytes`; larger than 1 MiB it is grown
// sparse. Returns the error to report, empty when the file opens with the expected samples.
std::string makeRecording(const std::filesystem::path& file, std::uint64_t bytes) {
    const std::uint64_t samples = bench::samplesFitting(kChannels, bytes);
    const bool sparse = bytes > kMiB;
    Status made = bench::writeRecorderFile(file, kChannels, sparse ? 2 : samples);
    if (made && sparse)
        made = bench::growStreamSparse(file, samples);
    if (!made)
        return made.error();
    auto loaded = readRecording(file);
    if (!loaded)
        return loaded.error();
    if (loaded->streamHeader.RecordedSamples != samples)
        return "the recording opened with another sample count";
    return {};
}

// Counts the bytes read through it.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(std::unique_ptr<ByteSource> inner) : inner_(std::move(inner)) {}

    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        auto n = inner_->readAt(offset, out);
        if (n)
            *read_ += *n;
        return n;
    }
    std::uint64_t size() override { return inner_->size(); }
    // Survives the source, which the opened recording owns.
    std::shared_ptr<std::uint64_t> counter() const { return read_; }

private:
    std::unique_ptr<ByteSource> inner_;
    std::shared_ptr<std::uint64_t> read_ = std::make_shared<std::uint64_t>(0);
};

// Bytes one open of the file reads; 0 when it fails.
std::uint64_t bytesReadToOpen(const std::filesystem::path& file) {
    auto opened = FileByteSource::open(file);
    if (!opened)
        return 0;
    auto source = std::make_unique<CountingSource>(std::move(*opened));
    const auto counter = source->counter();
    return readRecording(std::move(source), file) ? *counter : 0;
}

double secondsToOpen(const std::filesystem::path& file, benchmark::State& state) {
    const auto start = Clock::now();
    auto loaded = readRecording(file);
    const auto end = Clock::now();
    if (!loaded)
        state.SkipWithError(loaded.error().c_str());
    benchmark::DoNotOptimize(loaded);
    return std::chrono::duration<double>(end - start).count();
}

void BM_OpenRecorder(benchmark::State& state) {
    const bench::ScratchDir dir;
    if (dir.path().empty()) {
        state.SkipWithError("cannot make a folder in the temporary folder");
        return;
    }
    const auto file = dir.path() / "measured.hk";
    const auto reference = dir.path() / "reference.hk";
    for (const auto& [path, bytes] : {std::pair{file, static_cast<std::uint64_t>(state.range(0))},
                                      std::pair{reference, kMiB}}) {
        if (const std::string error = makeRecording(path, bytes); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    double measured = 0;
    double referenced = 0;
    for (auto _ : state) {
        const double seconds = secondsToOpen(file, state);
        referenced += secondsToOpen(reference, state);
        measured += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["file_MiB"] =
        static_cast<double>(std::filesystem::file_size(file)) / static_cast<double>(kMiB);
    state.counters["bytes_read"] = static_cast<double>(bytesReadToOpen(file));
    state.counters["vs_1MiB"] = referenced > 0 ? measured / referenced : 0;
}

BENCHMARK(BM_OpenRecorder)
    ->ArgName("bytes")
    ->Arg(kMiB)
    ->Arg(kLargest)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
