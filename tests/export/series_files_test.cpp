/*
 * Tests the series exports SaveDoubles, SaveExcel and SaveWave on three series sampled once per
 * second. It checks which indices of each series land in the output for a given x range and how
 * file names come from a caption or the fallback name. It also checks the worksheet's records and
 * the 16-bit WAV header and samples. records() splits the worksheet into identifier and length
 * records, and ByteReader reads their little-endian fields.
 */
#include "export/series_files.h"
#include "util/byte_io.h"

#include "export_test_support.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace harvik::exporting {
namespace {

using test::readFile;

// X in whole seconds so that every index is exact: A over 0..9, B over 5..14, C zero over 0..9.
std::vector<PlainSeries> fixture() {
    PlainSeries a{"A", "srA", {}, {}};
    // B has an empty caption, so its file and its column label use its second name, srB.
    PlainSeries b{"", "srB", {}, {}};
    PlainSeries c{"C", "srC", {}, {}};
    for (int i = 0; i < 10; ++i) {
        a.X.push_back(i);
        a.Y.push_back(10.0 * i);
        b.X.push_back(5 + i);
        b.Y.push_back(-i);
        c.X.push_back(i);
        c.Y.push_back(0);
    }
    return {a, b, c};
}

// Reads the bytes as host-order doubles; a tail shorter than 8 bytes is dropped.
std::vector<double> doublesOf(const std::string& bytes) {
    std::vector<double> out(bytes.size() / 8);
    std::memcpy(out.data(), bytes.data(), out.size() * 8);
    return out;
}

using SeriesFiles = test::TempDirTest;

TEST_F(SeriesFiles, DoublesGoOneFilePerSeriesFromTheStartUpToTheEndIndex) {
    const auto series = fixture();
    // With start 2 and end 7 the doubles stop before index 7: the "t" file holds x values 2 to 6,
    // and A holds the matching five values.
    ASSERT_TRUE(SaveDoubles(dir / "out.dbl", series, "t", true, 2, 7));
    EXPECT_EQ(doublesOf(readFile(dir / "out_t.dbl")), (std::vector<double>{2, 3, 4, 5, 6}));
    EXPECT_EQ(doublesOf(readFile(dir / "out_A.dbl")), (std::vector<double>{20, 30, 40, 50, 60}));
    // B starts at 5: indices 0 (x before its first point) up to 2.
    EXPECT_EQ(doublesOf(readFile(dir / "out_srB.dbl")), (std::vector<double>{0, -1}));
    EXPECT_EQ(doublesOf(readFile(dir / "out_C.dbl")), (std::vector<double>(5, 0.0)));
    // One file for x plus one for each of the three series.
    EXPECT_EQ(test::filesIn(dir).size(), 4u);
}

TEST_F(SeriesFiles, NothingIsWrittenWhenNoSeriesOverlapsTheRange) {
    const auto series = fixture();
    // The range 20 to 30 lies past every x in the fixture, which ends at 14, so each call succeeds
    // without creating a file.
    ASSERT_TRUE(SaveDoubles(dir / "out.dbl", series, "t", true, 20, 30));
    ASSERT_TRUE(SaveExcel(dir / "out.xls", series, "t", true, 20, 30));
    ASSERT_TRUE(SaveWave(dir / "out.wav", series, 20, 30));
    EXPECT_TRUE(test::filesIn(dir).empty());
}

TEST_F(SeriesFiles, ACaptionCannotLeadTheFileIntoAnotherFolder) {
    // The separators in the caption become underscores, so the name stays a single file inside
    // dir.
    EXPECT_EQ(seriesFileName(dir / "out.dbl", "../x/y"), dir / "out_.._x_y.dbl");
}

// The worksheet's records by identifier, in order.
struct Record {
    std::uint16_t id;
    std::string data;
};
// Each record is a 2-byte little-endian identifier, a 2-byte little-endian length and that many
// data bytes; a tail shorter than the 4-byte header is ignored, and substr clamps a length that
// runs past the end.
std::vector<Record> records(const std::string& bytes) {
    std::vector<Record> out;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const auto word = [&](std::size_t i) {
            return static_cast<std::uint16_t>(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1])
                                                                           << 8);
        };
        const std::uint16_t length = word(at + 2);
        out.push_back({word(at), bytes.substr(at + 4, length)});
        at += 4 + length;
    }
    return out;
}

TEST_F(SeriesFiles, WorksheetHoldsCaptionsAndEveryValueOfTheRange) {
    const auto series = fixture();
    // Only A and B are exported, so the sheet has three columns: t, A and srB.
    ASSERT_TRUE(SaveExcel(dir / "out.xls", std::span(series).first(2), "t", true, 2, 7));
    const auto recs = records(readFile(dir / "out.xls"));
    ASSERT_GE(recs.size(), 3u);
    EXPECT_EQ(recs.front().id, 0x0809);
    EXPECT_EQ(recs.back().id, 0x000A);
    ASSERT_EQ(recs[1].id, 0x0200);
    ByteReader dims(std::span(reinterpret_cast<const std::uint8_t*>(recs[1].data.data()), 10));
    EXPECT_EQ(dims.u16le(), 0);
    EXPECT_EQ(dims.u16le(), 7); // A spans indices 2..7: 6 values and the caption row, plus one
    EXPECT_EQ(dims.u16le(), 0);
    // The three columns t, A and srB give the column bound 3.
    EXPECT_EQ(dims.u16le(), 3);

    std::vector<std::string> labels;
    std::map<std::pair<int, int>, double> cells;
    for (const Record& r : recs) {
        ByteReader in(
            std::span(reinterpret_cast<const std::uint8_t*>(r.data.data()), r.data.size()));
        // A label record holds the row, the column, one more field and the text length; the text
        // itself starts at data byte 8.
        if (r.id == 0x0204) {
            in.u16le();
            in.u16le();
            in.u16le();
            labels.push_back(r.data.substr(8, in.u16le()));
        } else if (r.id == 0x0203) {
            const int row = in.u16le();
            const int column = in.u16le();
            in.u16le();
            cells[{row, column}] = in.f64le();
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"t", "A", "srB"}));
    // Six cells each for t and A, and three for B, whose x 5, 6 and 7 are its indices 0 to 2.
    EXPECT_EQ(cells.size(), 6u + 6u + 3u);
    EXPECT_EQ(cells.at({1, 0}), 2);
    EXPECT_EQ(cells.at({6, 0}), 7);
    EXPECT_EQ(cells.at({6, 1}), 70);
    // B's three values fill rows 1 to 3 of its column from the top, so row 3 holds its index 2,
    // which is -2.
    EXPECT_EQ(cells.at({3, 2}), -2);
}

TEST_F(SeriesFiles, SoundHasOneScaledChannelPerSeriesAndSilenceForAFlatOne) {
    const auto series = fixture();
    ASSERT_TRUE(SaveWave(dir / "out.wav", series, 2, 7));
    const std::string bytes = readFile(dir / "out.wav");
    ASSERT_GE(bytes.size(), 44u);
    ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::array<std::uint8_t, 4> tag{};
    in.bytes(tag);
    EXPECT_EQ(std::string(tag.begin(), tag.end()), "RIFF");
    // The RIFF size counts everything after its own 8-byte tag and size.
    EXPECT_EQ(in.u32le(), bytes.size() - 8);
    // These two reads skip the "WAVE" and "fmt " tags.
    in.bytes(tag);
    in.bytes(tag);
    EXPECT_EQ(in.u32le(), 16u);
    EXPECT_EQ(in.u16le(), 1);  // PCM
    EXPECT_EQ(in.u16le(), 3);  // a channel per series
    EXPECT_EQ(in.u32le(), 1u); // one sample per second
    // 3 channels x 2 bytes x 1 frame per second gives 6.
    EXPECT_EQ(in.u32le(), 6u); // bytes per second
    EXPECT_EQ(in.u16le(), 6);  // block
    EXPECT_EQ(in.u16le(), 16); // bits
    in.bytes(tag);
    const std::uint32_t dataBytes = in.u32le();
    // Frames from the smallest start index (B: 0) to the largest end index (A, C: 7).
    ASSERT_EQ(dataBytes, 8u * 6u);
    std::vector<std::array<std::int16_t, 3>> frames(8);
    for (auto& f : frames)
        for (auto& v : f)
            v = static_cast<std::int16_t>(in.u16le());
    ASSERT_FALSE(in.failed());
    // A: indices 2..7 of 20..70 scaled by 32000 / 70; B: indices 0..2 of 0..-2 by 32000 / 2.
    EXPECT_EQ(frames[0], (std::array<std::int16_t, 3>{0, 0, 0}));
    // The result is rounded to the nearest integer rather than truncated.
    EXPECT_EQ(frames[2][0], 9143); // 20 x 32000 / 70 = 9142.86
    EXPECT_EQ(frames[7][0], 32000);
    EXPECT_EQ(frames[2][1], -32000);
    EXPECT_EQ(frames[3][1], 0);
    // C is zero throughout, so its channel stays silent instead of being divided by a zero
    // maximum.
    for (const auto& f : frames)
        EXPECT_EQ(f[2], 0);
}

} // namespace
} // namespace harvik::exporting
