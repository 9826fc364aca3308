#pragma once
// Where the decoder finds the stream bytes: memory (possibly a ring), a closed recording file, or
// the file an acquisition is still writing. The decoder asks for bounded windows only, so a
// recording of any size is read a window at a time and never mapped or loaded whole.

#include "recordings/byte_source.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace harvik {

class StreamSource {
public:
    virtual ~StreamSource() = default;
    // Stream bytes the source holds, or for a file being written, the bytes announced to come.
    virtual std::uint64_t available() = 0;
    // Makes the first `end` stream bytes readable; a file being written may have to catch up.
    [[nodiscard]] virtual Status prepare(std::uint64_t end);
    // Stream bytes [offset, offset + length), all of them or an error; the view stays valid
    // until the next call.
    virtual Result<std::span<const std::uint8_t>> view(std::uint64_t offset,
                                                       std::size_t length) = 0;
};

// Stream bytes in memory; with a wrap size the stream runs round a ring of that many bytes.
class MemoryStreamSource final : public StreamSource {
public:
    // MemoryBytes: stream bytes present. WrapSize 0: no wrap; otherwise memory must hold at
    // least WrapSize bytes, or the source holds nothing.
    MemoryStreamSource(std::span<const std::uint8_t> memory, std::uint64_t memoryBytes,
                       std::uint64_t wrapSize = 0);

    std::uint64_t available() override;
    Result<std::span<const std::uint8_t>> view(std::uint64_t offset, std::size_t length) override;

private:
    std::span<const std::uint8_t> memory_;
    std::uint64_t memoryBytes_;
    std::uint64_t wrapSize_;
    std::vector<std::uint8_t> joined_; // a window that crosses the end of the ring
};

// The stream of a recording file: dataOffset bytes of headers, then fileBytes stream bytes.
// Reads with pread into one buffer that is reused from window to window.
class FileStreamSource final : public StreamSource {
public:
    FileStreamSource(ByteSource& file, std::uint64_t dataOffset, std::uint64_t fileBytes)
        : file_(file), dataOffset_(dataOffset), fileBytes_(fileBytes) {}
    // Keeps the file open while it reads (a reader on another thread than the file's owner).
    FileStreamSource(std::shared_ptr<ByteSource> file, std::uint64_t dataOffset,
                     std::uint64_t fileBytes)
        : file_(*file), owner_(std::move(file)), dataOffset_(dataOffset), fileBytes_(fileBytes) {}

    // The announced bytes, as far as the file really holds them.
    std::uint64_t available() override;
    Result<std::span<const std::uint8_t>> view(std::uint64_t offset, std::size_t length) override;

private:
    ByteSource& file_;
    std::shared_ptr<ByteSource> owner_;
    std::uint64_t dataOffset_;
    std::uint64_t fileBytes_;
    std::vector<std::uint8_t> buffer_;
};

// [offset, offset + length) lies within the first `size` bytes.
inline bool withinBytes(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

// Reads stream bytes of a file into a reused buffer; shared by the closed and the growing file.
Result<std::span<const std::uint8_t>> readWindow(ByteSource& file, std::uint64_t fileOffset,
                                                 std::size_t length,
                                                 std::vector<std::uint8_t>& buffer);

} // namespace harvik
