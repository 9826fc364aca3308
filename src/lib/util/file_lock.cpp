/*
 * Takes an exclusive, non-blocking flock on a lock file and ties its release to the life of a
 * FileLock. tryAcquire opens the file, creating it if needed, and then either returns a FileLock
 * that owns the descriptor or closes the descriptor and returns an Error. A move hands the
 * descriptor over and leaves the source at -1, which release then treats as nothing to do.
 */
#include "util/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace harvik {

Result<FileLock> FileLock::tryAcquire(const std::filesystem::path& lockFile) {
    // open() gives each FileLock its own open file description, so flock() also excludes a
    // second lock taken inside the same process.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Error::file("cannot open lock file " + lockFile.string() + ": " +
                           std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close(), because close() may overwrite it.
        const int err = errno;
        ::close(fd);
        return Error::file("lock file " + lockFile.string() + " is held: " + std::strerror(err));
    }
    return FileLock(lockFile, fd);
}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace harvik
