#pragma once
// A read-only memory map of a whole file, for readers that touch only the pages they need (the
// kernel keeps only those resident, and drops them again under memory pressure).
//
// The size comes from the open descriptor and the map covers exactly that many bytes, so no
// page past the end of the file is mapped. A file shrunk in place while mapped would still
// raise SIGBUS on access: files read this way are replaced by rename, never truncated.

#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace harvik {

class MappedFile {
public:
    // Fails when the file cannot be opened, is not a regular file, or holds more than
    // maxBytes. An empty file maps to no bytes.
    static Result<MappedFile> open(const std::filesystem::path& path, std::uint64_t maxBytes);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void unmap();

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace harvik
