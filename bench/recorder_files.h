#pragma once
// Recorder recordings for the benchmarks, written by the program's own writer into a private
// folder under the system temporary folder, which is removed with everything in it.

#include "recordings/stream_acq_settings.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>

namespace harvik::bench {

// A fresh folder "harvik-bench-XXXXXX" in the temporary folder; empty path when it could not
// be made. Removed on destruction.
class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Stream bytes a recorder run of `channels` channels stores for an even number of samples
// per channel: 1.5 bytes per sample and channel, and the step that holds the last low bits.
std::uint64_t streamBytesFor(std::uint8_t channels, std::uint64_t samples);
// The most samples per channel (even) whose stream fits in `bytes`.
std::uint64_t samplesFitting(std::uint8_t channels, std::uint64_t bytes);

// Writes a recorder recording of `samples` samples per channel (even) with writeRecording;
// the stream holds a fixed byte pattern.
[[nodiscard]] Status writeRecorderFile(const std::filesystem::path& file, std::uint8_t channels,
                                       std::uint64_t samples);

// Gives a recorder recording written by writeRecorderFile `samples` samples per channel
// without writing them: the stream header and the stream chunk's length are rewritten in
// place and the file is extended with ftruncate, so the new stream takes no disk space.
[[nodiscard]] Status growStreamSparse(const std::filesystem::path& file, std::uint64_t samples);

} // namespace harvik::bench
