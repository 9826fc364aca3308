/*
 * Tests the palette PNG export. paletteOf chooses colours by how often they occur, and
 * nearestColour maps any other colour to a palette index. savePalettePng writes a 4-bit palette
 * file that libpng decodes back to the exact input pixels, leaving no temporary file. A pixel
 * count that does not match the size is refused, and so is an empty image; neither leaves anything
 * in the folder.
 */
#include "export/palette_png.h"

#include "export_test_support.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <png.h>

#include <gtest/gtest.h>

namespace harvik::exporting {
namespace {

using test::readFile;

TEST(PalettePng, KeepsTheMostFrequentColoursAndMapsTheRestToTheNearest) {
    std::vector<std::uint32_t> pixels(100, 0xFFFFFFFF); // white background
    std::fill_n(pixels.begin(), 20, 0xFF000000);        // black frame
    pixels[50] = 0xFFFF0000;                            // one red pixel
    // After the overwrites there are 79 white, 20 black and 1 red pixel, so a two-colour palette
    // keeps white then black, in falling frequency and without the alpha byte.
    EXPECT_EQ(paletteOf(pixels, 2), (std::vector<std::uint32_t>{0xFFFFFF, 0x000000}));
    EXPECT_EQ(paletteOf(pixels, 16).size(), 3u);
    const auto two = paletteOf(pixels, 2);
    // Near-white maps to index 0, which is white, and near-black to index 1, which is black.
    EXPECT_EQ(nearestColour(two, 0xFFF0F0F0), 0);
    EXPECT_EQ(nearestColour(two, 0xFF101010), 1);
}

using PalettePngFile = test::TempDirTest;

TEST_F(PalettePngFile, WritesFourBitsPerPixelThatDecodeToThePaletteColours) {
    // 7 x 3 pixels: an odd width puts a lone pixel in the last byte of each row.
    constexpr int kWidth = 7;
    constexpr int kHeight = 3;
    std::vector<std::uint32_t> pixels(kWidth * kHeight, 0xFFFFFFFF);
    for (int x = 0; x < kWidth; ++x)
        pixels[kWidth + x] = x % 2 ? 0xFF0000FF : 0xFFFF0000;
    pixels[kWidth * kHeight - 1] = 0xFF000000;
    const auto file = dir / "chart.png";
    ASSERT_TRUE(savePalettePng(file, kWidth, kHeight, pixels));

    const std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 26u);
    // The 8-byte signature, the IHDR length and type and the two 4-byte sizes put the bit depth at
    // offset 24 and the colour type at 25.
    EXPECT_EQ(bytes[24], 4); // bit depth
    EXPECT_EQ(bytes[25], 3); // palette colour type

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    // BGRA bytes read as a little-endian 32-bit word give 0xAARRGGBB, the layout of the input
    // pixels.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> decoded(kWidth * kHeight);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
    EXPECT_EQ(decoded, pixels);
    EXPECT_FALSE(std::filesystem::exists(dir / "chart.png.tmp"));
}

TEST_F(PalettePngFile, RefusesPixelsThatDoNotMatchTheSize) {
    std::vector<std::uint32_t> pixels(10);
    // 10 pixels cannot fill a 4 x 4 image, which needs 16, and a 0 x 0 image is refused as well.
    EXPECT_FALSE(savePalettePng(dir / "bad.png", 4, 4, pixels));
    EXPECT_FALSE(savePalettePng(dir / "bad.png", 0, 0, {}));
    EXPECT_TRUE(test::filesIn(dir).empty());
}

} // namespace
} // namespace harvik::exporting
