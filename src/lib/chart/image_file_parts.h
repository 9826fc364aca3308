#pragma once
// What the image box takes from a picture file besides the picture: the reference point stored
// in a "REF-PTR:" trailer and the colour that is drawn transparent.

#include <cstdint>
#include <optional>
#include <span>

namespace harvik::chart {

struct RefPoint {
    double X = 0.5; // fractions of the box, 0 ... 1
    double Y = 0.5;
};

inline constexpr std::size_t kRefTrailerBytes = 24;

// The last 24 bytes of a file: "REF-PTR:" and two little-endian doubles, both within 0 ... 1.
// Anything else (short file, other tag, NaN, out of range) gives nothing.
std::optional<RefPoint> parseRefTrailer(std::span<const std::uint8_t> fileBytes);

// Among the pixels of the top-left corner (at most 4 x 4) the colour met most often; on a tie
// the colour that first reached the highest count. `pixels` is row-major, width x height.
std::uint32_t transparentColourOf(std::span<const std::uint32_t> pixels, int width, int height);

} // namespace harvik::chart
