/*
 * Checks the sweep display helpers: how a double-rate sweep of one channel becomes values and
 * times, how per-channel time shifts in milliseconds become seconds, and which trigger inputs
 * restart a triggered run for a given trigger and capability set.
 */
#include "scope/sweep_display.h"
#include "scope/sweep_settings.h"

#include <gtest/gtest.h>

namespace harvik::scope {
namespace {

// One channel taken by both converters in turn: path 2 reads 10 V higher.
OscAcqSettings doubleRateHeader() {
    OscAcqSettings h;
    h.ActiveCount = 1;
    h.GroupSize = 1;
    h.Enabled[0] = 1;
    h.DoubleRate = 1;
    // Length 6 and TotalBytes 12 match the twelve sample bytes below, and PreTrigger 2 at Rate
    // 1000 gives the first time of -0.002 s checked in the test.
    h.Length = 6;
    h.PreTrigger = 2;
    h.Rate = 1000;
    h.Gain1[0] = h.Gain2[0] = 1;
    h.Offset2[0] = 10;
    h.TotalBytes = 12;
    return h;
}

TEST(SweepDisplay, DoubleRateSweepsAverageNeighboursAndReplaceTheFirstTwo) {
    const std::vector<std::uint8_t> samples = {0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5};
    // Converted: 0, 11, 2, 13, 4, 15.
    ChannelSeries s = sweepChannelSeries(doubleRateHeader(), samples, 0, std::nullopt);
    // From index 2 on, each value is the mean of itself and its predecessor, e.g. (11 + 2) / 2 =
    // 6.5 and (4 + 15) / 2 = 9.5; indices 0 and 1 repeat indices 2 and 3.
    EXPECT_EQ(s.values, (std::vector<double>{6.5, 7.5, 6.5, 7.5, 8.5, 9.5}));
    EXPECT_DOUBLE_EQ(s.firstTime, -0.002);
    EXPECT_DOUBLE_EQ(s.period, 0.001);

    // The conversion {2, 1} maps each averaged value v to 2·v + 1, so 6.5 becomes 14.
    s = sweepChannelSeries(doubleRateHeader(), samples, 0, LinearConversion{2, 1});
    EXPECT_EQ(s.values, (std::vector<double>{14, 16, 14, 16, 18, 20}));

    OscAcqSettings single = doubleRateHeader();
    single.DoubleRate = 0;
    // Without double rate there is no path-2 offset and no averaging, so the bytes read back as 0
    // to 5.
    s = sweepChannelSeries(single, samples, 0, std::nullopt);
    EXPECT_EQ(s.values, (std::vector<double>{0, 1, 2, 3, 4, 5}));
    // A one-channel header has no channel 3, so its series is empty.
    EXPECT_TRUE(sweepChannelSeries(single, samples, 3, std::nullopt).values.empty());
}

TEST(SweepDisplay, TimeShiftsBecomeRelativeOnlyWhenAllCountWithOneSign) {
    struct Case {
        std::vector<double> ms;
        std::vector<std::optional<double>> seconds;
    };
    // A shift counts only when it is at least one period (1 ms here). When every shift counts and
    // all share a sign, each is given relative to the one nearest zero, which gets none: {5, 3}
    // gives 2 ms. Otherwise the counting shifts stay absolute and the rest get none.
    const Case cases[] = {
        {{5, 3}, {0.002, std::nullopt}},
        {{5, 0}, {0.005, std::nullopt}},
        {{-5, -2}, {-0.003, std::nullopt}},
        {{0.5, 5}, {std::nullopt, 0.005}}, // below one period: does not count
        {{5, -3}, {0.005, -0.003}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const auto got = sweepTimeShifts(c.ms, 0.001);
        ASSERT_EQ(got.size(), c.seconds.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].has_value(), c.seconds[i].has_value()) << i;
            if (got[i]) {
                EXPECT_NEAR(*got[i], *c.seconds[i], 1e-12);
            }
        }
    }
}

TEST(SweepDisplay, WhichChangesRestartATriggeredRun) {
    TriggerSettings onLogic{true, 8, true, true, 0, 5};
    TriggerSettings onEight{true, 7, true, true, 0, 5};
    // A Trigger change always restarts here. LogicLevel matters only when the trigger's channel is
    // 8, and Channel8Mode only when it is 7 with the capabilities for 30 or 31, not for 20.
    EXPECT_TRUE(restartsTriggeredRun(TriggerInput::Trigger, onEight, device::capabilitiesFor(20)));
    EXPECT_TRUE(
        restartsTriggeredRun(TriggerInput::LogicLevel, onLogic, device::capabilitiesFor(20)));
    EXPECT_FALSE(
        restartsTriggeredRun(TriggerInput::LogicLevel, onEight, device::capabilitiesFor(30)));
    EXPECT_TRUE(
        restartsTriggeredRun(TriggerInput::Channel8Mode, onEight, device::capabilitiesFor(30)));
    EXPECT_FALSE(
        restartsTriggeredRun(TriggerInput::Channel8Mode, onEight, device::capabilitiesFor(20)));
    EXPECT_TRUE(
        restartsTriggeredRun(TriggerInput::Channel8Mode, onEight, device::capabilitiesFor(31)));
    EXPECT_FALSE(
        restartsTriggeredRun(TriggerInput::Channel8Mode, onLogic, device::capabilitiesFor(30)));
}

} // namespace
} // namespace harvik::scope
