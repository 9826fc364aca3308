/*
 * Cuts a sample-memory read into chunks of page, offset and length of at most 65536 bytes, using
 * the chunk-size rule the caller picks. The page advances by one per chunk and the offset by the
 * chunk's length, wrapping at 16 bits.
 */
#include "device/memory_plan.h"

#include <algorithm>

namespace harvik::device {
namespace {

constexpr std::uint32_t kPage = 65536;

// 150000 remaining gives 18928; 131072 gives a full 65536, never 0.
std::uint32_t remainderOrPage(std::uint32_t remaining) {
    const std::uint32_t r = remaining % kPage;
    return r == 0 ? kPage : r;
}

} // namespace

std::vector<MemoryChunk> planMemoryRead(std::uint32_t start, std::uint32_t length,
                                        MemoryReadMode mode) {
    // A read of one page or less in Ring mode takes the remainder rule, so a nonzero start page no
    // longer decides the first chunk.
    if (mode == MemoryReadMode::Ring && length <= kPage)
        mode = MemoryReadMode::RemainderFirst;
    std::vector<MemoryChunk> chunks;
    auto page = static_cast<std::uint8_t>((start / kPage) & 0xFF);
    auto offset = static_cast<std::uint16_t>(start % kPage);
    std::uint32_t remaining = length;
    while (remaining > 0) {
        std::uint32_t chunk = 0;
        switch (mode) {
        case MemoryReadMode::Ring:
            chunk = page == 0 ? std::min(remaining, kPage) : remainderOrPage(remaining);
            break;
        case MemoryReadMode::RemainderFirst:
            chunk = remainderOrPage(remaining);
            break;
        case MemoryReadMode::Capped:
            chunk = std::min(remaining, kPage);
            break;
        case MemoryReadMode::Bounded:
            // From offset 0xF000 with 10000 left this gives 4096, after which the offset wraps to
            // 0 on the next page.
            chunk = std::min(remaining, kPage - offset);
            break;
        }
        chunks.push_back({page, offset, chunk});
        remaining -= chunk;
        // The page goes up after every chunk, whether or not the chunk ended at a page end.
        page = static_cast<std::uint8_t>(page + 1);
        offset = static_cast<std::uint16_t>(offset + chunk);
    }
    return chunks;
}

} // namespace harvik::device
