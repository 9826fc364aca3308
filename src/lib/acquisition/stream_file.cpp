/*
 * Keeps the swap file behind two handles: a raw POSIX descriptor that only appends, and a
 * FileByteSource opened separately for reading. create() must come first, since openReader() opens
 * the path_ that create() stored. close() drops both handles, and the destructor calls it.
 */
#include "acquisition/stream_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace harvik::acquisition {
namespace {

constexpr std::chrono::milliseconds kCreateRetryDelay{100};

int createEmpty(const std::filesystem::path& path) {
    std::error_code ignored; // a file that is not there is fine
    std::filesystem::remove(path, ignored);
    // Unlinking first and then opening with O_TRUNC gives a new, empty file, even if another
    // process still holds the old one open.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

} // namespace

StreamFile::~StreamFile() {
    close();
}

void StreamFile::close() {
    reader_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

Status StreamFile::create(const std::filesystem::path& path) {
    close();
    path_ = path;
    fd_ = createEmpty(path);
    if (fd_ < 0) {
        std::this_thread::sleep_for(kCreateRetryDelay);
        fd_ = createEmpty(path);
    }
    if (fd_ < 0)
        return Error::file(path.string() + ": " + std::strerror(errno));
    return {};
}

Status StreamFile::openReader() {
    auto opened = FileByteSource::open(path_);
    if (!opened)
        return opened.failure();
    reader_ = std::move(*opened);
    return {};
}

bool StreamFile::append(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried. A zero-byte write or any other error returns
        // false, and the bytes already appended stay in the file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void StreamFile::flush() {
    if (fd_ >= 0)
        ::fdatasync(fd_);
}

} // namespace harvik::acquisition
