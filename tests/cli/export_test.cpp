// harvik-cli export: the columns, times and values of every kind, half-open ranges, the four
// formats, and streams long enough to be decoded in several blocks.

#include "cli_test.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <bit>
#include <cstring>

namespace harvik::testing {
namespace {

using ExportTest = CliTest;

void expectColumn(const Table& table, std::uint8_t channel, const std::vector<double>& expected,
                  std::size_t from = 0) {
    const std::vector<double>& column = table.column(columnName(channel));
    ASSERT_GE(expected.size(), from + column.size());
    ASSERT_EQ(column.size(), table.rows());
    for (std::size_t i = 0; i < column.size(); ++i)
        ASSERT_EQ(column[i], expected[from + i])
            << "channel " << columnName(channel) << " row " << i;
}

void expectSweep(const Table& table, const Sweep& sweep, std::size_t from = 0) {
    const auto expected = sweepValues(sweep);
    for (const auto& [channel, values] : expected)
        expectColumn(table, channel, values, from);
    const std::vector<double>& t = table.column("t");
    for (std::size_t i = 0; i < t.size(); ++i)
        ASSERT_EQ(t[i], (static_cast<double>(from + i) - sweep.header.PreTrigger) / kRate) << i;
}

TEST_F(ExportTest, SweepColumnsAreTimeThenTheChannelsInSensorUnits) {
    const Table table = exported(path("sweep.hk"));
    EXPECT_EQ(table.names, (std::vector<std::string>{"t", "1", "4", "7"}));
    ASSERT_EQ(table.rows(), kSweepLength);
    expectSweep(table, sweep);
    EXPECT_EQ(table.column("t").front(), -0.003); // 150 samples before the trigger at 50 kHz
}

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
    EXPECT_EQ(table.names, (std::vector<std::string>{"t", "1", "4", "6", "L"}));
    ASSERT_EQ(table.rows(), kStreamSamples);
    for (const auto& [channel, values] : streamValues(stream, streamBytes, 0, kStreamSamples))
        expectColumn(table, channel, values);
    const std::vector<double>& t = table.column("t");
    for (std::size_t j = 0; j < t.size(); ++j)
        ASSERT_EQ(t[j], -stream.PreTrigger / kRate + static_cast<double>(j) / kRate);
}

TEST_F(ExportTest, RangesAreHalfOpen) {
    Table table = exported(path("stream.hk"), {"--from", "101", "--to", "350"});
    ASSERT_EQ(table.rows(), 249u);
    for (const auto& [channel, values] : streamValues(stream, streamBytes, 0, kStreamSamples))
        expectColumn(table, channel, values, 101);
    EXPECT_EQ(table.column("t").front(), -stream.PreTrigger / kRate + 101 / kRate);

    table = exported(path("sweep.hk"), {"--from", "3", "--to", "4"});
    ASSERT_EQ(table.rows(), 1u);
    expectSweep(table, sweep, 3);
    table = exported(path("sweep.hk"), {"--from", "590"});
    ASSERT_EQ(table.rows(), 10u);
    expectSweep(table, sweep, 590);
}

TEST_F(ExportTest, TextIsTheSameTableSeparatedByTabs) {
    const CliRun run = cli({"export", path("stream.hk"), "--format", "text"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Table text = parseTable(run.out, '\t');
    const Table csv = exported(path("stream.hk"));
    EXPECT_EQ(text.names, csv.names);
    EXPECT_EQ(text.columns, csv.columns);
    EXPECT_EQ(run.out.find(','), std::string::npos);
}

TEST_F(ExportTest, AnOutputFileHoldsWhatStandardOutputWouldShow) {
    const CliRun shown = cli({"export", path("sweep.hk")});
    const CliRun saved = cli({"export", path("sweep.hk"), "-o", path("out.csv")});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    EXPECT_EQ(fileText(path("out.csv")), shown.out);
    EXPECT_FALSE(std::filesystem::exists(path("out.csv.tmp")));
}

// Streams of several decoding blocks, plain and with input L as analogue samples: the raw
// doubles equal one decode of the whole stream, row by row in column order.
TEST_F(ExportTest, DoublesOfLongStreamsEqualOneDecodeOfTheWhole) {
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
        const std::string raw = fileText(path("long.f64"));
        const std::size_t width = columns.size() + 1;
        ASSERT_EQ(raw.size(), std::size_t{kSamples} * width * 8);
        for (std::size_t j = 0; j < kSamples; ++j)
            for (std::size_t c = 0; c < width; ++c) {
                ByteReader in(
                    {reinterpret_cast<const std::uint8_t*>(raw.data()) + (j * width + c) * 8, 8});
                const double value = in.f64le();
                const double wanted = c == 0
                                          ? -h.PreTrigger / kRate + static_cast<double>(j) / kRate
                                          : (*columns[c - 1])[j];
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
    ASSERT_EQ(table.rows(), 1000u);
    for (const auto& [channel, values] : streamValues(h, bytes, 0, 1001))
        expectColumn(table, channel, values);
    EXPECT_EQ(cli({"export", path("odd.hk"), "--to", "1001"}).status, 1);
}

TEST_F(ExportTest, WavHoldsOneFloatChannelPerChannelAtTheRecordingsRate) {
    const CliRun run = cli({"export", path("stream.hk"), "--format", "wav", "-o", path("out.wav"),
                            "--from", "10", "--to", "510"});
    ASSERT_EQ(run.status, 0) << run.err;
    SF_INFO info{};
    SNDFILE* file = sf_open(path("out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.samplerate, 50000);
    ASSERT_EQ(info.channels, 4); // 1, 4, 6 and L
    ASSERT_EQ(info.frames, 500);
    const auto expected = streamValues(stream, streamBytes, 10, 510);
    int c = 0;
    for (const auto& [channel, values] : expected) {
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(frames[i * 4 + c], static_cast<float>(values[i])) << columnName(channel);
        ++c;
    }
}

} // namespace
} // namespace harvik::testing
