#pragma once
// Whole-file reading with a size limit, and file replacement that never leaves a half-written
// file under the target name: bytes go to "<target>.tmp", which is flushed to disk and renamed
// over the target only when complete.

#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace harvik {

// Fails when the file cannot be read or holds more than maxBytes.
Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                std::uint64_t maxBytes);

// Replaces target with bytes. On failure the old target stays and no .tmp is left behind.
[[nodiscard]] Status writeFileAtomically(const std::filesystem::path& target,
                                         std::span<const std::uint8_t> bytes);

// The temporary file of a replacement in progress, for files written piece by piece
// (recordings run to gigabytes). commit() flushes, syncs and renames over the target;
// destroying the writer without a commit removes the .tmp.
class AtomicFileWriter {
public:
    // Fails when the target is a directory or the .tmp cannot be created. The .tmp takes over
    // the permission bits of an existing target.
    static Result<AtomicFileWriter> create(const std::filesystem::path& target);
    // The same with a .tmp of its own ("<target>.XXXXXX.tmp"), for targets that several
    // processes may write at once (the last rename wins, and each rename moves a whole file).
    static Result<AtomicFileWriter> createUnique(const std::filesystem::path& target);

    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    // After a failed write the writer is aborted: the .tmp is gone and commit() fails.
    [[nodiscard]] Status write(std::span<const std::uint8_t> bytes);
    std::uint64_t bytesWritten() const { return bytesWritten_; }
    // On failure the .tmp is removed and the old target stays. Fails when called twice.
    [[nodiscard]] Status commit();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& tempPath() const { return tempPath_; }

private:
    static Result<AtomicFileWriter> createWith(const std::filesystem::path& target, bool unique);
    AtomicFileWriter(std::filesystem::path target, std::filesystem::path tempPath, int fd)
        : target_(std::move(target)), tempPath_(std::move(tempPath)), fd_(fd) {}
    void abort();
    Error failAndAbort(const std::string& what, int err);

    std::filesystem::path target_;
    std::filesystem::path tempPath_;
    int fd_ = -1;
    std::uint64_t bytesWritten_ = 0;
};

// "<target>.tmp" beside the target.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);

} // namespace harvik
