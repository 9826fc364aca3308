#pragma once
// An advisory lock on a lock file, held for the life of the object. Used so that two running
// instances never share or delete each other's files (the swap file in particular).

#include "util/result.h"

#include <filesystem>

namespace harvik {

class FileLock {
public:
    // Creates the lock file when missing and takes an exclusive lock without waiting.
    // Fails when another process (or another FileLock in this one) holds it.
    static Result<FileLock> tryAcquire(const std::filesystem::path& lockFile);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    const std::filesystem::path& path() const { return path_; }

private:
    FileLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    void release();

    std::filesystem::path path_;
    int fd_ = -1;
};

} // namespace harvik
