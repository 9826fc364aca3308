// harvik-cli info on every kind of recording, and the refusals every recording command shares:
// files the reader refuses and arguments that make no sense.

#include "cli_test.h"
#include "recordings/hk_recording.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>

namespace harvik::testing {
namespace {

using InfoTest = CliTest;

// The numeric "id" values of the chunk list, in order.
std::vector<int> chunkIds(const std::string& json) {
    // Tests the info command's JSON and text output on the fixture's three recordings, and the
    // refusals that info, export, cut and convert share. chunkIds lists the chunk ids in the order
    // they are printed, so the tests can compare the whole chunk list. The refused-file test
    // builds damaged copies of stream.hk and requires every command to print exactly the error
    // that readRecording gives. The argument test requires status 1, a non-empty message, no
    // standard output and no output file. If "chunks" is absent, find returns npos and substr
    // throws std::out_of_range, so the test errors out rather than comparing.
    const std::string chunks = json.substr(json.find("\"chunks\":"));
    // Only digit values match, so string ids such as the sensor's "id" are never counted.
    const std::regex id("\"id\":([0-9]+)");
    std::vector<int> ids;
    for (auto it = std::sregex_iterator(chunks.begin(), chunks.end(), id);
         it != std::sregex_iterator(); ++it)
        ids.push_back(std::stoi((*it)[1]));
    return ids;
}

TEST_F(InfoTest, JsonDescribesEveryKind) {
    const std::string sensor =
        "\"sensors\":[{\"channel\":4,\"id\":\"0123456789ABCDEF0123456789ABCDEF\","
        "\"name\":\"Pressure\",\"unit\":\"КPa\",\"linear\":true}]";
    struct Case {
        std::string file;
        std::vector<std::string> fields;
        std::vector<int> chunks;
    };
    const Case cases[] = {
        {"sweep.hk",
         {"\"format\":\"hk\"", "\"kind\":\"oscilloscope\"", "\"rate\":50000", "\"samples\":600",
          "\"channels\":[1,4,7]", "\"logic\":false", "\"frames\":0", "\"frame\":null",
          "\"duration\":0.012",
          "\"trigger\":{\"kind\":\"level\",\"channel\":4,\"edge\":\"rising\",\"pre_trigger\":150}",
          sensor},
         {1, 80, 81, 129, 130, 131, 96, 112}},
        {"frames.hk",
         {"\"kind\":\"frames\"", "\"samples\":400", "\"channels\":[1,4,7]", "\"logic\":false",
          "\"frames\":2", "\"frame\":1", "\"duration\":0.0080000000000000002", "\"pre_trigger\":10",
          sensor},
         {2, 80, 81, 129, 130, 131, 97, 113}},
        {"stream.hk",
         {"\"kind\":\"recorder\"", "\"rate\":50000", "\"samples\":1000", "\"channels\":[1,4,6]",
          "\"logic\":true", "\"frames\":0", "\"duration\":0.02",
          "\"trigger\":{\"kind\":\"level\",\"channel\":6,\"edge\":\"rising\",\"pre_trigger\":40}",
          sensor},
         {3, 80, 81, 129, 130, 131, 98, 114}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CliRun run = cli({"info", path(c.file), "--json"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The JSON must end with a newline.
        EXPECT_EQ(run.out.back(), '\n');
        // The "file" field comes first and repeats the path exactly as it was given.
        EXPECT_TRUE(run.out.starts_with("{\"file\":\"" + path(c.file) + "\",")) << run.out;
        for (const std::string& field : c.fields)
            EXPECT_NE(run.out.find(field), std::string::npos) << field << "\n" << run.out;
        // Exact vector equality, so a missing, extra or reordered chunk all fail.
        EXPECT_EQ(chunkIds(run.out), c.chunks);
    }
}

TEST_F(InfoTest, TextNamesChannelsAsTheUserNumbersThem) {
    const CliRun run = cli({"info", path("stream.hk")});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line :
         {"kind: recorder\n", "channels: 1 4 6 L\n", "samples: 1000 per channel\n",
          "trigger: level on 6, rising edge, 40 samples before the trigger point\n",
          "sensor of 4: Pressure [КPa]\n", "chunks: 3 80 81 129 130 131 98 114\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
}

// Every recording command gives the reader's message for a file it refuses, and nothing else.
TEST_F(InfoTest, RefusedFilesGiveTheReadersMessage) {
    const std::string whole = test::readFile(path("stream.hk"));
    std::string firstChunk4 = whole;
    firstChunk4[8] = 4;
    struct Bad {
        std::string name;
        std::optional<std::string> bytes; // none: the file does not exist
    };
    const Bad files[] = {
        {"missing.hk", std::nullopt},
        {"empty.hk", ""},
        {"garbage.hk", "not a recording at all"},
        {"first-chunk-4.hk", firstChunk4},
        {"cut-in-channels.hk", whole.substr(0, 700)},
        {"short-stream.hk", whole.substr(0, whole.size() - 100)},
    };
    const std::string out = path("out.hk");
    for (const Bad& bad : files) {
        SCOPED_TRACE(bad.name);
        // missing.hk has no bytes, so no file is written and the path stays absent.
        if (bad.bytes)
            std::ofstream(path(bad.name), std::ios::binary) << *bad.bytes;
        // Confirms the library reader refuses the file, then uses its error as the exact expected
        // standard error of every command.
        const auto refused = readRecording(path(bad.name));
        ASSERT_FALSE(refused);
        const std::vector<std::string> commands[] = {
            {"info", path(bad.name), "--json"},
            {"export", path(bad.name)},
            {"cut", path(bad.name), "--from", "0", "--to", "2", "-o", out},
            {"convert", path(bad.name), "-o", out},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args.front());
            const CliRun run = cli(args);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, asPrinted(refused.error()));
            EXPECT_EQ(run.out, "");
            // All four commands share the output path `out`. If any of them created it, this check
            // and every later one would fail.
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

TEST_F(InfoTest, ArgumentsThatMakeNoSenseAreRefusedWithAMessage) {
    const std::string out = path("out.any");
    const std::vector<std::string> cases[] = {
        {"info"},
        {"info", path("sweep.hk"), path("stream.hk")},
        {"info", path("sweep.hk"), "--bogus", "1"},
        {"export", path("sweep.hk"), "--format", "xml"},
        {"export", path("sweep.hk"), "--format", "f64"},
        {"export", path("sweep.hk"), "--format", "wav"},
        {"export", path("sweep.hk"), "--from", "5", "--to", "5", "-o", out},
        {"export", path("sweep.hk"), "--from", "7", "--to", "5", "-o", out},
        {"export", path("sweep.hk"), "--to", "601", "-o", out},
        {"export", path("sweep.hk"), "--from", "-1", "-o", out},
        {"export", path("sweep.hk"), "--from", "1x", "-o", out},
        {"export", path("sweep.hk"), "--frame", "1", "-o", out},
        {"export", path("frames.hk"), "--frame", "3", "-o", out},
        {"export", path("frames.hk"), "--frame", "0", "-o", out},
        {"export", path("sweep.hk"), "-o"},
        {"cut", path("sweep.hk"), "--from", "0", "-o", out},
        {"cut", path("sweep.hk"), "--from", "0", "--to", "10"},
        {"cut", path("sweep.hk"), "--from", "0", "--to", "601", "-o", out},
        {"convert", path("sweep.hk")},
        {"convert", "-o", out},
    };
    for (const auto& args : cases) {
        std::string line;
        // Joins the arguments for the trace, so a failure shows which command line was run.
        for (const auto& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err, "");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

} // namespace
} // namespace harvik::testing
