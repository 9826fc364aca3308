#pragma once
// How a sample-memory read is cut into query frames of at most 64 KiB each.

#include <cstdint>
#include <vector>

namespace harvik::device {

// The chunk sizes a caller asks for (the device expects the ones its capture mode left behind).
enum class MemoryReadMode {
    Ring,           // 65536 while the page is 0, then the remainder (only above 65536 bytes)
    RemainderFirst, // remaining mod 65536 first (65536 when that is 0)
    Capped,         // min(remaining, 65536)
    Bounded,        // min(remaining, 65536 - offset): never across a page end
};

struct MemoryChunk {
    std::uint8_t page = 0;
    std::uint16_t offset = 0;
    std::uint32_t length = 0; // 1..65536
    bool operator==(const MemoryChunk&) const = default;
};

// The chunks that read `length` bytes starting at the 24-bit address `start`.
std::vector<MemoryChunk> planMemoryRead(std::uint32_t start, std::uint32_t length,
                                        MemoryReadMode mode);

} // namespace harvik::device
