#pragma once
// Pictures reduced to a small palette and stored as PNG with 4 bits per pixel, the strongest
// compression and no row filter: charts hold few colours, so the files stay small.

#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace harvik::exporting {

// At most `colours` (1-16) colours of the picture: the most frequent ones, in order of
// frequency (ties by colour value). Pixels are 0xAARRGGBB; alpha is ignored.
std::vector<std::uint32_t> paletteOf(std::span<const std::uint32_t> pixels, std::size_t colours);

// The index of the palette colour nearest to `pixel` (squared RGB distance, first wins).
std::uint8_t nearestColour(std::span<const std::uint32_t> palette, std::uint32_t pixel);

// Writes width x height pixels (row by row) as a 16-colour PNG through "<file>.tmp".
[[nodiscard]] Status savePalettePng(const std::filesystem::path& file, int width, int height,
                                    std::span<const std::uint32_t> pixels);

} // namespace harvik::exporting
