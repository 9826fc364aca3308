/*
 * Reads one frame of a frame run as a sweep. FrameTable's end offsets locate the frame inside the
 * frame area that starts at dataOffset. The header is read and validated first, and only then are
 * the samples read. Every bound is checked before it is used.
 */
#include "recordings/frame_store.h"

#include "recordings/messages.h"

#include <array>
#include <limits>
#include <string>

namespace harvik {

Result<Sweep> readFrame(ByteSource& source, std::uint64_t dataOffset, const FrameTable& table,
                        std::size_t k) {
    const Error badFrame = Error::format(std::string(kProcessDataMessage));
    // Frame numbers start at 1; 0 or a number past the table is rejected.
    if (!table.contains(k))
        return badFrame;
    const std::uint64_t start = table.frameStart(k);
    const std::uint64_t end = table.frameEnd(k);
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // The checks reject ends before starts, frames too small for a header, and any dataOffset
    // where dataOffset + end would overflow. Since start <= end, later sums with start stay in
    // range too.
    if (end < start || end - start < kOscAcqSettingsSize || dataOffset > kMax - end)
        return badFrame;

    std::array<std::uint8_t, kOscAcqSettingsSize> headerBytes{};
    if (auto read = readExactAt(source, dataOffset + start, headerBytes); !read)
        return read.failure();
    auto header = OscAcqSettings::parse(std::span<const std::uint8_t>(headerBytes));
    if (!header)
        return header.failure();
    if (auto valid = validate(*header); !valid)
        return valid.failure();
    // A frame must hold exactly its header and samples; e.g. with TotalBytes 4000 it must span
    // kOscAcqSettingsSize + 4000 bytes.
    if (end - start != kOscAcqSettingsSize + header->TotalBytes)
        return badFrame;

    // TotalBytes is bounded by the sample buffer's size once the header is valid.
    Sweep sweep{*header, std::vector<std::uint8_t>(header->TotalBytes)};
    // The samples follow the header directly, and a short read here fails the whole frame.
    if (auto read = readExactAt(source, dataOffset + start + kOscAcqSettingsSize, sweep.samples);
        !read)
        return read.failure();
    return sweep;
}

} // namespace harvik
