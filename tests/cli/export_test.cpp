// harvik-cli export: the columns, times and values of every kind, half-open ranges, the four
// formats, the text of the numbers, and streams long enough to be decoded in several blocks.

#include "cli_test.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>

namespace harvik::testing {
namespace {

using ExportTest = CliTest;

// The time of sample `index` when the trigger is at sample `trigger`: one division.
double timeAt(std::uint64_t index, std::int32_t trigger) {
    // Tests run the export command through the CliTest fixture's cli and exported helpers and
    // compare the output with values decoded separately by sweepValues and streamValues from the
    // fixture's sweep, frames and stream recordings. expectColumn and expectSweep check one column
    // or a whole sweep table row by row. Their `from` offset lets a table that starts at sample
    // `from` be compared with the matching slice of the full expected data. Every expected time
    // comes from timeAt and the header's pre-trigger count. Later tests check the text of numbers
    // by reading cells back with strtod and reprinting them with snprintf, and check f64 and WAV
    // outputs bit for bit or sample for sample.
    return (static_cast<double>(index) - trigger) / kRate;
}

// Row i of the exported column must equal expected[from + i] exactly. Exact equality is used
// because the export must carry the decoded doubles themselves, not approximations of them.
void expectColumn(const Table& table, std::uint8_t channel, const std::vector<double>& expected,
                  std::size_t from = 0) {
    const std::vector<double>& column = table.column(columnName(channel));
    // A ranged export may be shorter than the expected data, but starting at `from` it must not
    // run past its end, or the loop below would index out of bounds.
    ASSERT_GE(expected.size(), from + column.size());
    // Each column must be as long as the table, so a ragged table fails here rather than silently
    // comparing fewer rows.
    ASSERT_EQ(column.size(), table.rows());
    for (std::size_t i = 0; i < column.size(); ++i)
        ASSERT_EQ(column[i], expected[from + i])
            << "channel " << columnName(channel) << " row " << i;
}

// Checks every channel that sweepValues decodes, then the "t" column. With from = 3, row 0 must
// hold sample 3 and the time timeAt(3, PreTrigger).
void expectSweep(const Table& table, const Sweep& sweep, std::size_t from = 0) {
    const auto expected = sweepValues(sweep);
    for (const auto& [channel, values] : expected)
        expectColumn(table, channel, values, from);
    const std::vector<double>& t = table.column("t");
    for (std::size_t i = 0; i < t.size(); ++i)
        ASSERT_EQ(t[i], timeAt(from + i, sweep.header.PreTrigger)) << i;
}

TEST_F(ExportTest, SweepColumnsAreTimeThenTheChannelsInSensorUnits) {
    const Table table = exported(path("sweep.hk"));
    // The time column comes first, and the channel columns follow in ascending order under the
    // numbers the user sees.
    EXPECT_EQ(table.names, (std::vector<std::string>{"t", "1", "4", "7"}));
    ASSERT_EQ(table.rows(), kSweepLength);
    expectSweep(table, sweep);
    EXPECT_EQ(table.column("t").front(), -0.003); // 150 samples before the trigger at 50 kHz
}

// Without --frame the export takes the frame shown, frames[0], which has 400 rows. --frame 2 is
// counted from 1 and selects frames[1], which has 250 rows, so the two exports differ in length as
// well as in values.
TEST_F(ExportTest, FramesExportTheFrameShownOrTheOneAskedFor) {
    Table table = exported(path("frames.hk"));
    ASSERT_EQ(table.rows(), 400u);
    expectSweep(table, frames[0]);
    table = exported(path("frames.hk"), {"--frame", "2"});
    ASSERT_EQ(table.rows(), 250u);
    expectSweep(table, frames[1]);
}

TEST_F(ExportTest, StreamColumnsEndWithInputL) {
    const Table table = exported(path("stream.hk"));
    // Input L is exported as a column of its own, named "L", after the numbered channels.
    EXPECT_EQ(table.names, (std::vector<std::string>{"t", "1", "4", "6", "L"}));
    ASSERT_EQ(table.rows(), kStreamSamples);
    for (const auto& [channel, values] : streamValues(stream, streamBytes, 0, kStreamSamples))
        expectColumn(table, channel, values);
    const std::vector<double>& t = table.column("t");
    for (std::size_t j = 0; j < t.size(); ++j)
        ASSERT_EQ(t[j], timeAt(j, stream.PreTrigger)) << j;
}

// --from 101 --to 350 gives 350 - 101 = 249 rows, and the first row is sample 101, not sample 100.
TEST_F(ExportTest, RangesAreHalfOpen) {
    Table table = exported(path("stream.hk"), {"--from", "101", "--to", "350"});
    ASSERT_EQ(table.rows(), 249u);
    for (const auto& [channel, values] : streamValues(stream, streamBytes, 0, kStreamSamples))
        expectColumn(table, channel, values, 101);
    EXPECT_EQ(table.column("t").front(), timeAt(101, stream.PreTrigger));

    // A range one sample wide yields exactly one row, sample 3.
    table = exported(path("sweep.hk"), {"--from", "3", "--to", "4"});
    ASSERT_EQ(table.rows(), 1u);
    expectSweep(table, sweep, 3);
    // With --to left out, the range runs to the end of the 600-sample sweep, so --from 590 leaves
    // 10 rows.
    table = exported(path("sweep.hk"), {"--from", "590"});
    ASSERT_EQ(table.rows(), 10u);
    expectSweep(table, sweep, 590);
}

// Text format must parse to the same names and cells as CSV, and no comma may appear anywhere in
// its output.
TEST_F(ExportTest, TextIsTheSameTableSeparatedByTabs) {
    const CliRun run = cli({"export", path("stream.hk"), "--format", "text"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Table text = parseTable(run.out, '\t');
    const Table csv = exported(path("stream.hk"));
    EXPECT_EQ(text.names, csv.names);
    EXPECT_EQ(text.columns, csv.columns);
    EXPECT_EQ(run.out.find(','), std::string::npos);
}

// With -o the command prints nothing, the file's bytes equal what standard output would have
// shown, and no out.csv.tmp file is left behind.
TEST_F(ExportTest, AnOutputFileHoldsWhatStandardOutputWouldShow) {
    const CliRun shown = cli({"export", path("sweep.hk")});
    const CliRun saved = cli({"export", path("sweep.hk"), "-o", path("out.csv")});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    EXPECT_EQ(test::readFile(path("out.csv")), shown.out);
    EXPECT_FALSE(std::filesystem::exists(path("out.csv.tmp")));
}

// The significant digits of a number as printed: from its first digit other than 0 to the end of
// its mantissa; the zeros that end a whole number written without a point do not count. Zero
// has one.
std::size_t significantDigits(const std::string& cell) {
    // Only the mantissa counts, so "2e-04" gives "2" and "0.00026" gives "0.00026".
    std::string mantissa = cell.substr(0, cell.find('e'));
    if (mantissa.find('.') == std::string::npos)
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
    // Removes the sign and the decimal point, leaving only digits.
    std::erase_if(mantissa, [](char c) { return c < '0' || c > '9'; });
    // Strips leading zeros, so "000026" gives "26". For an all-zero string, find_first_not_of
    // returns npos and the string is emptied.
    mantissa.erase(0, mantissa.find_first_not_of('0'));
    // An emptied mantissa, as for "0", still counts as one digit.
    return std::max<std::size_t>(mantissa.size(), 1);
}

std::string printfDigits(double value, int digits) {
    char text[400]; // %g of any double with up to 17 digits
    // %.*g rounds to `digits` significant digits, so 0.00026 with 1 digit prints "0.0003".
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

TEST_F(ExportTest, TimesAreTheirDistanceFromTheTriggerInShortDecimals) {
    const CliRun run = cli({"export", path("sweep.hk")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Row 0 of the cells is the header, so sample i is rows[i + 1], and column 0 holds its time.
    const auto rows = tableCells(run.out, ',');
    ASSERT_EQ(rows.size(), kSweepLength + 1);
    // 150 samples before the trigger at 50 kHz.
    const std::pair<std::size_t, std::string> times[] = {
        {0, "-0.003"},  {149, "-2e-05"},  {150, "0"},      {151, "2e-05"},
        {160, "2e-04"}, {163, "0.00026"}, {599, "0.00898"}};
    // Each expected text is (sample - 150) / 50000, for example (163 - 150) / 50000 = 0.00026 and
    // (599 - 150) / 50000 = 0.00898. Each text is no longer than the other notation: 0.0002
    // appears as "2e-04" (5 characters against 6), while "0.00026" stays in decimal (7 against 7).
    for (const auto& [sample, text] : times)
        EXPECT_EQ(rows[sample + 1][0], text) << sample;
}

// Every number reads back as itself (the tests above) in as few digits as that takes: with one
// digit fewer, printf's nearest text reads back as another number.
TEST_F(ExportTest, NumbersAreTheShortestTextThatReadsBack) {
    for (const std::string file : {"sweep.hk", "stream.hk"}) {
        const CliRun run = cli({"export", path(file)});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto rows = tableCells(run.out, ',');
        // Guards against a near-empty export passing the loop without checking anything.
        ASSERT_GT(rows.size(), 100u);
        // Starts at row 1 to skip the header names.
        for (std::size_t r = 1; r < rows.size(); ++r)
            for (const std::string& cell : rows[r]) {
                const double value = std::strtod(cell.c_str(), nullptr);
                const std::size_t digits = significantDigits(cell);
                // A cell with a single significant digit has no shorter form, so it is skipped.
                if (digits > 1) {
                    const std::string shorter = printfDigits(value, static_cast<int>(digits) - 1);
                    // If the shorter text read back as the same double, the export used more
                    // digits than it needed.
                    ASSERT_NE(std::strtod(shorter.c_str(), nullptr), value)
                        << file << " row " << r << ": " << cell << " could be " << shorter;
                }
            }
    }
}

// A channel that holds 4.992 V throughout (gain 0) prints it as "4.992".
TEST_F(ExportTest, AValueOfFewDigitsPrintsInThem) {
    Sweep constant = sweep;
    // `position` indexes the header's per-channel arrays. The third recorded channel is channel 7.
    const std::size_t position = 2; // channel 7: no sensor, not inverted
    constant.header.Gain1[position] = constant.header.Gain2[position] = 0;
    constant.header.Offset1[position] = constant.header.Offset2[position] = 4.992;
    ASSERT_TRUE(saveSweep(path("constant.hk"), constant));
    for (const auto& [format, separator] : {std::pair{"csv", ','}, std::pair{"text", '\t'}}) {
        const CliRun run = cli({"export", path("constant.hk"), "--format", format});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto rows = tableCells(run.out, separator);
        ASSERT_EQ(rows.size(), kSweepLength + 1);
        // The last column must be channel 7, the channel made constant above.
        ASSERT_EQ(rows[0].back(), "7");
        for (std::size_t r = 1; r < rows.size(); ++r)
            ASSERT_EQ(rows[r].back(), "4.992") << format << " row " << r;
    }
}

// --digits N: each number is the exact one rounded to N significant digits, as printf's %.Ng
// writes it; 17 digits read back exactly.
TEST_F(ExportTest, DigitsRoundEveryNumberToThatManySignificantDigits) {
    // Default-precision cells read back exactly, as the tests above check. Parsing them therefore
    // recovers the exact doubles that --digits must round.
    const auto exact = tableCells(cli({"export", path("stream.hk")}).out, ',');
    ASSERT_EQ(exact.size(), kStreamSamples + 1);
    // 1 and 17 are the two ends of the accepted range; 4 and 9 sit between them.
    for (const int digits : {1, 4, 9, 17}) {
        for (const auto& [format, separator] : {std::pair{"csv", ','}, std::pair{"text", '\t'}}) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(digits));
            const CliRun run = cli({"export", path("stream.hk"), "--format", format, "--digits",
                                    std::to_string(digits)});
            ASSERT_EQ(run.status, 0) << run.err;
            const auto rows = tableCells(run.out, separator);
            ASSERT_EQ(rows.size(), exact.size());
            // --digits leaves the header row unchanged.
            EXPECT_EQ(rows[0], exact[0]);
            for (std::size_t r = 1; r < rows.size(); ++r) {
                ASSERT_EQ(rows[r].size(), exact[r].size());
                for (std::size_t c = 0; c < rows[r].size(); ++c) {
                    const double value = std::strtod(exact[r][c].c_str(), nullptr);
                    // Each cell must match snprintf's %.Ng of the exact value, character for
                    // character.
                    ASSERT_EQ(rows[r][c], printfDigits(value, digits)) << "row " << r;
                    if (digits == 17) {
                        // At 17 significant digits any double reads back as itself.
                        ASSERT_EQ(std::strtod(rows[r][c].c_str(), nullptr), value);
                    }
                }
            }
        }
    }
}

TEST_F(ExportTest, DigitsOutsideOneToSeventeenAreRefused) {
    // "0" and "18" fall outside 1 to 17, while "-3", "1.5", "x" and "" are not accepted either.
    // Every one of them gets the same message and prints nothing.
    for (const std::string digits : {"0", "18", "-3", "1.5", "x", ""}) {
        const CliRun run = cli({"export", path("sweep.hk"), "--digits", digits});
        EXPECT_EQ(run.status, 1) << digits;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "--digits takes 1 to 17\n") << digits;
    }
    for (const std::string format : {"f64", "wav"}) {
        // --digits is refused for the binary and WAV formats even when -o is given, and no output
        // file may be created.
        const CliRun run = cli({"export", path("stream.hk"), "--format", format, "-o",
                                path("out." + format), "--digits", "6"});
        EXPECT_EQ(run.status, 1) << format;
        EXPECT_EQ(run.err, "--digits applies to --format csv and text\n");
        EXPECT_FALSE(std::filesystem::exists(path("out." + format)));
    }
}

// Streams of several decoding blocks, plain and with input L as analogue samples: the raw
// doubles equal one decode of the whole stream, row by row in column order.
TEST_F(ExportTest, DoublesOfLongStreamsEqualOneDecodeOfTheWhole) {
    // 300000 samples make the decoder work through several blocks, so values must stay in step
    // across block boundaries.
    constexpr std::uint32_t kSamples = 300000;
    const StreamAcqSettings headers[] = {streamHeader({2, 7, 0, 3}, kSamples),
                                         streamHeader(kStreamOrder, kSamples, 3, 1)};
    for (const StreamAcqSettings& h : headers) {
        SCOPED_TRACE(h.LogicWord);
        const Bytes bytes = randomBytes(h.RecordedBytes, 5);
        ASSERT_TRUE(saveStream(path("long.hk"), h, bytes));
        const CliRun run =
            cli({"export", path("long.hk"), "--format", "f64", "-o", path("long.f64")});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");

        const auto expected = streamValues(h, bytes, 0, kSamples);
        std::vector<const std::vector<double>*> columns;
        for (const auto& [channel, values] : expected) // channel order, input L last
            columns.push_back(&values);
        const std::string raw = test::readFile(path("long.f64"));
        // Each row holds one time column plus one column per decoded channel.
        const std::size_t width = columns.size() + 1;
        // The file holds 8 little-endian bytes per double, row after row, so sample j column c
        // starts at byte (j * width + c) * 8.
        ASSERT_EQ(raw.size(), std::size_t{kSamples} * width * 8);
        for (std::size_t j = 0; j < kSamples; ++j)
            for (std::size_t c = 0; c < width; ++c) {
                ByteReader in(
                    {reinterpret_cast<const std::uint8_t*>(raw.data()) + (j * width + c) * 8, 8});
                const double value = in.f64le();
                const double wanted = c == 0 ? timeAt(j, h.PreTrigger) : (*columns[c - 1])[j];
                // Bit patterns are compared rather than values, so that NaN equals NaN and -0.0
                // stays distinct from 0.0.
                ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(wanted))
                    << "sample " << j << " column " << c;
            }
    }
}

// A header may promise more samples than its bytes hold (here 3 channels and an odd count):
// the export holds the samples that can be decoded.
TEST_F(ExportTest, AStreamExportsTheSamplesItsBytesHold) {
    const StreamAcqSettings h = streamHeader(kStreamOrder, 1001);
    const Bytes bytes = randomBytes(h.RecordedBytes, 7);
    ASSERT_TRUE(saveStream(path("odd.hk"), h, bytes));
    const Table table = exported(path("odd.hk"));
    // Only 1000 of the 1001 promised samples are exported.
    ASSERT_EQ(table.rows(), 1000u);
    // Expected values cover 1001 samples, but expectColumn compares only the table's 1000 rows.
    for (const auto& [channel, values] : streamValues(h, bytes, 0, 1001))
        expectColumn(table, channel, values);
    // Asking for the promised end, --to 1001, is refused because it lies past the samples that can
    // be decoded.
    EXPECT_EQ(cli({"export", path("odd.hk"), "--to", "1001"}).status, 1);
}

TEST_F(ExportTest, WavHoldsOneFloatChannelPerChannelAtTheRecordingsRate) {
    const CliRun run = cli({"export", path("stream.hk"), "--format", "wav", "-o", path("out.wav"),
                            "--from", "10", "--to", "510"});
    ASSERT_EQ(run.status, 0) << run.err;
    SF_INFO info{};
    SNDFILE* file = sf_open(path("out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    // libsndfile interleaves channels, so the buffer holds frames times channels values.
    std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    // WAV stores 32-bit float samples, so each sample is checked against the decoded double cast
    // to float below.
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.samplerate, 50000);
    ASSERT_EQ(info.channels, 4); // 1, 4, 6 and L
    ASSERT_EQ(info.frames, 500);
    const auto expected = streamValues(stream, streamBytes, 10, 510);
    // `c` counts columns in the order that `expected` iterates, which must match the file's
    // channel order.
    int c = 0;
    for (const auto& [channel, values] : expected) {
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(frames[i * 4 + c], static_cast<float>(values[i])) << columnName(channel);
        ++c;
    }
}

} // namespace
} // namespace harvik::testing
