#pragma once
// Reading the stream file while an acquisition still writes it. The writer announces bytes
// before they reach the file; a reader that needs them tells the writer (which then writes in
// small blocks until they are out) and polls for them a short while before it gives up.

#include "decoding/stream_source.h"
#include "recordings/byte_source.h"

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <utility>
#include <vector>

namespace harvik {

// The acquisition engine's side of a file being written.
class GrowingFile {
public:
    virtual ~GrowingFile() = default;
    // The read-only handle readers use while and after the file is written.
    virtual ByteSource& readHandle() = 0;
    // Stream bytes written to the file so far.
    virtual std::uint64_t writtenBytes() = 0;
    // A reader waits for `needed` written bytes (the writer hands them over in small blocks);
    // 0 withdraws the request.
    virtual void setNeeded(std::uint64_t needed) = 0;
};

inline constexpr std::chrono::milliseconds kGrowingPollInterval{10};
inline constexpr int kGrowingPolls = 25;

class GrowingFileSource final : public StreamSource {
public:
    // fileBytes: stream bytes announced (received from the device); stop ends a wait early.
    GrowingFileSource(GrowingFile& file, std::uint64_t dataOffset, std::uint64_t fileBytes,
                      std::stop_token stop = {})
        : file_(file), dataOffset_(dataOffset), fileBytes_(fileBytes), stop_(std::move(stop)) {}

    std::uint64_t available() override { return fileBytes_; }
    // Waits, polling every 10 ms at most 25 times, until `end` bytes are written.
    [[nodiscard]] Status prepare(std::uint64_t end) override;
    Result<std::span<const std::uint8_t>> view(std::uint64_t offset, std::size_t length) override;

private:
    GrowingFile& file_;
    std::uint64_t dataOffset_;
    std::uint64_t fileBytes_;
    std::stop_token stop_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace harvik
