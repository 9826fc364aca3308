#pragma once
// The file a live run writes (the swap file): one handle that writes, and a second, read-only
// one that readers use while and after the run. Files are written with plain write(2) calls.

#include "recordings/byte_source.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace harvik::acquisition {

class StreamFile {
public:
    StreamFile() = default;
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;
    ~StreamFile();

    // Deletes the file and creates it anew, empty; when that fails, tries once more after
    // 100 ms. Closes the handles of a previous file first.
    [[nodiscard]] Status create(const std::filesystem::path& path);
    // Opens the read-only handle of the file just created.
    [[nodiscard]] Status openReader();

    // Writes all bytes at the end of the file; false when fewer were written.
    [[nodiscard]] bool append(std::span<const std::uint8_t> bytes);
    // Pushes what was written to the disk.
    void flush();
    void close();

    const std::filesystem::path& path() const { return path_; }
    // Valid after openReader() until close().
    ByteSource& reader() { return *reader_; }
    bool hasReader() const { return reader_ != nullptr; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::unique_ptr<FileByteSource> reader_;
};

} // namespace harvik::acquisition
