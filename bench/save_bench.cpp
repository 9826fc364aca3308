// A full save of a recorder recording copies its stream at the speed of a plain block copy.
//
// Each iteration opens the source recording (not timed), saves it whole to a new file with
// writeRecording (timed: the reported time), and copies the source file to another file in
// 1 MiB blocks with read and write (timed). The copy ends with fsync as the save does before
// its rename, so both put the same bytes on disk. `vs_block_copy` is the save's speed over
// the copy's: the bar is about 1.
//
// Argument: the stream size in MiB. The smallest size runs in the test suite's smoke run.

#include "recorder_files.h"
#include "recordings/hk_recording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace harvik;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kChannels = 4;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Copies the file `from` to `to` in 1 MiB blocks and syncs it; false on any failure.
bool blockCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> block(kMiB);
    while (ok) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = ::write(out, block.data(), static_cast<std::size_t>(n)) == n;
    }
    ok = ok && ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    return ok;
}

template <class F> double secondsOf(F&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FullSave(benchmark::State& state) {
    const std::uint64_t streamBytes = static_cast<std::uint64_t>(state.range(0)) * kMiB;
    const bench::ScratchDir dir;
    if (dir.path().empty()) {
        state.SkipWithError("cannot make a folder in the temporary folder");
        return;
    }
    // The source, the saved file with its .tmp, and the copy.
    std::error_code ec;
    if (std::filesystem::space(dir.path(), ec).available < 4 * streamBytes + 64 * kMiB || ec) {
        state.SkipWithError("not enough free space in the temporary folder");
        return;
    }
    const auto source = dir.path() / "source.hk";
    const auto saved = dir.path() / "saved.hk";
    const auto copied = dir.path() / "copied.hk";
    const std::uint64_t samples = bench::samplesFitting(kChannels, streamBytes);
    if (auto written = bench::writeRecorderFile(source, kChannels, samples); !written) {
        state.SkipWithError(written.error().c_str());
        return;
    }

    double saving = 0;
    double copying = 0;
    for (auto _ : state) {
        auto loaded = readRecording(source);
        SignalRecord record;
        auto attachments = loaded ? applyTo(record, std::move(*loaded))
                                  : Result<RecordingAttachments>(loaded.failure());
        if (!attachments) {
            state.SkipWithError(attachments.error().c_str());
            break;
        }
        // The two take turns going first, so neither gains from what the other leaves behind.
        Status written;
        bool copiedOk = false;
        const auto save = [&] {
            return secondsOf([&] { written = writeRecording(saved, record, *attachments); });
        };
        const auto copy = [&] {
            return secondsOf([&] { copiedOk = blockCopy(source, copied); });
        };
        double seconds = 0;
        if (state.iterations() % 2 == 0) {
            seconds = save();
            copying += copy();
        } else {
            copying += copy();
            seconds = save();
        }
        if (!written || !copiedOk) {
            state.SkipWithError(written ? "block copy failed" : written.error().c_str());
            break;
        }
        saving += seconds;
        state.SetIterationTime(seconds);
    }
    const auto fileBytes = std::filesystem::file_size(source, ec);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileBytes));
    state.counters["vs_block_copy"] = saving > 0 ? copying / saving : 0;
}

BENCHMARK(BM_FullSave)
    ->ArgName("MiB")
    ->Arg(1)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
