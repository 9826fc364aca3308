/*
 * Gives random-access reads over recorded bytes held either in an open file or in a memory buffer,
 * behind one interface. readAt may return fewer bytes where the data end, and readExactAt turns
 * any such short read into a format error for callers that need every byte. A FileByteSource can
 * only be made through open(), which owns the descriptor until destruction.
 */
#include "recordings/byte_source.h"

#include "recordings/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace harvik {

Status readExactAt(ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> out) {
    auto read = source.readAt(offset, out);
    if (!read)
        return read.failure();
    // A short read at this level means truncated data, so it is reported with the data-processing
    // message rather than a file error.
    if (*read != out.size())
        return Error::format(std::string(kProcessDataMessage));
    return {};
}

Result<std::unique_ptr<FileByteSource>> FileByteSource::open(const std::filesystem::path& file) {
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error::file(openFailedMessage(file));
    // OpenKey is private, so this is the only place a FileByteSource gets built.
    return std::make_unique<FileByteSource>(OpenKey{}, fd);
}

FileByteSource::~FileByteSource() {
    ::close(fd_);
}

// pread may deliver less than asked, so the loop keeps reading until out is full, end of file, or
// an error; an interrupted call is retried.
Result<std::size_t> FileByteSource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    std::size_t done = 0;
    while (done < out.size()) {
        // Stops before offset + done would pass off_t's maximum; the bytes read so far are
        // returned as a short read.
        if (offset > kMaxOffset - done)
            break; // beyond any file: nothing there
        const ssize_t n =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error::file(dataAccessMessage(errno));
        }
        // Zero means end of file; the partial count is returned, not an error.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::uint64_t FileByteSource::size() {
    struct stat st {};
    // When fstat fails, the size is reported as 0.
    if (::fstat(fd_, &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

Result<std::size_t> MemoryByteSource::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    // An offset at or past the end, or an empty out, reads nothing and is not an error.
    if (offset >= bytes_.size() || out.empty())
        return std::size_t{0};
    const std::size_t n =
        std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
}

} // namespace harvik
