/*
 * Tests BuildTextTable, which lays series side by side as rows of fixed-width cells, along with
 * the helpers that pick X decimals, format numbers and save the table. Each expected text is built
 * with row, which pads cells with the same PadText, so every case compares whole strings. The
 * cases cover one row per sample within an X range, series whose ranges differ or overlap, the
 * header and X column switches, a size limit that ends at a complete row, and writing through
 * SaveTextTable.
 */
#include "chart/text_table.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace harvik::chart {
namespace {

// Default separators: NumberFormat shows they give a point before the decimals and a comma between
// groups of three.
const NumberSeparators kDot;

PlainSeries series(std::string title, std::vector<double> x, std::vector<double> y) {
    PlainSeries s;
    s.Title = std::move(title);
    s.X = std::move(x);
    s.Y = std::move(y);
    return s;
}

PlainSeries sampled(std::string title, int first, int count, double step,
                    double (*value)(int index)) {
    PlainSeries s;
    s.Title = std::move(title);
    for (int i = first; i < first + count; ++i) {
        s.X.push_back(i * step);
        s.Y.push_back(value(i));
    }
    return s;
}

// One table row of the given cell texts ("" for an empty cell).
std::string row(std::initializer_list<std::string> cells, std::size_t width) {
    // Each cell, the last one included, is followed by one space, and every row ends in CR LF;
    // BuildTextTable must produce this same layout.
    std::string out;
    for (const std::string& c : cells)
        out += PadText(c, width) + ' ';
    return out + "\r\n";
}

TEST(TextTable, TwoChannelsOfOneRecordingOneRowPerSample) {
    // 1000 samples a second; the range starts and ends between samples.
    const std::vector<PlainSeries> channels = {
        sampled("U1", 0, 100, 0.001, [](int i) { return double(i); }),
        sampled("", 0, 100, 0.001, [](int i) { return -0.5 * i; }),
    };
    // The untitled second channel gets a Name, and the header shows srCh2 for it.
    std::vector<PlainSeries> named = channels;
    named[1].Name = "srCh2";
    const std::string text =
        BuildTextTable(named, "Время, с", true, 24, true, 0.0105, 0.0205, kDot);
    std::string expected = row({"Время, с", "U1", "srCh2"}, 24);
    // The rows start at sample 10 at 0.010, the last sample before the range start 0.0105, and end
    // at sample 20 at 0.020, the last one before the end 0.0205: eleven rows in all.
    for (int i = 10; i <= 20; ++i)
        expected += row({formatTableNumber(i * 0.001, 3, kDot), std::to_string(i),
                         formatTableNumber(-0.5 * i, 3, kDot)},
                        24);
    EXPECT_EQ(text, expected);
    // The X of sample 10 prints as 0.01, so a trailing zero of the three decimals is dropped.
    EXPECT_NE(text.find("\r\n0.01                     10  "), std::string::npos);
    EXPECT_NE(text.find("-7.5 "), std::string::npos);

    // Without the header and the X column only the values remain.
    const std::string bare = BuildTextTable(channels, "t", false, 4, false, 0.0105, 0.0125, kDot);
    EXPECT_EQ(bare, row({"10", "-5"}, 4) + row({"11", "-5.5"}, 4) + row({"12", "-6"}, 4));
}

TEST(TextTable, SeriesWithDifferentRangesFollowTheReference) {
    // The reference starts with B (smallest first X); when B runs out, C takes over before A
    // because its next point comes first.
    const std::vector<PlainSeries> all = {
        series("A", {5, 6, 7}, {50, 60, 70}),
        series("B", {0, 1}, {0, 10}),
        series("C", {3, 4}, {30, 40}),
    };
    // The range -10 to 10 holds every point, so each series gives all its rows, and a cell stays
    // empty where its series has no point at that X.
    const std::string text = BuildTextTable(all, "X", false, 3, true, -10, 10, kDot);
    const std::string expected = row({"0", "", "0", ""}, 3) + row({"1", "", "10", ""}, 3) +
                                 row({"3", "", "", "30"}, 3) + row({"4", "", "", "40"}, 3) +
                                 row({"5", "50", "", ""}, 3) + row({"6", "60", "", ""}, 3) +
                                 row({"7", "70", "", ""}, 3);
    EXPECT_EQ(text, expected);
}

TEST(TextTable, OverlappingSeriesFillFromTheirFirstPoint) {
    const std::vector<PlainSeries> all = {
        series("A", {0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}),
        series("B", {2, 3, 4, 5, 6, 7}, {20, 21, 22, 23, 24, 25}),
    };
    const std::string text = BuildTextTable(all, "X", true, 2, true, 0, 10, kDot);
    const std::string expected =
        row({"X", "A", "B"}, 2) + row({"0", "10", ""}, 2) + row({"1", "11", ""}, 2) +
        row({"2", "12", "20"}, 2) + row({"3", "13", "21"}, 2) + row({"4", "14", "22"}, 2) +
        row({"5", "", "23"}, 2) + row({"6", "", "24"}, 2) + row({"7", "", "25"}, 2);
    EXPECT_EQ(text, expected);
}

TEST(TextTable, NothingToExport) {
    const std::vector<PlainSeries> none;
    // With no series, and with a range that ends at the first point of the only series, the result
    // is empty, header included.
    EXPECT_EQ(BuildTextTable(none, "X", true, 24, true, 0, 1, kDot), "");
    const std::vector<PlainSeries> elsewhere = {series("A", {5, 6}, {1, 2})};
    EXPECT_EQ(BuildTextTable(elsewhere, "X", true, 24, true, 0, 5, kDot), "");
}

TEST(TextTable, EndsAtTheLastCompleteRowThatFits) {
    const std::vector<PlainSeries> one = {
        sampled("A", 0, 1000, 1, [](int i) { return double(i); })};
    const std::size_t rowChars = 5 + 5 + 2; // two cells of width 4 and CR LF
    // The limit is 3 * 12 + 6 = 42 characters. The header and two data rows take 36, and a third
    // data row would reach 48, so the half row of room stays unused.
    const std::string text =
        BuildTextTable(one, "X", true, 4, true, 0, 999, kDot, 3 * rowChars + rowChars / 2);
    EXPECT_EQ(text, row({"X", "A"}, 4) + row({"0", "0"}, 4) + row({"1", "1"}, 4));
}

TEST(TextTable, TheDefaultLimitIs32MiB) {
    // Rows of 77 characters (three cells of 24 and CR LF): the 32 MiB end falls inside the
    // first row left out.
    const auto value = [](int i) {
        return double(i % 1000);
    };
    const std::vector<PlainSeries> two = {sampled("A", 0, 500000, 1, value),
                                          sampled("B", 0, 500000, 1, value)};
    const std::string text = BuildTextTable(two, "X", false, 24, true, 0, 1e6, kDot);
    // 77 = 3 * (24 + 1) + 2. At 32 MiB, 33554432 / 77 leaves 435771 whole rows, fewer than the
    // 500000 samples, and the remaining 65 characters of room stay unused.
    EXPECT_EQ(text.size(), (kTextTableLimit / 77) * 77);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// One case: the X step of a two-point series, the column width, and the decimals
// TextTableXDecimals should return for them.
struct StepCase {
    double step;
    int width;
    int decimals;
};

class XDecimals : public ::testing::TestWithParam<StepCase> {};

TEST_P(XDecimals, WidenWithTheStep) {
    const StepCase& p = GetParam();
    const PlainSeries s = series("A", {0, p.step}, {0, 0});
    EXPECT_EQ(TextTableXDecimals(s, p.width), p.decimals);
}

// Each tenfold smaller step adds one decimal, and three is the least. That floor holds for a step
// of 0.5, for a zero step and even for a width of 2, while a 1e-30 step is held to the width of
// 24.
INSTANTIATE_TEST_SUITE_P(Steps, XDecimals,
                         ::testing::Values(StepCase{0.001, 24, 3}, StepCase{0.0001, 24, 4},
                                           StepCase{0.00001, 24, 5}, StepCase{1e-30, 24, 24},
                                           StepCase{0.00001, 2, 3}, StepCase{0.5, 24, 3},
                                           StepCase{0, 24, 3}));

TEST(TextTable, TenMicrosecondStepShowsFiveDecimals) {
    const std::vector<PlainSeries> one = {
        sampled("A", 0, 5, 0.00001, [](int i) { return double(i); })};
    EXPECT_EQ(TextTableXDecimals(one[0], 24), 5);
    const std::string text = BuildTextTable(one, "X", false, 10, true, 0, 1, kDot);
    // Sample 3, at 3e-5, shows all five decimals in a cell padded to 10.
    EXPECT_NE(text.find("\r\n0.00003    3 "), std::string::npos);
}

TEST(TextTable, NumberFormat) {
    const NumberSeparators russian{",", "\u00A0"};
    EXPECT_EQ(formatTableNumber(1234567.891, 3, kDot), "1,234,567.891");
    EXPECT_EQ(formatTableNumber(1234567.891, 3, russian), "1\u00A0234\u00A0567,891");
    // Rounded at three decimals, -0.0004 becomes zero and prints without a minus sign. With 20
    // decimals, the binary noise of 0.1 + 0.2 does not show.
    EXPECT_EQ(formatTableNumber(-0.0004, 3, kDot), "0");
    EXPECT_EQ(formatTableNumber(0.1 + 0.2, 20, kDot), "0.3");
    EXPECT_EQ(formatTableNumber(-12.5, 0, kDot), "-12");
    EXPECT_EQ(formatTableNumber(NAN, 3, kDot), "NAN");
    EXPECT_EQ(formatTableNumber(1e300, 3, kDot), "1E+300");
}

TEST(TextTable, SavedAsCodePage1251) {
    const test::TempDir dir;
    const auto file = dir / "table.txt";
    const std::vector<PlainSeries> one = {series("Канал", {0, 1}, {1, 2})};
    // SaveTextTable writes the same table text converted to code page 1251 bytes, and the file is
    // compared byte for byte.
    ASSERT_TRUE(SaveTextTable(file, one, "Время", true, 3, true, 0, 1, kDot));
    EXPECT_EQ(test::readFile(file), "\xC2\xF0\x85 \xCA\xE0\x85 \r\n0   1   \r\n1   2   \r\n");

    const auto nothing = dir / "none.txt";
    // An empty table still returns true but creates no file.
    ASSERT_TRUE(SaveTextTable(nothing, one, "X", true, 3, true, 5, 6, kDot));
    EXPECT_FALSE(std::filesystem::exists(nothing));
}

} // namespace
} // namespace harvik::chart
