// Delimited text and raw doubles: the rows come out in order whatever the block sizes, every
// value keeps its full precision in the shortest text (or the digits asked for), and a block of
// the wrong shape is refused.

#include "export/doubles_writer.h"
#include "export/text_table_writer.h"
#include "export_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>

namespace harvik::exporting {
namespace {

using namespace harvik::exporting::testing;

// Holds the bytes and the finished flag that a MemorySink refers to, so it must outlive the writer
// built on it.
struct TextOutput {
    std::string bytes;
    bool finished = false;
};

// With no digits given, the writer uses the shortest text that reads back exactly.
std::unique_ptr<TableWriter> textWriter(TextOutput& out, std::vector<std::string> names,
                                        char separator, std::optional<int> digits = {}) {
    return makeTextTableWriter(std::make_unique<MemorySink>(out.bytes, out.finished),
                               std::move(names), separator, digits);
}

// getline yields no empty field after a trailing separator, so text ending in '\n' splits into
// exactly its lines.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    return fields;
}

// Tiny and huge magnitudes, negative zero and fractions with no finite decimal form check that the
// text reads back exactly.
const Rows kRows = {
    {-0.001, 0.1, 1},
    {0, -12345.678901234567, 0},
    {1e-300, std::numeric_limits<double>::max(), 1},
    {0.00099999999999999999, 2.0 / 3.0, 255},
    {1.0 / 3.0, -0.0, 7},
};

TEST(TextTableWriter, WritesTheHeaderThenOneRowPerSampleInEveryBlocking) {
    // Blocks of 1, 2 and 5 rows split the five rows as 5 x 1, 2 + 2 + 1 and a single block.
    for (std::size_t blockRows : {1u, 2u, 5u}) {
        SCOPED_TRACE(blockRows);
        TextOutput out;
        auto writer = textWriter(out, {"t", "1", "L"}, kCommaSeparator);
        ASSERT_TRUE(writeRows(*writer, kRows, blockRows));
        // Writing rows does not finish the sink; only writer->finish does.
        EXPECT_FALSE(out.finished);
        ASSERT_TRUE(writer->finish());
        EXPECT_TRUE(out.finished);

        const std::vector<std::string> lines = split(out.bytes, '\n');
        ASSERT_EQ(lines.size(), kRows.size() + 1);
        EXPECT_EQ(lines[0], "t,1,L");
        EXPECT_EQ(out.bytes.back(), '\n');
        for (std::size_t r = 0; r < kRows.size(); ++r) {
            const std::vector<std::string> cells = split(lines[r + 1], ',');
            ASSERT_EQ(cells.size(), 3u) << lines[r + 1];
            for (std::size_t c = 0; c < 3; ++c) {
                // Every value reads back as the same double.
                const double back = std::strtod(cells[c].c_str(), nullptr);
                // Comparing the bits tells -0.0 apart from 0, which == would not.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(back),
                          std::bit_cast<std::uint64_t>(kRows[r][c]))
                    << cells[c];
            }
        }
    }
}

// The one row written with the given digits (none: the shortest exact text).
std::string formattedRow(const std::vector<double>& row, std::optional<int> digits) {
    TextOutput out;
    auto writer = textWriter(out, std::vector<std::string>(row.size(), "x"), kTabSeparator, digits);
    EXPECT_TRUE(writeRows(*writer, {row}, 1));
    EXPECT_TRUE(writer->finish());
    // Index 1 is the row after the header line.
    return split(out.bytes, '\n').at(1);
}

const std::vector<double> kFormatRow = {0.1,
                                        1,
                                        -0.001,
                                        1e-300,
                                        123456789012345678.0,
                                        2.5,
                                        4.992,
                                        1.0 / 62500,
                                        -1.2345678901234567e-308,
                                        std::numeric_limits<double>::quiet_NaN(),
                                        -std::numeric_limits<double>::infinity()};

TEST(TextTableWriter, FormatsValuesInTheShortestTextThatReadsBack) {
    // 123456789012345678.0 rounds to the nearest double, whose shortest exact text is
    // 123456789012345680. 1/62500 prints as 1.6e-05, and NaN and negative infinity print as nan
    // and -inf.
    EXPECT_EQ(formattedRow(kFormatRow, std::nullopt),
              "0.1\t1\t-0.001\t1e-300\t123456789012345680\t2.5\t4.992\t1.6e-05\t"
              "-1.2345678901234567e-308\tnan\t-inf");
}

TEST(TextTableWriter, RoundsToTheSignificantDigitsAskedFor) {
    const struct {
        int digits;
        std::string row;
    } cases[] = {
        {1, "0.1\t1\t-0.001\t1e-300\t1e+17\t2\t5\t2e-05\t-1e-308\tnan\t-inf"},
        {3, "0.1\t1\t-0.001\t1e-300\t1.23e+17\t2.5\t4.99\t1.6e-05\t-1.23e-308\tnan\t-inf"},
        {17, "0.10000000000000001\t1\t-0.001\t1e-300\t1.2345678901234568e+17\t2.5\t"
             "4.992\t1.5999999999999999e-05\t-1.2345678901234567e-308\tnan\t-inf"},
        // Counts outside 1 to 17 are taken as the nearest end.
        {0, "0.1\t1\t-0.001\t1e-300\t1e+17\t2\t5\t2e-05\t-1e-308\tnan\t-inf"},
        {40, "0.10000000000000001\t1\t-0.001\t1e-300\t1.2345678901234568e+17\t2.5\t"
             "4.992\t1.5999999999999999e-05\t-1.2345678901234567e-308\tnan\t-inf"},
    };
    // With 1 digit, 2.5 becomes 2 and 4.992 becomes 5. With 17 digits the stored binary value
    // shows, as in 0.10000000000000001, while values that are short at 17 digits, such as 4.992,
    // stay short.
    for (const auto& c : cases)
        EXPECT_EQ(formattedRow(kFormatRow, c.digits), c.row) << c.digits;
}

// Many rows in one block leave the writer in several pieces: none is lost or repeated.
TEST(TextTableWriter, ALargeBlockComesOutWhole) {
    // 100000 rows of four columns, written as one block because blockRows equals rows.size().
    Rows rows(100000);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double x = static_cast<double>(r);
        rows[r] = {x / 62500, -1.0 / (x + 3), x * 1e-300, std::sqrt(x)};
    }
    TextOutput out;
    auto writer = textWriter(out, {"t", "a", "b", "c"}, kCommaSeparator);
    ASSERT_TRUE(writeRows(*writer, rows, rows.size()));
    ASSERT_TRUE(writer->finish());
    // More than 4 MiB of text (4 << 20 bytes) comes out of a single write.
    ASSERT_GT(out.bytes.size(), std::size_t{4} << 20);
    const std::vector<std::string> lines = split(out.bytes, '\n');
    ASSERT_EQ(lines.size(), rows.size() + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string> cells = split(lines[r + 1], ',');
        ASSERT_EQ(cells.size(), 4u) << r;
        for (std::size_t c = 0; c < 4; ++c)
            ASSERT_EQ(std::strtod(cells[c].c_str(), nullptr), rows[r][c]) << r << "," << c;
    }
}

TEST(TextTableWriter, QuotesNamesThatHoldTheSeparatorOrAQuote) {
    TextOutput csv;
    auto writer = textWriter(csv, {"a,b", "say \"hi\"", "tab\there"}, kCommaSeparator);
    ASSERT_TRUE(writer->finish());
    // In CSV a name holding a comma or a quote is quoted with its inner quotes doubled, while a
    // name holding a tab stays bare.
    EXPECT_EQ(csv.bytes, "\"a,b\",\"say \"\"hi\"\"\",tab\there\n");

    TextOutput text;
    writer = textWriter(text, {"a,b", "tab\there"}, kTabSeparator);
    ASSERT_TRUE(writer->finish());
    // With tabs the roles swap: the comma name stays bare and the tab name is quoted.
    EXPECT_EQ(text.bytes, "a,b\t\"tab\there\"\n");
}

TEST(TextTableWriter, AnEmptyTableIsItsHeader) {
    TextOutput out;
    auto writer = textWriter(out, {"t", "2"}, kCommaSeparator);
    ASSERT_TRUE(writer->finish());
    // Finishing without any rows writes only the header line.
    EXPECT_EQ(out.bytes, "t,2\n");
}

TEST(TableWriters, RefuseABlockOfTheWrongShape) {
    TextOutput text;
    std::string doubles;
    bool finished = false;
    std::unique_ptr<TableWriter> writers[] = {
        textWriter(text, {"t", "1"}, kCommaSeparator),
        makeDoublesWriter(std::make_unique<MemorySink>(doubles, finished), 2),
    };
    const std::vector<double> threeValues = {1, 2, 3};
    for (auto& writer : writers) {
        // Three values fit neither 2 columns x 2 rows, which needs 4, nor 2 columns x 1 row, which
        // needs 2.
        EXPECT_FALSE(writer->write({threeValues, 2}));
        EXPECT_FALSE(writer->write({threeValues, 1}));
    }
    // A refused block writes nothing, not even the text writer's header.
    EXPECT_TRUE(text.bytes.empty());
    EXPECT_TRUE(doubles.empty());
}

TEST(DoublesWriter, WritesRowsOfLittleEndianDoublesInColumnOrder) {
    std::string bytes;
    bool finished = false;
    auto writer = makeDoublesWriter(std::make_unique<MemorySink>(bytes, finished), 3);
    ASSERT_TRUE(writeRows(*writer, kRows, 2));
    ASSERT_TRUE(writer->finish());
    EXPECT_TRUE(finished);
    // Five rows x three columns x 8 bytes per value.
    ASSERT_EQ(bytes.size(), kRows.size() * 3 * 8);
    for (std::size_t r = 0; r < kRows.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            std::uint64_t bits = 0;
            for (std::size_t b = 0; b < 8; ++b)
                bits |= std::uint64_t{static_cast<std::uint8_t>(bytes[(r * 3 + c) * 8 + b])}
                        << (8 * b);
            EXPECT_EQ(bits, std::bit_cast<std::uint64_t>(kRows[r][c])) << r << "," << c;
        }
}

} // namespace
} // namespace harvik::exporting
