/*
 * Names each cached overview after a recording's size, modification time and header checksum, and
 * manages a folder of such files. identityOf reads that identity from the file and entryPath turns
 * it into a file name. find maps and checks an entry, and removes it when it is damaged or does
 * not match. store writes through an AtomicFileWriter and commits, then evicts entries oldest
 * modification time first until the folder fits the limit, sparing the entry just written.
 */
#include "decoding/overview_cache.h"

#include "util/atomic_file.h"
#include "util/checksum.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace harvik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEntryExtension = ".hko";
constexpr std::uint64_t kMaxHeaderBytes = std::uint64_t{16} << 20;

std::int64_t modifiedNs(const struct stat& st) {
    // Two seconds and five nanoseconds give 2000000005.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

Result<std::uint64_t> headerChecksum(int fd, std::uint64_t bytes) {
    // Reads at most 16 MiB, however large bytes is.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(bytes, kMaxHeaderBytes)));
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n =
            ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes means the file ended before the buffer filled.
        if (n <= 0)
            return Error::file(n < 0 ? std::strerror(errno)
                                     : "the file is shorter than its headers");
        done += static_cast<std::size_t>(n);
    }
    return checksum64(buffer);
}

} // namespace

Result<RecordingIdentity> identityOf(const fs::path& file, std::uint64_t headerBytes) {
    // O_NONBLOCK keeps the open from waiting on a FIFO. Anything other than a regular file is
    // refused below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Error::file("cannot open " + file.string() + ": " + std::strerror(errno));
    struct stat st {};
    RecordingIdentity id;
    // Starts as an error, so a failed fstat or a non-regular file is reported without any read.
    Result<std::uint64_t> checksum = Error::file("not a regular file");
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        id.size = static_cast<std::uint64_t>(st.st_size);
        id.modifiedNs = modifiedNs(st);
        // Capped at the file size, so a file shorter than headerBytes is hashed whole.
        checksum = headerChecksum(fd, std::min(headerBytes, id.size));
    }
    ::close(fd);
    if (!checksum)
        return Error::file("cannot read " + file.string() + ": " + checksum.error());
    id.headerChecksum = *checksum;
    return id;
}

fs::path OverviewCache::entryPath(const RecordingIdentity& id) const {
    char name[80];
    // Size and time are written in hex without padding and the checksum as 16 hex digits, which
    // keeps the name well under 80 characters.
    std::snprintf(name, sizeof name, "%llx-%llx-%016llx%s",
                  static_cast<unsigned long long>(id.size),
                  static_cast<unsigned long long>(id.modifiedNs),
                  static_cast<unsigned long long>(id.headerChecksum), kEntryExtension);
    return folder_ / name;
}

std::unique_ptr<StoredOverview> OverviewCache::find(const RecordingIdentity& id,
                                                    unsigned seriesCount,
                                                    std::uint64_t samples) const {
    const fs::path path = entryPath(id);
    auto stored = StoredOverview::open(path);
    if (stored && (*stored)->seriesCount() == seriesCount && (*stored)->samples() == samples) {
        // A hit makes the entry the most recently used one.
        ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
        return std::move(*stored);
    }
    std::error_code ec;
    // Removes an entry that opened but has other counts, and one that exists but failed to open or
    // parse.
    if (stored || fs::exists(path, ec))
        fs::remove(path, ec);
    return nullptr;
}

Status OverviewCache::store(const RecordingIdentity& id, const MinMaxOverview& overview) const {
    // Checked before anything is written, so an oversized overview leaves the folder untouched.
    if (storedOverviewBytes(overview.seriesCount(), overview.samples()) > limitBytes_)
        return Error::internal("the overview is larger than the cache");
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        return Error::file("cannot create folder " + folder_.string() + ": " + ec.message());
    const fs::path path = entryPath(id);
    auto out = AtomicFileWriter::createUnique(path);
    if (!out)
        return out.failure();
    if (Status written = writeOverview(overview, *out); !written)
        return written;
    if (Status committed = out->commit(); !committed)
        return committed;
    evictBeyondLimit(path);
    return {};
}

void OverviewCache::evictBeyondLimit(const fs::path& keep) const {
    struct Entry {
        fs::path path;
        std::int64_t modified;
        std::uint64_t size;
    };
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        struct stat st {};
        if (e.path().extension() != kEntryExtension || ::stat(e.path().c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        entries.push_back({e.path(), modifiedNs(st), static_cast<std::uint64_t>(st.st_size)});
        total += entries.back().size;
    }
    // Sorts oldest modification time first, so the least recently stored or used entries go first.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.modified < b.modified; });
    for (const Entry& e : entries) {
        if (total <= limitBytes_)
            break;
        // A reader that maps a removed entry keeps its pages until it lets go.
        if (e.path != keep && fs::remove(e.path, ec))
            total -= e.size;
    }
}

} // namespace harvik
