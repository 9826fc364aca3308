#pragma once
// Random-access reading of recorded bytes, whether they sit in a file or in memory. Files are
// read with pread and never mapped, so a file that shrinks under us gives a short read, not a
// fault.

#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace harvik {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to out.size() bytes at offset; fewer only where the data end.
    virtual Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
    // Bytes present now (a file being written may grow).
    virtual std::uint64_t size() = 0;
};

// Fills out completely or fails; a read that comes short is an error.
[[nodiscard]] Status readExactAt(ByteSource& source, std::uint64_t offset,
                                 std::span<std::uint8_t> out);

class FileByteSource final : public ByteSource {
    struct OpenKey {
        explicit OpenKey() = default;
    };

public:
    // Opens read-only; the failure carries the open message with the file name.
    static Result<std::unique_ptr<FileByteSource>> open(const std::filesystem::path& file);

    FileByteSource(OpenKey, int fd) : fd_(fd) {}
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;
    ~FileByteSource() override;

    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
    std::uint64_t size() override;

private:
    int fd_;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
    std::uint64_t size() override { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace harvik
