/*
 * Reads whole regular files up to a byte limit, and replaces files through a temporary beside
 * them. AtomicFileWriter opens the temporary, write() appends to it, and commit() fsyncs it,
 * closes it, renames it over the target and syncs the target's directory. fd_ acts as the writer's
 * state: -1 means aborted, committed or moved-from, and write, commit and abort all test it first.
 * Failures after the temporary exists close it and unlink it, through abort() or directly in
 * commit(), so the old target stays as it was.
 */
#include "util/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace harvik {
namespace {

std::string describe(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

// The directory entry of a renamed file is durable only once its directory is synced. Some
// file systems refuse fsync on a directory; the rename itself has happened by then, so this
// is done as well as the system allows.
void syncDirectoryOf(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    // A bare file name has an empty parent path, so the current directory is synced instead.
    if (dir.empty())
        dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    return tmp;
}

// maxBytes 0 accepts only an empty file, because any chunk that arrives exceeds the limit.
Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                std::uint64_t maxBytes) {
    // O_NONBLOCK keeps the open from waiting on a FIFO; such files are refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Error::file(describe("cannot open", path, errno));
    struct stat st {};
    // When fstat fails, st stays zero-initialised, so an st_mode of 0 tells that case (report
    // errno) apart from a directory (EISDIR) or another kind of file such as a FIFO.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            return Error::file(describe("cannot read", path, EISDIR));
        if (st.st_mode != 0)
            return Error::file("cannot read " + path.string() + ": not a regular file");
        return Error::file(describe("cannot read", path, err));
    }
    std::vector<std::uint8_t> bytes;
    // The size is only a hint: the file may change while it is read, so the loop below
    // enforces the limit on what actually arrives.
    if (static_cast<std::uint64_t>(st.st_size) <= maxBytes)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return Error::file(describe("cannot read", path, err));
        }
        if (n == 0)
            break;
        // The limit is checked before each insert, so the vector never exceeds maxBytes. For
        // example, with maxBytes 100000 a second 65536-byte chunk fails, because 131072 > 100000.
        if (bytes.size() + static_cast<std::uint64_t>(n) > maxBytes) {
            ::close(fd);
            return Error::file("cannot read " + path.string() + ": the file is larger than " +
                               std::to_string(maxBytes) + " bytes");
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

Status writeFileAtomically(const std::filesystem::path& target,
                           std::span<const std::uint8_t> bytes) {
    auto writer = AtomicFileWriter::create(target);
    if (!writer)
        return writer.failure();
    if (Status s = writer->write(bytes); !s)
        return s;
    return writer->commit();
}

Result<AtomicFileWriter> AtomicFileWriter::create(const std::filesystem::path& target) {
    return createWith(target, false);
}

Result<AtomicFileWriter> AtomicFileWriter::createUnique(const std::filesystem::path& target) {
    return createWith(target, true);
}

Result<AtomicFileWriter> AtomicFileWriter::createWith(const std::filesystem::path& target,
                                                      bool unique) {
    struct stat old {};
    const bool targetExists = ::stat(target.c_str(), &old) == 0;
    if (targetExists && S_ISDIR(old.st_mode))
        return Error::file(describe("cannot replace", target, EISDIR));
    // mkostemps fills in the six X characters in place, which is why tmp is a mutable std::string.
    // For example, "rec.bin" gives "rec.bin.XXXXXX.tmp". The fixed name is opened with O_TRUNC, so
    // an existing file of that name is emptied.
    std::string tmp = unique ? target.string() + ".XXXXXX.tmp" : temporaryPathFor(target).string();
    constexpr int kSuffix = 4; // ".tmp" after the six characters mkostemps fills in
    const int fd = unique ? ::mkostemps(tmp.data(), kSuffix, O_CLOEXEC)
                          : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Error::file(describe("cannot create", tmp, errno));
    // The writer is built before fchmod so that a failing fchmod goes through failAndAbort, which
    // closes and unlinks the new temporary.
    AtomicFileWriter writer(target, std::move(tmp), fd);
    // & 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits. A
    // new target keeps the mode the temporary was created with.
    if (targetExists && ::fchmod(fd, old.st_mode & 07777) != 0)
        return writer.failAndAbort("cannot set the permissions of", errno);
    return writer;
}

// The source's fd_ becomes -1, so its destructor neither closes the descriptor nor unlinks the
// temporary this writer now owns.
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)), tempPath_(std::move(other.tempPath_)),
      fd_(std::exchange(other.fd_, -1)), bytesWritten_(other.bytesWritten_) {}

// abort() discards this writer's own unfinished temporary before taking over the other one. The
// self-check stops a self-move from deleting the file it keeps.
AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        abort();
        target_ = std::move(other.target_);
        tempPath_ = std::move(other.tempPath_);
        fd_ = std::exchange(other.fd_, -1);
        bytesWritten_ = other.bytesWritten_;
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() {
    abort();
}

// fd_ is -1 after a commit too, so destroying a committed writer never unlinks the name that was
// renamed away. Repeated calls return at the first test.
void AtomicFileWriter::abort() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(tempPath_.c_str());
}

Error AtomicFileWriter::failAndAbort(const std::string& what, int err) {
    Error e = Error::file(describe(what, tempPath_, err));
    abort();
    return e;
}

Status AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        return Error::file("cannot write " + tempPath_.string() + ": the file is no longer open");
    while (!bytes.empty()) {
        // Linux moves at most about 2 GiB per call; larger spans go in pieces.
        const std::size_t piece = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
        const ssize_t n = ::write(fd_, bytes.data(), piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failAndAbort("cannot write", errno);
        // A zero-byte write for a non-empty request would loop forever, so it is reported as EIO.
        if (n == 0)
            return failAndAbort("cannot write", EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        bytesWritten_ += static_cast<std::uint64_t>(n);
    }
    return {};
}

// fsync comes before the rename, so the target name never points at data that has not reached the
// disk.
Status AtomicFileWriter::commit() {
    if (fd_ < 0)
        return Error::file("cannot save " + target_.string() + ": the file is no longer open");
    if (::fsync(fd_) != 0)
        return failAndAbort("cannot flush", errno);
    // fd_ is cleared before close, so a second commit fails at the first test even when close or
    // rename fails here.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempPath_.c_str());
        return Error::file(describe("cannot close", tempPath_, err));
    }
    // rename replaces the target in one step; on failure the old target is untouched and only the
    // temporary is removed.
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        ::unlink(tempPath_.c_str());
        return Error::file(describe("cannot replace", target_, err));
    }
    syncDirectoryOf(target_);
    return {};
}

} // namespace harvik
