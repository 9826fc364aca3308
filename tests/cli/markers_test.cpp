// harvik-cli markers: the marker group's readout and the channel values under two markers.

#include "cli_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace harvik::testing {
namespace {

using MarkersTest = CliTest;

constexpr std::uint32_t kHalfPeriod = 250; // samples: 5 ms at 50 kHz, a 100 Hz square wave

TEST_F(MarkersTest, TwoRisingEdgesOfA100HzSquareWave) {
    const Sweep square = squareWave(kHalfPeriod, 4 * kHalfPeriod);
    ASSERT_TRUE(saveSweep(path("square.hk"), square));
    // Sample 250 is the first high sample. Comparing it with sample 0 makes sure the wave really
    // changes level.
    const double high = sweepValues(square).at(1)[kHalfPeriod];
    ASSERT_NE(high, sweepValues(square).at(1)[0]);

    const CliRun run =
        cli({"markers", path("square.hk"), "--t1", "0.005", "--t2", "0.015", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "t1"), 0.005);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "t2"), 0.015);
    EXPECT_NEAR(jsonNumber(run.out, "dt"), 0.01, 1e-15);
    EXPECT_NEAR(jsonNumber(run.out, "frequency"), 100, 1e-9);
    EXPECT_NE(run.out.find(",\"channels\":[{\"channel\":2,\"m1\":"), std::string::npos) << run.out;
    const std::string row = run.out.substr(run.out.find("\"channel\":2"));
    EXPECT_DOUBLE_EQ(jsonNumber(row, "m1"), high); // on the rising edge's first high sample
    EXPECT_DOUBLE_EQ(jsonNumber(row, "m2"), high);
    EXPECT_DOUBLE_EQ(jsonNumber(row, "m12"), 0);

    const CliRun text = cli({"markers", path("square.hk"), "--t1", "0.005", "--t2", "0.015"});
    ASSERT_EQ(text.status, 0) << text.err;
    // Only the readout lines before the first channel row ("2:") are compared.
    EXPECT_EQ(text.out.substr(0, text.out.find("2:")), "T1=5 мс\nT2=15 мс\nT=10 мс\nF=100 Гц\n");
}

TEST_F(MarkersTest, ValuesUnderTheMarkersAreTheNearestSamples) {
    // sweep.hk: 150 samples before the trigger at 50 kHz, channels 4, 1 and 7.
    const auto values = sweepValues(sweep);
    const std::size_t k1 = 100, k2 = 420;
    const double t1 = (static_cast<double>(k1) - kPreTrigger) / kRate;
    // t2 lies 0.4 of a sample past sample 420, so the nearest sample is still 420. t1 falls
    // exactly on sample 100.
    const double t2 = (static_cast<double>(k2) - kPreTrigger) / kRate + 0.4 / kRate;
    const CliRun run = cli({"markers", path("sweep.hk"), "--t1", std::to_string(t1), "--t2",
                            std::to_string(t2), "--channels", "7,4", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::size_t at = 0;
    // Indices 6 and 3 are channels 7 and 4. The search resumes at `at`, so channel 4 must come
    // after channel 7.
    for (const std::uint8_t ch : {6, 3}) { // in the order listed
        at = run.out.find("\"channel\":" + std::to_string(ch + 1), at);
        ASSERT_NE(at, std::string::npos) << run.out;
        const std::string row = run.out.substr(at);
        const double m1 = values.at(ch)[k1], m2 = values.at(ch)[k2];
        EXPECT_DOUBLE_EQ(jsonNumber(row, "m1"), m1) << int{ch};
        EXPECT_DOUBLE_EQ(jsonNumber(row, "m2"), m2) << int{ch};
        EXPECT_DOUBLE_EQ(jsonNumber(row, "m12"), m2 - m1) << int{ch};
    }
    EXPECT_EQ(run.out.find("\"channel\":1"), std::string::npos); // not listed
    // std::to_string prints six decimals, so dt is rebuilt from the texts actually passed:
    // "-0.001000" and "0.005408" give 0.006408.
    const double dt = std::stod(std::to_string(t2)) - std::stod(std::to_string(t1));
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "dt"), dt);
    EXPECT_DOUBLE_EQ(jsonNumber(run.out, "frequency"), 1 / dt);
}

TEST_F(MarkersTest, Refusals) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--t1", "0"}, "--t2 needs a number\n"},
        {{"--t1", "x", "--t2", "0"}, "--t1 needs a number\n"},
        {{"--t1", "0", "--t2", "0", "--channels", "2"}, "channel 2 is not in the recording\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"markers", path("sweep.hk")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = cli(args);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err, c.message);
    }
    const CliRun far = cli({"markers", path("sweep.hk"), "--t1", "0", "--t2", "20", "--json"});
    ASSERT_EQ(far.status, 0) << far.err;
    EXPECT_NE(far.out.find("\"frequency\":null"), std::string::npos) << far.out;
}

} // namespace
} // namespace harvik::testing
