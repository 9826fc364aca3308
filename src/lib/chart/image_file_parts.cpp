/*
 * Reads the reference-point trailer from a file's last bytes, and picks the transparent colour by
 * counting the colours of the picture's top-left corner.
 */
#include "chart/image_file_parts.h"

#include "util/byte_io.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace harvik::chart {
namespace {
constexpr char kTag[] = "REF-PTR:";
constexpr std::size_t kTagBytes = 8;
constexpr int kCorner = 4;
} // namespace

std::optional<RefPoint> parseRefTrailer(std::span<const std::uint8_t> fileBytes) {
    if (fileBytes.size() < kRefTrailerBytes)
        return std::nullopt;
    // An 8-byte tag, then X and Y as 8-byte doubles, 24 bytes in all.
    ByteReader in(fileBytes.last(kRefTrailerBytes));
    const auto tag = in.view(kTagBytes);
    const double x = in.f64le();
    const double y = in.f64le();
    if (in.failed() || std::memcmp(tag.data(), kTag, kTagBytes) != 0)
        return std::nullopt;
    // Written as "not below 0 and not above 1" so that NaN is refused too.
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
        return std::nullopt;
    return RefPoint{x, y};
}

std::uint32_t transparentColourOf(std::span<const std::uint32_t> pixels, int width, int height) {
    // A linear list is enough because the corner holds at most 16 pixels.
    std::vector<std::pair<std::uint32_t, int>> counts;
    std::uint32_t best = 0;
    int bestCount = 0;
    // A zero or negative width or height reads no pixel, and the result is 0.
    for (int y = 0; y < std::min(height, kCorner); ++y) {
        for (int x = 0; x < std::min(width, kCorner); ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x);
            // A buffer shorter than the stated size ends the count early with the best colour
            // found so far.
            if (at >= pixels.size())
                return best;
            const std::uint32_t colour = pixels[at];
            auto it = std::find_if(counts.begin(), counts.end(),
                                   [&](const auto& c) { return c.first == colour; });
            if (it == counts.end())
                it = counts.insert(counts.end(), {colour, 0});
            // Strictly greater: the colour that reached the top count first keeps it.
            if (++it->second > bestCount) {
                // Example: the sequence A, B, A, B gives A, since B's second count only equals
                // A's.
                bestCount = it->second;
                best = colour;
            }
        }
    }
    return best;
}

} // namespace harvik::chart
