/*
 * Saves an image of 24-bit RGB pixels as a 4-bit palette PNG. The palette is the 16 most frequent
 * colours, and every pixel is mapped to its nearest palette entry by squared RGB distance. Two
 * indices are packed into each byte. libpng encodes the image into memory, and the finished bytes
 * are written to the file in one atomic write, so a failure leaves no partial file.
 */
#include "export/palette_png.h"

#include "export/messages.h"
#include "util/atomic_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <unordered_map>

namespace harvik::exporting {
namespace {

constexpr std::size_t kPngColours = 16;

int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// libpng hands its output to this; the bytes are kept for one atomic write.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void flushNothing(png_structp) {}

} // namespace

// The top byte of each pixel is ignored. Ties in frequency go to the lower colour value, so the
// result is deterministic. The requested count is clamped to 1..16. Fewer distinct colours give a
// shorter palette, and no pixels give an empty one.
std::vector<std::uint32_t> paletteOf(std::span<const std::uint32_t> pixels, std::size_t colours) {
    std::unordered_map<std::uint32_t, std::uint64_t> counts;
    for (std::uint32_t p : pixels)
        ++counts[p & 0xFFFFFF];
    std::vector<std::pair<std::uint32_t, std::uint64_t>> byCount(counts.begin(), counts.end());
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::vector<std::uint32_t> palette;
    for (std::size_t i = 0; i < byCount.size() && i < std::clamp<std::size_t>(colours, 1, 16); ++i)
        palette.push_back(byCount[i].first);
    return palette;
}

// Squared Euclidean distance over red, green and blue; on a tie the lower index wins. Pixel
// 0x102030 against entry 0x102033 has distance 9. An empty palette yields 0.
std::uint8_t nearestColour(std::span<const std::uint32_t> palette, std::uint32_t pixel) {
    std::uint8_t best = 0;
    int bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int d = 0;
        for (int shift : {16, 8, 0}) {
            const int delta = channel(pixel, shift) - channel(palette[i], shift);
            d += delta * delta;
        }
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

Status savePalettePng(const std::filesystem::path& file, int width, int height,
                      std::span<const std::uint32_t> pixels) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return Error::internal(pictureSizeText(file));
    // At most 16 entries, so every index fits in a nibble.
    const std::vector<std::uint32_t> palette = paletteOf(pixels, kPngColours);
    std::vector<png_color> entries;
    for (std::uint32_t c : palette)
        entries.push_back({static_cast<png_byte>(channel(c, 16)),
                           static_cast<png_byte>(channel(c, 8)),
                           static_cast<png_byte>(channel(c, 0))});

    // Rows of two pixels per byte, the first in the high nibble.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 1) / 2;
    // Starts zeroed because nibbles are ORed in.
    std::vector<std::uint8_t> packed(rowBytes * static_cast<std::size_t>(height), 0);
    // Caches the nearest index for each distinct colour, so the palette search runs once per
    // colour rather than once per pixel.
    std::unordered_map<std::uint32_t, std::uint8_t> mapped;
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const std::uint32_t p = pixels[y * static_cast<std::size_t>(width) + x] & 0xFFFFFF;
            auto it = mapped.find(p);
            if (it == mapped.end())
                it = mapped.emplace(p, nearestColour(palette, p)).first;
            // With x = 4 the index goes to the high nibble of byte 2, and with x = 5 to its low
            // nibble. With an odd width such as 5, rowBytes is 3 and the last low nibble stays 0.
            packed[y * rowBytes + x / 2] |=
                static_cast<std::uint8_t>(it->second << (x % 2 == 0 ? 4 : 0));
        }

    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If either libpng structure cannot be created, the export fails with the preparation message.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Error::internal(picturePreparationText(file));
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = packed.data() + y * rowBytes;
    // libpng reports errors by jumping back here; both structures are then destroyed and the
    // export fails.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Error::internal(picturePreparationText(file));
    }
    // Output is collected in memory, so flushing has nothing to do.
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    // Bit depth 4 with a palette colour type matches the packed nibble rows.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    // Maximum compression, with no row filtering.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return writeFileAtomically(file, bytes);
}

} // namespace harvik::exporting
