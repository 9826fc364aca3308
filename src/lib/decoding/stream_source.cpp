/*
 * Serves bounds-checked windows of stream bytes from memory, from a ring in memory, or from a file
 * after its headers. Each source's available() is the limit that prepare and view check against,
 * and out-of-range requests fail with one format error. A ring window that crosses the end is
 * copied into a buffer the source owns, and so is every file window.
 */
#include "decoding/stream_source.h"

#include "recordings/messages.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace harvik {
namespace {

Error outsideStream() {
    return Error::format(std::string(kProcessDataMessage));
}

} // namespace

Status StreamSource::prepare(std::uint64_t end) {
    if (end > available())
        return outsideStream();
    return {};
}

MemoryStreamSource::MemoryStreamSource(std::span<const std::uint8_t> memory,
                                       std::uint64_t memoryBytes, std::uint64_t wrapSize)
    : memory_(memory), memoryBytes_(memoryBytes), wrapSize_(wrapSize) {}

std::uint64_t MemoryStreamSource::available() {
    if (wrapSize_ == 0)
        return std::min<std::uint64_t>(memoryBytes_, memory_.size());
    // With a wrap, the whole ring must fit in memory or nothing is readable; offsets are then
    // bounded by memoryBytes, not by the ring size.
    return wrapSize_ <= memory_.size() ? memoryBytes_ : 0;
}

Result<std::span<const std::uint8_t>> MemoryStreamSource::view(std::uint64_t offset,
                                                               std::size_t length) {
    if (!withinBytes(offset, length, available()))
        return outsideStream();
    if (wrapSize_ == 0)
        return memory_.subspan(static_cast<std::size_t>(offset), length);
    const auto ring = memory_.first(static_cast<std::size_t>(wrapSize_));
    // For example, with wrapSize 100 and offset 250, at is 50. Length 30 fits as one subspan;
    // length 70 copies 50 bytes and then 20 from the ring's start.
    std::size_t at = static_cast<std::size_t>(offset % wrapSize_);
    if (length <= ring.size() - at)
        return ring.subspan(at, length);
    // The window runs past the end of the ring: join its pieces (a window may even go round
    // more than once when the ring is smaller than the window).
    joined_.resize(length);
    for (std::size_t done = 0; done < length; at = 0) {
        const std::size_t piece = std::min(length - done, ring.size() - at);
        std::memcpy(joined_.data() + done, ring.data() + at, piece);
        done += piece;
    }
    return std::span<const std::uint8_t>(joined_);
}

std::uint64_t FileStreamSource::available() {
    const std::uint64_t size = file_.size();
    // A file no longer than its headers gives 0, and the min keeps a truncated file from
    // announcing bytes it does not hold.
    return size <= dataOffset_ ? 0 : std::min(fileBytes_, size - dataOffset_);
}

Result<std::span<const std::uint8_t>> FileStreamSource::view(std::uint64_t offset,
                                                             std::size_t length) {
    if (!withinBytes(offset, length, available()))
        return outsideStream();
    return readWindow(file_, dataOffset_ + offset, length, buffer_);
}

Result<std::span<const std::uint8_t>> readWindow(ByteSource& file, std::uint64_t fileOffset,
                                                 std::size_t length,
                                                 std::vector<std::uint8_t>& buffer) {
    // The buffer only grows, so later windows reuse its storage; the span covers just length
    // bytes.
    if (buffer.size() < length)
        buffer.resize(length);
    const std::span<std::uint8_t> window(buffer.data(), length);
    if (auto read = readExactAt(file, fileOffset, window); !read)
        return read.failure();
    return std::span<const std::uint8_t>(window);
}

} // namespace harvik
