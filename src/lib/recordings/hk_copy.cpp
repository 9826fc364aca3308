/*
 * Copies a byte range from a source into an atomic file writer one block at a time, reusing one
 * buffer and reporting progress after each block.
 */
#include "recordings/hk_copy.h"

#include "recordings/hk_format.h"
#include "recordings/messages.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace harvik {

Status copyBlocks(ByteSource& source, std::uint64_t offset, std::uint64_t length,
                  AtomicFileWriter& out, const std::filesystem::path& shownName,
                  const CopyProgress& progress) {
    // The buffer is never larger than the range; a zero length skips the loop and returns success.
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBlockBytes)));
    std::uint64_t done = 0;
    while (done < length) {
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(length - done, block.size()));
        const std::span<std::uint8_t> part(block.data(), n);
        auto read = source.readAt(offset + done, part);
        if (!read)
            return read.failure();
        if (*read != n)
            return Error::file(dataAccessMessage(EIO));
        if (auto written = out.write(part); !written)
            return Error::file(writeFailedMessage(shownName));
        done += n;
        // A false return from progress stops the copy after the block just written.
        if (progress && !progress(done, length))
            return Error::cancelled();
    }
    return {};
}

} // namespace harvik
