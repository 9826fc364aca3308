#pragma once
// zlib format (deflate with the zlib header) at best compression, and inflation that never
// produces more than a stated number of bytes.

#include "util/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace harvik::sensors {

Result<std::vector<std::uint8_t>> deflateBest(std::span<const std::uint8_t> bytes);

// Inflates one zlib stream; fails when the stream is damaged, ends early, or would inflate
// past maxBytes. Bytes after the end of the stream are ignored.
Result<std::vector<std::uint8_t>> inflateLimited(std::span<const std::uint8_t> compressed,
                                                 std::size_t maxBytes);

} // namespace harvik::sensors
