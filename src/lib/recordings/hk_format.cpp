/*
 * Encodes a chunk header as id, version and length, little-endian and in that order, and copies a
 * payload into a zero-filled buffer of fixed size, dropping any longer tail.
 */
#include "recordings/hk_format.h"

#include <algorithm>

namespace harvik {
void ChunkHeader::serialize(ByteWriter& out) const {
    out.u16le(id);
    out.u16le(version);
    out.u32le(length);
}

ChunkHeader ChunkHeader::parse(ByteReader& in) {
    ChunkHeader h;
    h.id = in.u16le();
    h.version = in.u16le();
    h.length = in.u32le();
    return h;
}

std::vector<std::uint8_t> paddedPayload(std::span<const std::uint8_t> payload, std::size_t size) {
    std::vector<std::uint8_t> fixed(size, 0);
    std::copy_n(payload.begin(), std::min(payload.size(), size), fixed.begin());
    return fixed;
}

} // namespace harvik
