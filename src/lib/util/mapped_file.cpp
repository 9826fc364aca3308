/*
 * Opens a file read-only, checks that it is a regular file within maxBytes, and maps all of it
 * with mmap. The MappedFile it returns owns the mapping. A move hands over the pointer and leaves
 * the source empty, and unmap, run by the destructor and by move assignment, releases the mapping.
 * An empty file gets no mapping at all, since mmap refuses a zero length.
 */
#include "util/mapped_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace harvik {

Result<MappedFile> MappedFile::open(const std::filesystem::path& path, std::uint64_t maxBytes) {
    // O_NONBLOCK keeps the open from waiting on a FIFO; such files are refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Error::file("cannot open " + path.string() + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error::file("cannot read " + path.string() + ": not a regular file");
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes) {
        ::close(fd);
        return Error::file("cannot read " + path.string() + ": the file is larger than " +
                           std::to_string(maxBytes) + " bytes");
    }
    if (size == 0) {
        ::close(fd);
        return MappedFile(nullptr, 0);
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    // errno is read before close(), because close() may change it.
    const int err = errno;
    // The map keeps the file; the descriptor is not needed any more.
    ::close(fd);
    if (data == MAP_FAILED)
        return Error::file("cannot map " + path.string() + ": " + std::strerror(err));
    return MappedFile(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size));
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    unmap();
}

void MappedFile::unmap() {
    // data_ is null for empty files and for moved-from objects, so only a real mapping is
    // unmapped. The const_cast is needed because munmap takes a non-const pointer.
    if (data_ != nullptr)
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace harvik
