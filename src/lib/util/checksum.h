#pragma once
// A 64-bit FNV-1a checksum, for telling small byte ranges apart (file headers, cache keys). Not
// a cryptographic hash.

#include <cstdint>
#include <span>

namespace harvik {

inline constexpr std::uint64_t kChecksumStart = 0xcbf29ce484222325ULL;

// The checksum of bytes, continued from `start` (the checksum of what came before).
constexpr std::uint64_t checksum64(std::span<const std::uint8_t> bytes,
                                   std::uint64_t start = kChecksumStart) {
    std::uint64_t h = start;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ULL;
    }
    return h;
}

} // namespace harvik
