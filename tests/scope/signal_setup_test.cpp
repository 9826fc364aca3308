// Setting the oscilloscope up for known signals: which channels come on, their captions and
// ranges, and a sweep that shows a few engine cycles within the mode's limits.

#include "scope/rate_table.h"
#include "scope/signal_setup.h"
#include "scope/sweep_limits.h"

#include <gtest/gtest.h>

#include <vector>

namespace harvik::scope {
namespace {

TEST(SignalSetup, OnlyTheWiredChannelsComeOnCaptionedAndRanged) {
    ChannelSetup channels;
    SweepSettings sweep;
    const std::vector<ChannelSignal> signals = {
        {0, "Датчик коленвала", 2.6}, {7, "Вторичное зажигание", 14}, {kInputLChannel, "Метка", 5}};
    setUpForSignals(signals, 0.15, channels, sweep);
    for (int c = 0; c < kAnalogueChannels; ++c)
        EXPECT_EQ(channels.analogue[c].on, c == 0 || c == 7) << c;
    EXPECT_TRUE(channels.logic.on);
    EXPECT_EQ(channels.analogue[0].caption, "Датчик коленвала");
    EXPECT_EQ(channels.analogue[7].caption, "Вторичное зажигание");
    EXPECT_EQ(channels.logic.caption, "Метка");
    // The smallest range holding the peak with some room: 2.6 V on ±5 V, 14 V on ±20 V.
    EXPECT_DOUBLE_EQ(channels.analogue[0].range, 5);
    EXPECT_DOUBLE_EQ(channels.analogue[7].range, 20);
}

struct SweepCase {
    RecordingKind mode;
    double cycleSeconds;
};

class SignalSweep : public ::testing::TestWithParam<SweepCase> {};

// The sweep covers kCyclesShown cycles at the highest rate that allows it, within the limits.
TEST_P(SignalSweep, ShowsAFewCyclesWithinTheLimits) {
    const SweepCase c = GetParam();
    ChannelSetup channels;
    SweepSettings sweep;
    sweep.mode = c.mode;
    const std::vector<ChannelSignal> signals = {{0, "a", 1}, {1, "b", 1}, {2, "c", 1}};
    setUpForSignals(signals, c.cycleSeconds, channels, sweep);
    const IntRange lengths = lengthLimits(c.mode, 3);
    EXPECT_LE(sweep.rate, rateLimit(c.mode, 3));
    EXPECT_GE(sweep.length(), lengths.min);
    EXPECT_LE(sweep.length(), lengths.max);
    EXPECT_GE(sweep.length() / sweep.rate, kCyclesShown * c.cycleSeconds * 0.999);
    // One rate step up would no longer fit (unless the rate is already the limit).
    const std::size_t i = rateIndex(sweep.rate);
    if (i + 1 < kRates.size() && kRates[i + 1] <= rateLimit(c.mode, 3))
        EXPECT_GT(kRates[i + 1] * kCyclesShown * c.cycleSeconds, double(lengths.max));
}

INSTANTIATE_TEST_SUITE_P(Modes, SignalSweep,
                         ::testing::Values(SweepCase{RecordingKind::Oscilloscope, 0.15},
                                           SweepCase{RecordingKind::Oscilloscope, 0.04},
                                           SweepCase{RecordingKind::Recorder, 0.15},
                                           SweepCase{RecordingKind::Frames, 0.2}));

// Without an analogue signal the analogue channels stay as they were (one must stay on).
TEST(SignalSetup, NoAnalogueSignalLeavesTheAnalogueChannels) {
    ChannelSetup channels;
    SweepSettings sweep;
    const ChannelSetup before = channels;
    const std::vector<ChannelSignal> signals = {{kInputLChannel, "Метка", 5}};
    setUpForSignals(signals, 0.15, channels, sweep);
    EXPECT_EQ(channels.analogue, before.analogue);
    EXPECT_TRUE(channels.logic.on);
}

} // namespace
} // namespace harvik::scope
