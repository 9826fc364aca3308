// harvik-cli measure: the signal box's parameters of a recording's channels over a range.

#include "cli_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace harvik::testing {
namespace {

using MeasureTest = CliTest;

// The JSON object of `channel` in the output (empty when missing).
std::string channelRow(const std::string& json, const std::string& channel) {
    // Tests the measure command, which reports each channel's maximum, minimum, mean, ac,
    // frequency, duty and pulse as JSON or text. channelRow cuts out one channel's JSON object so
    // that jsonNumber reads keys from that channel alone. Expected levels come from sweepValues
    // and streamValues. ac is checked against the standard deviation that divides by n, taken over
    // the same slice. An empty range prints null or "-" for every value, while unknown channels
    // and bad ranges are refused with exact messages. The comma after the channel keeps "1" from
    // matching "10", and the slice stops at the first '}', which works because the rows hold no
    // nested objects.
    const auto at = json.find("{\"channel\":" + channel + ",");
    return at == std::string::npos ? std::string() : json.substr(at, json.find('}', at) - at + 1);
}

TEST_F(MeasureTest, ASquareWavesLevelsAndTiming) {
    // 100 Hz at 50 kHz: 250 samples low, 250 high, eight periods.
    const Sweep square = squareWave(250, 4000);
    ASSERT_TRUE(saveSweep(path("square.hk"), square));
    const auto values = sweepValues(square);
    const double low = values.at(1)[0];
    // The wave starts low and its first high sample is 250.
    const double high = values.at(1)[250];

    const CliRun run = cli({"measure", path("square.hk"), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("{\"channels\":[{\"channel\":2,\"maximum\":")) << run.out;
    const std::string row = channelRow(run.out, "2");
    EXPECT_EQ(jsonNumber(row, "maximum"), high);
    EXPECT_EQ(jsonNumber(row, "minimum"), low);
    // Half the samples sit at each level, so the mean lies midway and the deviation is half the
    // swing. For example, levels 0 and 2 give a mean of 1 and an ac of 1.
    EXPECT_NEAR(jsonNumber(row, "mean"), (high + low) / 2, 1e-12);
    EXPECT_NEAR(jsonNumber(row, "ac"), (high - low) / 2, 1e-12);
    EXPECT_NEAR(jsonNumber(row, "frequency"), 100, 1e-9);
    EXPECT_NEAR(jsonNumber(row, "duty"), 50, 1e-9);
    // A high stretch lasts 250 samples, and 250 / 50000 = 0.005 s. High for half of each period
    // gives a duty of 50.
    EXPECT_NEAR(jsonNumber(row, "pulse"), 0.005, 1e-12);

    const CliRun text = cli({"measure", path("square.hk")});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(text.out.starts_with("2: maximum=")) << text.out;
    EXPECT_TRUE(text.out.ends_with(" frequency=100 duty=50 pulse=0.005\n")) << text.out;

    // Inside one low stretch the signal is constant: no AC, no timing.
    const CliRun flat =
        cli({"measure", path("square.hk"), "--from", "10", "--to", "240", "--json"});
    ASSERT_EQ(flat.status, 0) << flat.err;
    EXPECT_NE(flat.out.find("\"ac\":0,\"frequency\":null,\"duty\":null,\"pulse\":null"),
              std::string::npos)
        << flat.out;
}

TEST_F(MeasureTest, LevelsOverARangeOfEachKind) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // Keyed by channel index: index 6 is channel 7, and kInputLChannel is input L, which the
        // JSON names as the quoted string "L".
        std::map<std::uint8_t, std::vector<double>> values; // of the whole range measured
    };
    const auto part = [](std::vector<double> v, std::size_t from, std::size_t to) {
        return std::vector<double>(v.begin() + from, v.begin() + to);
    };
    const auto sweepOnes = sweepValues(sweep);
    const auto frameOnes = sweepValues(frames[1]);
    const auto streamOnes = streamValues(stream, streamBytes, 0, kStreamSamples);
    const Case cases[] = {
        {"a range of a sweep, channels in the order listed",
         {path("sweep.hk"), "--channels", "7,4", "--from", "100", "--to", "420"},
         {{6, part(sweepOnes.at(6), 100, 420)}, {3, part(sweepOnes.at(3), 100, 420)}}},
        {"the second frame",
         {path("frames.hk"), "--frame", "2", "--channels", "1"},
         {{0, frameOnes.at(0)}}},
        {"a stream with input L",
         {path("stream.hk"), "--channels", "6,L"},
         {{5, streamOnes.at(5)}, {kInputLChannel, streamOnes.at(kInputLChannel)}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"measure"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("--json");
        const CliRun run = cli(args);
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
        for (const auto& [channel, v] : c.values) {
            const std::string name =
                channel == kInputLChannel ? "\"L\"" : std::to_string(channel + 1);
            const std::string row = channelRow(run.out, name);
            ASSERT_FALSE(row.empty()) << c.what << " " << name << ": " << run.out;
            const double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
            double squares = 0;
            for (double y : v)
                squares += (y - mean) * (y - mean);
            EXPECT_EQ(jsonNumber(row, "maximum"), *std::max_element(v.begin(), v.end())) << c.what;
            EXPECT_EQ(jsonNumber(row, "minimum"), *std::min_element(v.begin(), v.end())) << c.what;
            // The tolerance grows with the mean's size, so large means are not held to an absolute
            // 1e-9.
            EXPECT_NEAR(jsonNumber(row, "mean"), mean, 1e-9 * (1 + std::fabs(mean))) << c.what;
            // ac divides by n, not n - 1.
            EXPECT_NEAR(jsonNumber(row, "ac"), std::sqrt(squares / double(v.size())), 1e-9)
                << c.what;
        }
        // One brace for the outer object plus one per row, so no unlisted channel may appear.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '{'), 1 + c.values.size()) << c.what;
    }
    // Listed order, not channel order.
    const CliRun order = cli({"measure", path("sweep.hk"), "--channels", "7,4", "--json"});
    // The channels are reported in the order listed, not in channel order.
    EXPECT_LT(order.out.find("\"channel\":7"), order.out.find("\"channel\":4")) << order.out;
}

TEST_F(MeasureTest, AnEmptyRangeGivesNoValuesAndBadArgumentsAreRefused) {
    const CliRun empty =
        cli({"measure", path("sweep.hk"), "--channels", "1", "--from", "5", "--to", "5", "--json"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "{\"channels\":[{\"channel\":1,\"maximum\":null,\"minimum\":null,"
                         "\"mean\":null,\"ac\":null,\"frequency\":null,\"duty\":null,"
                         "\"pulse\":null}]}\n");
    const CliRun text =
        cli({"measure", path("sweep.hk"), "--channels", "1", "--from", "5", "--to", "5"});
    EXPECT_EQ(text.out, "1: maximum=- minimum=- mean=- ac=- frequency=- duty=- pulse=-\n");

    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--channels", "2"}, "channel 2 is not in the recording\n"},
        {{"--from", "10", "--to", "5"},
         "--from 10 --to 5: the range must hold samples between 0 and 600 (--to is the sample "
         "after the last)\n"},
        {{"--to", "601"},
         "--from 0 --to 601: the range must hold samples between 0 and 600 (--to is the sample "
         "after the last)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"measure", path("sweep.hk")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = cli(args);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err, c.message);
    }
}

} // namespace
} // namespace harvik::testing
