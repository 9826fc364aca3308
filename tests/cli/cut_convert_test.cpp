// harvik-cli cut and convert: a cut recording holds exactly the slice of the whole, for every
// kind; sections start and end at even samples; a .dat recording converts to a .hk recording
// that exports the same values.

#include "cli_test.h"
#include "recordings/hk_format.h"
#include "recordings/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace harvik::testing {
namespace {

using CutTest = CliTest;
using ConvertTest = CliTest;

// The value columns of rows [from, to) of a table (t left out: a section has its own time).
std::vector<std::vector<double>> valueRows(const Table& table, std::size_t from, std::size_t to) {
    // Column 0 is t and is left out. from and to are row indices and must not pass the table's row
    // count.
    std::vector<std::vector<double>> out;
    for (std::size_t c = 1; c < table.columns.size(); ++c)
        out.emplace_back(table.columns[c].begin() + static_cast<std::ptrdiff_t>(from),
                         table.columns[c].begin() + static_cast<std::ptrdiff_t>(to));
    return out;
}

TEST_F(CutTest, ACutRecordingHoldsExactlyTheSliceForEveryKind) {
    // A second, longer stream of 2000 samples, cut away from its start and up to its very end.
    const StreamAcqSettings lAnalogue = streamHeader(kStreamOrder, 2000, 4, 3);
    ASSERT_TRUE(
        saveStream(path("l-analogue.hk"), lAnalogue, randomBytes(lAnalogue.RecordedBytes, 6)));
    struct Case {
        std::string file;
        std::vector<std::string> frame;
        std::uint64_t from, to;
        std::string kind;
    };
    // Every range has even ends, so each cut is taken as given: 2 to 4 is a two-sample section,
    // and 0 to kSweepLength is the whole sweep.
    const Case cases[] = {
        {"sweep.hk", {}, 100, 300, "oscilloscope"},
        {"sweep.hk", {}, 0, kSweepLength, "oscilloscope"},
        {"frames.hk", {"--frame", "2"}, 50, 200, "oscilloscope"},
        {"stream.hk", {}, 200, 800, "recorder"},
        {"stream.hk", {}, 2, 4, "recorder"},
        {"l-analogue.hk", {}, 202, 1706, "recorder"},
        {"l-analogue.hk", {}, 1000, 2000, "recorder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.from) + " " + std::to_string(c.to));
        std::vector<std::string> args{
            "cut",  path(c.file),         "--from", std::to_string(c.from),
            "--to", std::to_string(c.to), "-o",     path("cut.hk")};
        // The frame option is appended after -o, so only frames.hk cuts frame 2.
        args.insert(args.end(), c.frame.begin(), c.frame.end());
        const CliRun run = cli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");

        const CliRun info = cli({"info", path("cut.hk"), "--json"});
        EXPECT_NE(info.out.find("\"kind\":\"" + c.kind + "\""), std::string::npos) << info.out;
        // The comma after the count keeps 200 from matching a longer number such as 2000.
        EXPECT_NE(info.out.find("\"samples\":" + std::to_string(c.to - c.from) + ","),
                  std::string::npos)
            << info.out;

        // The whole is exported with the same frame option, so a frame cut is compared with its
        // own frame.
        const Table whole = exported(path(c.file), c.frame);
        const Table cut = exported(path("cut.hk"));
        EXPECT_EQ(cut.names, whole.names);
        EXPECT_EQ(valueRows(cut, 0, cut.rows()), valueRows(whole, c.from, c.to));
        // A section's time starts at its first sample.
        ASSERT_EQ(cut.column("t").size(), c.to - c.from);
        // t[1] equals one sample period, measured from the section's own start.
        EXPECT_EQ(cut.column("t")[1], 1 / kRate);
    }
}

TEST_F(CutTest, ASectionStartsAndEndsAtEvenSamples) {
    const CliRun run =
        cli({"cut", path("stream.hk"), "--from", "301", "--to", "799", "-o", path("cut.hk")});
    ASSERT_EQ(run.status, 0) << run.err;
    // 301 and 799 both move down to the even samples 300 and 798. The note goes to stderr while
    // the status stays 0.
    EXPECT_EQ(run.err, "saved samples 300 to 798: a section starts and ends at even samples\n");
    const Table whole = exported(path("stream.hk"));
    const Table cut = exported(path("cut.hk"));
    EXPECT_EQ(valueRows(cut, 0, cut.rows()), valueRows(whole, 300, 798));
}

TEST_F(CutTest, ASectionTooSmallGivesTheWritersMessageAndNoFile) {
    const CliRun run =
        cli({"cut", path("stream.hk"), "--from", "2", "--to", "3", "-o", path("cut.hk")});
    // The writer refuses a section this small: the status is 1, its own message is on stderr, and
    // no output file is left behind.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, asPrinted(std::string(kSectionTooSmallMessage)));
    EXPECT_FALSE(std::filesystem::exists(path("cut.hk")));
}

TEST_F(CutTest, ASectionIsNeverWrittenOverItsOwnFile) {
    const std::string before = test::readFile(path("stream.hk"));
    const CliRun run =
        cli({"cut", path("stream.hk"), "--from", "0", "--to", "100", "-o", path("stream.hk")});
    // Cutting onto the input path fails and leaves the input unchanged, byte for byte.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err, "");
    EXPECT_EQ(test::readFile(path("stream.hk")), before);
}

// An older-format file: the first record (oscilloscope or recorder) with its sample period,
// range codes and start times, the skip block, then channels A and B in volts.
std::string datFile(bool recorder, double period, const std::vector<double>& a,
                    const std::vector<double>& b, double start) {
    // The first record's body is a zero byte, the sample period as a little-endian double, and
    // zero padding around the range codes of A and B. The oscilloscope layout also ends with the
    // start time written twice.
    ByteWriter body;
    body.u8(0);
    body.f64le(period);
    if (recorder) {
        body.zeros(6);
        body.u16le(3); // range code of A
        body.u16le(9); // of B
        body.zeros(30);
    } else {
        body.zeros(4);
        body.u16le(3);
        body.u16le(9);
        body.zeros(16);
        body.f64le(start);
        body.f64le(start);
    }
    ByteWriter file;
    // A record is a tag byte, a length that counts its own five header bytes plus the payload, and
    // then the payload.
    const auto record = [&](std::uint8_t tag, const std::vector<std::uint8_t>& bytes) {
        file.u8(tag);
        file.u32le(static_cast<std::uint32_t>(bytes.size() + 5));
        file.bytes(bytes);
    };
    record(recorder ? 160 : 128, body.data());
    // Five zero bytes and a zero count make an empty skip block.
    file.zeros(5);
    file.u32le(0); // nothing to skip
    const std::uint8_t tags[2] = {static_cast<std::uint8_t>(recorder ? 161 : 129),
                                  static_cast<std::uint8_t>(recorder ? 162 : 130)};
    const std::vector<double>* channels[2] = {&a, &b};
    for (int c = 0; c < 2; ++c) {
        // An empty channel gets no record at all, so a file can hold only channel B.
        if (channels[c]->empty())
            continue;
        ByteWriter values;
        values.u32le(static_cast<std::uint32_t>(channels[c]->size()));
        for (double v : *channels[c])
            values.f64le(v);
        record(tags[c], values.data());
    }
    file.u8(0);
    const auto& bytes = file.data();
    // The bytes are returned as a std::string so they can be streamed into a binary file.
    return {bytes.begin(), bytes.end()};
}

std::vector<double> ramp(std::size_t n, double start, double step) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = start + step * static_cast<double>(i);
    return v;
}

TEST_F(ConvertTest, AnOlderOscilloscopeRecordingKeepsItsValuesInVolts) {
    const std::vector<double> a = ramp(500, -5, 0.0173);
    const std::vector<double> b = ramp(500, 12, -0.0411);
    // 500 samples at 1e-4 s give a rate of 10000. A start of -0.002 s is 20 samples before the
    // trigger, hence pre_trigger 20 and t = (i - 20) * 1e-4.
    std::ofstream(path("old.dat"), std::ios::binary) << datFile(false, 1e-4, a, b, -0.002);
    const CliRun run = cli({"convert", path("old.dat"), "-o", path("new.hk")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");

    const CliRun info = cli({"info", path("new.hk"), "--json"});
    for (const char* field : {"\"format\":\"hk\"", "\"kind\":\"oscilloscope\"", "\"rate\":10000,",
                              "\"samples\":500,", "\"channels\":[1,2]", "\"pre_trigger\":20"})
        EXPECT_NE(info.out.find(field), std::string::npos) << field << "\n" << info.out;

    const Table table = exported(path("new.hk"));
    EXPECT_EQ(table.names, (std::vector<std::string>{"t", "1", "2"}));
    ASSERT_EQ(table.rows(), 500u);
    for (std::size_t i = 0; i < 500; ++i) {
        // Stored as millivolt codes.
        EXPECT_NEAR(table.column("1")[i], a[i], 0.0005 + 1e-9);
        EXPECT_NEAR(table.column("2")[i], b[i], 0.0005 + 1e-9);
        EXPECT_NEAR(table.column("t")[i], (static_cast<double>(i) - 20) * 1e-4, 1e-15);
    }
    // The .dat file itself exports the very same table.
    EXPECT_EQ(cli({"export", path("old.dat")}).out, cli({"export", path("new.hk")}).out);
}

TEST_F(ConvertTest, AnOlderRecorderRecordingBecomesAStream) {
    // Only channel B, sampled every 2e-5 s, so the converted stream lists just channel 2.
    std::ofstream(path("old.dat"), std::ios::binary)
        << datFile(true, 2e-5, {}, ramp(1000, 3, 0.0097), 0);
    const CliRun run = cli({"convert", path("old.dat"), "-o", path("new.hk")});
    ASSERT_EQ(run.status, 0) << run.err;
    const CliRun info = cli({"info", path("new.hk"), "--json"});
    for (const char* field :
         {"\"kind\":\"recorder\"", "\"samples\":1000,", "\"channels\":[2]", "\"logic\":true"})
        EXPECT_NE(info.out.find(field), std::string::npos) << field << "\n" << info.out;
    const CliRun fromDat = cli({"export", path("old.dat")});
    const CliRun fromHk = cli({"export", path("new.hk")});
    ASSERT_EQ(fromHk.status, 0) << fromHk.err;
    EXPECT_EQ(parseTable(fromHk.out, ',').rows(), 1000u);
    // The .dat file and its conversion must export identical text.
    EXPECT_EQ(fromDat.out, fromHk.out);
}

} // namespace
} // namespace harvik::testing
