/*
 * Checks three image helpers. One reads a 24-byte reference-point trailer from the end of a file's
 * bytes. One picks a transparent colour from a picture's top-left corner. The last browses a
 * folder's pictures and keeps a recent-files list stored in an ini file, after SetUp writes five
 * one-byte files into a temporary directory.
 */
#include "chart/image_file_parts.h"
#include "chart/image_group.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "util/byte_io.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::chart {
namespace {

// Writes `before` filler bytes, the 8 tag bytes and two little-endian doubles, so the trailer is
// always the last 24 bytes.
std::vector<std::uint8_t> withTrailer(std::size_t before, const char* tag, double x, double y) {
    ByteWriter w;
    for (std::size_t i = 0; i < before; ++i)
        w.u8(0x55);
    for (int i = 0; i < 8; ++i)
        w.u8(static_cast<std::uint8_t>(tag[i]));
    w.f64le(x);
    w.f64le(y);
    return std::move(w).take();
}

TEST(RefTrailer, AcceptsOnlyAWellFormedTrailerInRange) {
    const auto good = parseRefTrailer(withTrailer(100, "REF-PTR:", 0.25, 1));
    ASSERT_TRUE(good);
    EXPECT_DOUBLE_EQ(good->X, 0.25);
    EXPECT_DOUBLE_EQ(good->Y, 1);
    EXPECT_TRUE(parseRefTrailer(withTrailer(0, "REF-PTR:", 0, 0))); // the trailer alone
    // Refused in turn for the wrong tag, an X above 1, a Y below 0, a NaN X, and a length of 23.
    const std::vector<std::uint8_t> refused[] = {
        withTrailer(100, "REF-PTS:", 0.5, 0.5),  withTrailer(100, "REF-PTR:", 1.0001, 0.5),
        withTrailer(100, "REF-PTR:", 0.5, -0.1), withTrailer(100, "REF-PTR:", std::nan(""), 0.5),
        std::vector<std::uint8_t>(23, 0), // shorter than a trailer
    };
    for (const auto& bytes : refused)
        EXPECT_FALSE(parseRefTrailer(bytes));
    // The trailer must be the file's last 24 bytes.
    auto shifted = withTrailer(10, "REF-PTR:", 0.5, 0.5);
    shifted.push_back(0);
    EXPECT_FALSE(parseRefTrailer(shifted));
}

TEST(TransparentColour, MostFrequentInTheCornerFirstToReachTheTop) {
    const std::uint32_t W = 0xffffff, R = 0xff0000, B = 0x0000ff;
    // 6 x 5 picture; only the top-left 4 x 4 counts.
    const std::vector<std::uint32_t> whiteCorner = {
        W, W, W, W, R, R, //
        W, W, W, W, R, R, //
        W, W, W, W, R, R, //
        W, W, W, W, R, R, //
        R, R, R, R, R, R,
    };
    // Only the white 4 by 4 corner counts, so red's majority over the whole picture loses.
    EXPECT_EQ(transparentColourOf(whiteCorner, 6, 5), W);
    // 8 red and 8 blue: red reached 8 first.
    const std::vector<std::uint32_t> tie = {
        B, R, R, B, //
        R, B, B, R, //
        R, B, R, B, //
        R, R, B, B,
    };
    // Scanning row by row, red's eighth sample is the second cell of the last row, while blue's is
    // the final cell.
    EXPECT_EQ(transparentColourOf(tie, 4, 4), R);
    // A picture smaller than 4 by 4 uses what it has: two reds beat one blue.
    EXPECT_EQ(transparentColourOf(std::vector<std::uint32_t>{B, R, R}, 3, 1), R); // tiny picture
}

class PictureFolder : public test::TempDirTest {
protected:
    void SetUp() override {
        for (const char* name : {"b.PNG", "a.bmp", "c.gif", "notes.txt", "d.jpg"})
            test::writeFile(dir / name, "x");
    }
};

TEST_F(PictureFolder, GroupSortedByNameAndWrapping) {
    // Only the bmp, PNG and gif files form the group, sorted by name, with the named file current.
    // The jpg and txt files are left out, and the match on the PNG extension is case-insensitive.
    ImageGroup group = ImageGroup::ofFolder(dir / "a.bmp");
    ASSERT_EQ(group.files().size(), 3u);
    EXPECT_EQ(group.files()[1].filename(), "b.PNG");
    EXPECT_TRUE(group.isGroup());
    EXPECT_EQ(group.current(), 0u);
    EXPECT_EQ(group.previousIndex(), 2u); // "previous" from the first goes to the last
    group.select(2);
    EXPECT_EQ(group.nextIndex(), 0u);
}

TEST_F(PictureFolder, RecentListMovesUpKeepsTenAndSkipsMissingFiles) {
    RecentImages recent;
    for (int i = 0; i < 12; ++i)
        recent.add("f" + std::to_string(i));
    // Re-adding f5 moves it to the front rather than adding it twice. Of f0 to f11, only the
    // newest ten, f11 down to f2, were kept.
    recent.add("f5");
    ASSERT_EQ(recent.files().size(), 10u);
    EXPECT_EQ(recent.files().front(), "f5");
    EXPECT_EQ(recent.files()[1], "f11");
    EXPECT_EQ(recent.files().back(), "f2");

    RecentImages real;
    real.add((dir / "a.bmp").string());
    real.add((dir / "gone.png").string());
    real.add((dir / "c.gif").string());
    IniFile ini;
    // The written Count is 3, which includes the missing file. Reading skips gone.png and keeps
    // the newest-first order.
    real.write(ini, "Etalon");
    EXPECT_EQ(ini.readInt("Etalon", "Count", 0), 3);
    RecentImages back;
    back.read(ini, "Etalon");
    EXPECT_EQ(back.files(),
              (std::vector<std::string>{(dir / "c.gif").string(), (dir / "a.bmp").string()}));
    ini.writeInt("Etalon", "Count", 1000000000); // a count beyond the keys does no harm
    back.read(ini, "Etalon");
    EXPECT_EQ(back.files().size(), 2u);
}

} // namespace
} // namespace harvik::chart
