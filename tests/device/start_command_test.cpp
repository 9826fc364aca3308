// Start commands against byte layouts worked out by hand from the command descriptions.
#include "device/start_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace harvik::device {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAreArray;

// Checks the oscilloscope, probe and stream start-command builders byte for byte against
// hand-built layouts, and checks the settings fields that each builder corrects or fills in. The
// builders take their settings by reference and write back clamped rates, lengths and pre-trigger
// counts, group and frame sizes, channel order and per-position calibration. expectLayout compares
// that calibration with the default calibration. The later tests sweep every timer divisor in each
// mode and check the two reload words and the stored rate. One sweep also checks that feeding the
// corrected settings back in rebuilds the same command.
template <std::size_t N> Bytes bytesOf(const std::array<std::uint8_t, N>& command) {
    return Bytes(command.begin(), command.end());
}

// Builds per-channel enabled flags from a list of channel numbers; each number must be 0 to 7.
std::array<std::uint8_t, 8> channels(std::initializer_list<int> enabled) {
    std::array<std::uint8_t, 8> e{};
    for (int ch : enabled)
        e[ch] = 1;
    return e;
}

// Fixture holding the default calibration that every builder call and every layout check in these
// tests uses.
class StartCommandTest : public ::testing::Test {
protected:
    // Every position's calibration entries come from tables A-D at (range of the channel there,
    // channel).
    template <class Header>
    void expectLayout(const Header& header, std::initializer_list<int> order) {
        std::size_t i = 0;
        for (int ch : order) {
            SCOPED_TRACE(i);
            EXPECT_EQ(header.Order[i], ch);
            // Tables are indexed range * 8 + channel, with the range taken from the channel's own
            // slot rather than the position. For example, channel 3 at range 6 is entry 51.
            const int at = header.Range[ch] * 8 + ch;
            EXPECT_EQ(header.Offset1[i], calibration_.offset1[at]);
            EXPECT_EQ(header.Offset2[i], calibration_.offset2[at]);
            EXPECT_EQ(header.Gain1[i], calibration_.gain1[at]);
            EXPECT_EQ(header.Gain2[i], calibration_.gain2[at]);
            ++i;
        }
        // Positions after the listed channels must be zero in Order and Gain1.
        for (; i < 8; ++i) {
            EXPECT_EQ(header.Order[i], 0);
            EXPECT_EQ(header.Gain1[i], 0.0);
        }
    }

    // Each test gets its own fixture object, so each starts from a fresh default calibration.
    Calibration calibration_ = defaultCalibration();
};

// ---- oscilloscope (code 11) ----

TEST_F(StartCommandTest, OscOneChannelLevelTriggerRising) {
    OscAcqSettings s;
    s.Enabled = channels({0});
    s.Range = {3, 0, 0, 0, 0, 0, 0, 0, 0};
    s.Rate = 10000;
    s.Length = 1000;
    s.PreTrigger = 100;
    s.Edge = 1;
    s.TriggerKind = 1;
    s.TriggerLevel = 0x1234;
    s.TriggerChannel = 0;
    const auto command = buildOscStartCommand(s, calibration_, 0xC000, false);
    // t = 1000 - (100 + 1) = 899 -> Count24(899, 7) = 01 04 83; divisor 2500 and 3750.
    EXPECT_THAT(
        bytesOf(command),
        ElementsAreArray(Bytes{0x07, 0x00, 0x03, 0x1E, 0x0B, 0x00, 0x03, 0x01, 0x04, 0x83, 0x04,
                               0x83, 0x01, 0x64, 0xF6, 0x3C, 0xF1, 0x5F, 0x12, 0x34, 0x00, 0x00,
                               0x00, 0x94, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x00, 0x00}));
    EXPECT_EQ(s.ActiveCount, 1);
    EXPECT_EQ(s.GroupSize, 1);
    EXPECT_FALSE(s.DoubleRate);
    EXPECT_EQ(s.Rate, 10000.0);
    EXPECT_EQ(s.Length, 1000u);
    EXPECT_EQ(s.PreTrigger, 100);
    // TotalBytes is Length * 2 bytes * GroupSize: 1000 * 2 * 1 = 2000. The same formula gives
    // 20000, 2056, 48000 and 524288 in the later cases.
    EXPECT_EQ(s.TotalBytes, 2000u);
    EXPECT_EQ(s.StartOffset, 202u);
    EXPECT_EQ(s.AddressMask, 0xFFFE);
    EXPECT_EQ(s.TriggerChannel, 0);
    expectLayout(s, {0});
}

TEST_F(StartCommandTest, OscNoChannelEnabledRecordsChannelOne) {
    OscAcqSettings s;
    s.Rate = 1000;
    s.Length = 100;
    const auto command = buildOscStartCommand(s, calibration_, 0xC000, false);
    // With nothing enabled, the builder enables channel 0 itself, and byte 23 matches the
    // one-channel value in the mux table test.
    EXPECT_EQ(s.Enabled, channels({0}));
    EXPECT_EQ(s.ActiveCount, 1);
    EXPECT_EQ(command[23], 0x94);
}

TEST_F(StartCommandTest, OscTwoChannelsFreeRunning) {
    OscAcqSettings s;
    s.Enabled = channels({1, 3});
    s.Range = {0, 1, 0, 6, 0, 0, 0, 0, 0};
    s.Rate = 100000;
    s.Length = 5000;
    s.PreTrigger = 300;
    s.TriggerChannel = 3;
    const auto command = buildOscStartCommand(s, calibration_, 0xC000, false);
    // Count24(5000, 6) = 01 14 88; divisor 250 and 375; mux(1, 3) = 0x80 | 0x20 | 0x00.
    EXPECT_THAT(
        bytesOf(command),
        ElementsAreArray(Bytes{0x07, 0x00, 0x03, 0x1E, 0x0B, 0x01, 0x00, 0x01, 0x14, 0x88, 0x14,
                               0x88, 0x00, 0x00, 0xFF, 0x06, 0xFE, 0x8E, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x08, 0x0C, 0x00, 0x00}));
    EXPECT_EQ(s.GroupSize, 2);
    // TriggerKind is left at its default, so the capture runs free and the pre-trigger of 300 is
    // dropped to 0, along with StartOffset.
    EXPECT_EQ(s.PreTrigger, 0);
    EXPECT_EQ(s.TotalBytes, 20000u);
    EXPECT_EQ(s.StartOffset, 0u);
    EXPECT_EQ(s.AddressMask, 0xFFFC);
    EXPECT_EQ(s.TriggerChannel, 3); // no trigger channel without a trigger: left alone
    // Without a trigger, the order is simply the enabled channels in ascending order.
    expectLayout(s, {1, 3});
}

TEST_F(StartCommandTest, OscTwoChannelsRepeatWhenTheLowCountByteIsOne) {
    OscAcqSettings s;
    s.Enabled = channels({0, 1});
    s.Rate = 50000;
    s.Length = 514;
    s.PreTrigger = 256;
    s.Edge = 1;
    s.TriggerKind = 1;
    s.TriggerLevel = 0x0200;
    s.TriggerChannel = 1;
    const auto command = buildOscStartCommand(s, calibration_, 0x0000, false);
    // First pass t = 514 - 257 = 257 gives low byte 1: pre-trigger 255, t = 258 -> 01 02 02.
    EXPECT_THAT(
        bytesOf(command),
        ElementsAreArray(Bytes{0x07, 0x00, 0x03, 0x1E, 0x0B, 0x01, 0x03, 0x01, 0x02, 0x02, 0x02,
                               0x02, 0x01, 0xFF, 0xFE, 0x0C, 0xFD, 0x17, 0x02, 0x00, 0x00, 0x00,
                               0x00, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(s.PreTrigger, 255);
    EXPECT_EQ(s.StartOffset, 1020u);
    EXPECT_EQ(s.TotalBytes, 2056u);
    // With a level trigger on channel 1, that channel moves to position 0 and the rest follow in
    // ascending order.
    expectLayout(s, {1, 0});
}

TEST_F(StartCommandTest, OscThreeChannelsDifferenceTriggerWithPulseDetector) {
    OscAcqSettings s;
    s.Enabled = channels({0, 1, 2});
    s.Rate = 9000;
    s.Length = 2000;
    s.PreTrigger = 500;
    s.Edge = 0;
    s.TriggerKind = 2;
    s.TriggerLevel = 0x0100;
    s.TriggerChannel = 2;
    const auto command = buildOscStartCommand(s, calibration_, 0xC000, true);
    // g = 4, u = 2: t = 4000 - 1001 = 2999 -> 01 0C B7; divisor trunc(25e6 / 18000) = 1388
    // -> 0xFA94, trunc(2082) -> 0xF7E3; mux (2,0) (1,0) (2,0) (1,0) with the 0x40 flag.
    EXPECT_THAT(
        bytesOf(command),
        ElementsAreArray(Bytes{0x07, 0x00, 0x03, 0x1E, 0x0B, 0x02, 0x05, 0x01, 0x0C, 0xB7, 0x0C,
                               0xB7, 0x04, 0xE8, 0xFA, 0x94, 0xF7, 0xE3, 0x01, 0x00, 0x00, 0x00,
                               0x00, 0xD5, 0xF4, 0xD5, 0xF4, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00}));
    // Three enabled channels are recorded in a group of four words.
    EXPECT_EQ(s.GroupSize, 4);
    EXPECT_EQ(s.StartOffset, 4004u);
    // The stored rate is the clock over the truncated divisor, halved for u = 2: about 9005.8
    // against the 9000 asked for.
    EXPECT_DOUBLE_EQ(s.Rate, 25000000.0 / 1388 / 2);
    expectLayout(s, {2, 0, 1});
}

TEST_F(StartCommandTest, OscFiveChannelsLogicTrigger) {
    OscAcqSettings s;
    s.Enabled = channels({0, 1, 2, 3, 4});
    s.Range = {7, 7, 7, 7, 7, 0, 0, 0, 2};
    s.Rate = 100000;
    s.Length = 3000;
    s.PreTrigger = 10;
    s.Edge = 1;
    s.TriggerKind = 3;
    s.TriggerLevel = 0x00A5;
    s.TriggerChannel = 7;
    const auto command = buildOscStartCommand(s, calibration_, 0xC000, false);
    // e = 4; t = 12000 - (16 + 40 + 1) = 11943 -> 01 2F A7; divisor 62 and 93; the pattern
    // replaces the logic word.
    EXPECT_THAT(
        bytesOf(command),
        ElementsAreArray(Bytes{0x07, 0x00, 0x03, 0x1E, 0x0B, 0x02, 0x0B, 0x01, 0x2F, 0xA7, 0x2F,
                               0xA7, 0x01, 0x28, 0xFF, 0xC2, 0xFF, 0xA8, 0x00, 0x00, 0x00, 0x00,
                               0x04, 0x84, 0x81, 0x86, 0x84, 0xA5, 0x00, 0xFF, 0x7F, 0x00, 0x02}));
    // Five enabled channels are recorded in a group of eight words.
    EXPECT_EQ(s.GroupSize, 8);
    EXPECT_EQ(s.StartOffset, 228u);
    EXPECT_EQ(s.TotalBytes, 48000u);
    // The logic trigger leaves TriggerChannel at 7 although channel 7 is not enabled, and the
    // order stays ascending.
    EXPECT_EQ(s.TriggerChannel, 7);
    expectLayout(s, {0, 1, 2, 3, 4});
}

TEST_F(StartCommandTest, OscEightChannelsFallingLevelOverWholeMemory) {
    OscAcqSettings s;
    s.Enabled = channels({0, 1, 2, 3, 4, 5, 6, 7});
    s.Range = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    s.Rate = 200000;
    s.Length = 100000;
    s.PreTrigger = 5000;
    s.Edge = 0;
    s.TriggerKind = 1;
    s.TriggerLevel = 0x8000;
    s.TriggerChannel = 5;
    const auto command = buildOscStartCommand(s, calibration_, 0x1234, false);
    // Clamped: 125 kHz, 32768 samples, pre-trigger 4095. t = 0x4000 - 16381 = 3 gives bytes
    // 10-11 = 01 03; then Count24(131072 - 0x4000, 6) = 07 40 00 with byte 7 + 1.
    EXPECT_THAT(
        bytesOf(command),
        ElementsAreArray(Bytes{0x07, 0x00, 0x03, 0x1E, 0x0B, 0x02, 0x01, 0x08, 0x40, 0x00, 0x01,
                               0x03, 0x40, 0xFC, 0xFF, 0xCE, 0xFF, 0xBA, 0xFF, 0xFF, 0x80, 0x00,
                               0x00, 0xB6, 0xB0, 0xA9, 0x9F, 0x34, 0x12, 0x49, 0x92, 0x24, 0x01}));
    EXPECT_EQ(s.Rate, 125000.0);
    EXPECT_EQ(s.Length, 32768u);
    EXPECT_EQ(s.PreTrigger, 4095);
    // 32768 samples * 2 bytes * 8 words = 524288.
    EXPECT_EQ(s.TotalBytes, 524288u);
    EXPECT_EQ(s.StartOffset, 65524u);
    // Trigger channel 5 goes first, followed by channels 0 to 4 and then 6 and 7.
    expectLayout(s, {5, 0, 1, 2, 3, 4, 6, 7});
}

TEST_F(StartCommandTest, OscDoubleRateUsesBothPathsOnOneChannel) {
    OscAcqSettings s;
    s.Enabled = channels({2});
    s.Rate = 1500000;
    s.Length = 40001;
    s.PreTrigger = 101;
    s.Edge = 1;
    s.TriggerKind = 1;
    s.TriggerLevel = 0x4000;
    s.TriggerChannel = 0; // not enabled: the lowest enabled channel triggers
    const auto command = buildOscStartCommand(s, calibration_, 0xC000, false);
    // v = 20000, p = 50; t = 0x4000 - 51 = 16333 -> bytes 10-11 = 40 CD; Count24(3616, 6)
    // = 01 0F 20 with byte 7 + 1; divisor trunc(25e6 / 750000) = 33 and 49.
    EXPECT_THAT(
        bytesOf(command),
        ElementsAreArray(Bytes{0x07, 0x00, 0x03, 0x1E, 0x0B, 0x01, 0x03, 0x02, 0x0F, 0x20, 0x40,
                               0xCD, 0x01, 0x32, 0xFF, 0xDF, 0xFF, 0xD4, 0x40, 0x00, 0x00, 0x00,
                               0x00, 0x91, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(s.DoubleRate);
    // The odd length 40001 and pre-trigger 101 both come back one lower as even values.
    EXPECT_EQ(s.Length, 40000u);
    EXPECT_EQ(s.PreTrigger, 100);
    EXPECT_EQ(s.TotalBytes, 80000u);
    EXPECT_EQ(s.StartOffset, 200u);
    EXPECT_EQ(s.AddressMask, 0xFFFC);
    EXPECT_EQ(s.TriggerChannel, 2);
    // The stored rate is twice the per-path rate, about 1515152 for the 1500000 asked for.
    EXPECT_DOUBLE_EQ(s.Rate, 2 * (25000000.0 / 33));
}

TEST_F(StartCommandTest, OscDoubleRateCeilingIsTwoMegahertz) {
    OscAcqSettings s;
    s.Rate = 5000000;
    s.Length = 1000;
    (void)buildOscStartCommand(s, calibration_, 0xC000, false);
    // 5 MHz asked for on the default single channel ends at the double-rate ceiling.
    EXPECT_TRUE(s.DoubleRate);
    EXPECT_DOUBLE_EQ(s.Rate, 2000000.0);
}

TEST_F(StartCommandTest, OscFreeRunningOverWholeMemoryMarksTheUnit) {
    OscAcqSettings s;
    s.Enabled = channels({0});
    s.Rate = 1000;
    s.Length = 100000;
    const auto command = buildOscStartCommand(s, calibration_, 0xC000, false);
    // Count24(100000, 7) = 04 07 A0; bytes 8-9 then carry the unit 0x8000.
    EXPECT_THAT(
        bytesOf(command),
        ElementsAreArray(Bytes{0x07, 0x00, 0x03, 0x1E, 0x0B, 0x00, 0x00, 0x04, 0x80, 0x00, 0x07,
                               0xA0, 0x00, 0x00, 0x9E, 0x58, 0x6D, 0x89, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x94, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(s.TotalBytes, 200000u);
    // Free running over the whole memory still stores a start offset of 2.
    EXPECT_EQ(s.StartOffset, 2u);
}

TEST_F(StartCommandTest, OscMuxSequencesPerChannelCount) {
    struct Case {
        int n;
        Bytes mux; // bytes 23-26 for channels 0 .. n-1
    };
    // MuxFirst | MuxSecond | 0x80 for the pairs of each count.
    const std::vector<Case> cases = {
        {1, {0x94, 0, 0, 0}},          {2, {0x84, 0, 0, 0}},          {3, {0x84, 0x85, 0x84, 0x85}},
        {4, {0x84, 0x81, 0x84, 0x81}}, {5, {0x84, 0x81, 0x86, 0x84}}, {6, {0x84, 0x81, 0x9A, 0x84}},
        {7, {0x84, 0x81, 0x9A, 0x87}}, {8, {0x84, 0x81, 0x9A, 0x9F}},
    };
    // Each count enables channels 0 to n-1 at 1 kHz and compares only bytes 23-26, so unused mux
    // slots must be zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        OscAcqSettings s;
        for (int ch = 0; ch < c.n; ++ch)
            s.Enabled[ch] = 1;
        s.Rate = 1000;
        s.Length = 100;
        const auto command = buildOscStartCommand(s, calibration_, 0, false);
        EXPECT_EQ(Bytes(command.begin() + 23, command.begin() + 27), c.mux);
    }
}

// ---- logic-input probe (code 10) ----

TEST_F(StartCommandTest, ProbeTriggered) {
    ProbeAcqSettings s;
    s.Range = 3;
    s.PulseDetector = true;
    s.Rate = 100000;
    s.Count = 1000;
    s.PreTrigger = 100;
    s.Edge = 1;
    s.Trigger = 1;
    s.Level = 0x1234;
    // The last argument is a 24-bit value that appears in the command low byte first.
    const auto command = buildProbeStartCommand(s, calibration_, 0x00ABCDEF);
    EXPECT_THAT(bytesOf(command),
                ElementsAreArray(Bytes{0x07, 0x00, 0x02, 0x10, 0x0A, 0x07, 0x04, 0x80, 0x01, 0x64,
                                       0xFF, 0x06, 0x04, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x03}));
    // Probe TotalBytes is two bytes per sample: 1000 * 2 = 2000 here, and 4 * 2 = 8 in the next
    // test.
    EXPECT_EQ(s.TotalBytes, 2000u);
    EXPECT_EQ(s.StartOffset, 208u);
    // The probe's offset and gain are copied from the calibration's probe tables at the chosen
    // range, 3.
    EXPECT_EQ(s.Offset, calibration_.probeOffset[3]);
    EXPECT_EQ(s.Gain, calibration_.probeGain[3]);
}

TEST_F(StartCommandTest, ProbeFreeRunningClampsPreTriggerCountAndRate) {
    ProbeAcqSettings s;
    s.Rate = 100;
    s.Count = 1;
    s.PreTrigger = 500;
    const auto command = buildProbeStartCommand(s, calibration_, 0);
    EXPECT_THAT(bytesOf(command),
                ElementsAreArray(Bytes{0x07, 0x00, 0x02, 0x10, 0x0A, 0x00, 0x01, 0x04, 0x00, 0x00,
                                       0x3C, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // Without a trigger the pre-trigger of 500 drops to 0. A count of 1 rises to 4, and 100 Hz
    // rises to 500 Hz.
    EXPECT_EQ(s.PreTrigger, 0);
    EXPECT_EQ(s.Count, 4u);
    EXPECT_EQ(s.Rate, 500.0);
    EXPECT_EQ(s.TotalBytes, 8u);
    EXPECT_EQ(s.StartOffset, 0u);
}

// ---- streaming (code 12) ----

TEST_F(StartCommandTest, StreamOneChannel) {
    StreamAcqSettings s;
    s.Enabled = channels({0});
    s.Rate = 400;
    s.Interval = 100;
    s.PreTrigger = 7;
    s.LogicWord = 0x0001;
    const auto command = buildStreamStartCommand(s, calibration_, false);
    // Pair rate 500: divisor 50000; the slow timer's 75000 does not fit, reload 0 + 5.
    EXPECT_THAT(bytesOf(command),
                ElementsAreArray(Bytes{0x08, 0x17, 0x0C, 0x00, 0x3C, 0xB0, 0x00, 0x05,
                                       0x01, 0x80, 0x94, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // One channel at 400 is raised to 1000, the one-channel floor the stream divisor sweep
    // assumes. Interval is corrected too, from 100 to 500.
    EXPECT_EQ(s.Rate, 1000.0);
    EXPECT_EQ(s.Interval, 500);
    // With no trigger kind set, the pre-trigger of 7 is cleared.
    EXPECT_EQ(s.PreTrigger, 0);
    EXPECT_EQ(s.FrameBytes, 3u);
    EXPECT_EQ(s.FrameBytesPlus2, 5u);
    EXPECT_EQ(s.PairBytes, 5u);
    // BlockBytes sets how much each stream read returns; it is 256 at this low rate and larger at
    // the faster rates below.
    EXPECT_EQ(s.BlockBytes, 256u);
    EXPECT_EQ(s.LogicWord, 0x0001);
    expectLayout(s, {0});
}

TEST_F(StartCommandTest, StreamTwoChannelsLevelTrigger) {
    StreamAcqSettings s;
    s.Enabled = channels({2, 5});
    s.Range = {0, 0, 4, 0, 0, 2, 0, 0, 0};
    s.Rate = 100000;
    s.Interval = 20000;
    s.PreTrigger = 1001;
    s.Edge = 1;
    s.TriggerKind = 1;
    s.TriggerChannel = 5;
    const auto command = buildStreamStartCommand(s, calibration_, false);
    EXPECT_THAT(bytesOf(command),
                ElementsAreArray(Bytes{0x08, 0x17, 0x0C, 0x00, 0xFF, 0x06, 0xFE, 0x8E,
                                       0x02, 0x40, 0xB2, 0xB2, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00}));
    EXPECT_EQ(s.Rate, 100000.0);
    EXPECT_EQ(s.Interval, 10000);
    // A level-triggered pre-trigger of 1001 comes back as 1000.
    EXPECT_EQ(s.PreTrigger, 1000);
    EXPECT_EQ(s.FrameBytes, 6u);
    EXPECT_EQ(s.PairBytes, 5u);
    EXPECT_EQ(s.BlockBytes, 32768u);
    EXPECT_EQ(s.TriggerChannel, 5);
    // Trigger channel 5 goes first, ahead of channel 2.
    expectLayout(s, {5, 2});
}

TEST_F(StartCommandTest, StreamThreeChannelsInputLAnalogueLogicTrigger) {
    StreamAcqSettings s;
    s.Enabled = channels({0, 1, 2});
    s.Range = {0, 0, 0, 0, 0, 0, 0, 0, 5};
    s.Rate = 50000;
    s.Interval = 1000;
    s.PreTrigger = 10;
    s.TriggerKind = 3;
    s.LogicWord = 0x5A07;
    const auto command = buildStreamStartCommand(s, calibration_, false);
    // Pair rate 75000: divisor 333, second timer 65203 - 28; 8 pairs per L sample.
    EXPECT_THAT(bytesOf(command),
                ElementsAreArray(Bytes{0x08, 0x17, 0x0C, 0x03, 0xFE, 0xB3, 0xFE, 0x97,
                                       0x03, 0x2A, 0x84, 0x95, 0xB0, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x07, 0x08, 0x00, 0x00, 0x00, 0x05}));
    // Three channels give 25e6 / 333 / 1.5, about 50050, against the 50000 asked for.
    EXPECT_DOUBLE_EQ(s.Rate, 25000000.0 / 333 / 1.5);
    EXPECT_EQ(s.Level1, 0x5A);
    // With the logic trigger, Level1 takes the old high byte 0x5A, and the new high byte 0x08 is
    // the pairs-per-L-sample count from the comment above.
    EXPECT_EQ(s.LogicWord, 0x0803);
    EXPECT_EQ(s.FrameBytes, 9u);
    EXPECT_EQ(s.FrameBytesPlus2, 11u);
    EXPECT_EQ(s.PairBytes, 8u);
    EXPECT_EQ(s.BlockBytes, 32768u);
    expectLayout(s, {0, 1, 2});
}

TEST_F(StartCommandTest, StreamFiveChannelsDifferenceTrigger) {
    StreamAcqSettings s;
    s.Enabled = channels({0, 1, 2, 3, 4});
    s.Rate = 1000000;
    s.Interval = 600;
    s.TriggerKind = 2;
    s.TriggerChannel = 9;
    s.LogicWord = 0xC000;
    const auto command = buildStreamStartCommand(s, calibration_, false);
    // Five mux bytes (o0,o1) (o2,o3) (o4,o0) (o1,o2) (o3,o4); pair rate 250000, divisor 100.
    EXPECT_THAT(bytesOf(command),
                ElementsAreArray(Bytes{0x08, 0x17, 0x0C, 0x01, 0xFF, 0x9C, 0xFF, 0x80,
                                       0x05, 0x19, 0x84, 0x81, 0x96, 0xB0, 0xA9, 0x00,
                                       0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00}));
    // 1000000 asked for is cut to 100000 for five channels, the 500000 / n ceiling the stream
    // divisor sweep uses.
    EXPECT_EQ(s.Rate, 100000.0);
    // The out-of-range trigger channel 9 comes back as 0, the lowest enabled channel.
    EXPECT_EQ(s.TriggerChannel, 0);
    EXPECT_EQ(s.PairBytes, 11u);
    EXPECT_EQ(s.BlockBytes, 65536u);
    // Here the logic word comes back unchanged, unlike in the two tests named for analogue input
    // L.
    EXPECT_EQ(s.LogicWord, 0xC000);
}

TEST_F(StartCommandTest, StreamEightChannelsInputLAnalogue) {
    StreamAcqSettings s;
    s.Enabled = channels({0, 1, 2, 3, 4, 5, 6, 7});
    s.Rate = 10000;
    s.Interval = 5000;
    s.TriggerKind = 1;
    s.TriggerChannel = 3;
    s.Level1 = 0x1111;
    s.LogicWord = 0x0102;
    const auto command = buildStreamStartCommand(s, calibration_, false);
    EXPECT_THAT(bytesOf(command),
                ElementsAreArray(Bytes{0x08, 0x17, 0x0C, 0x03, 0xFD, 0x8F, 0xFD, 0x73,
                                       0x08, 0x10, 0xB5, 0xB0, 0x9A, 0x9F, 0xB5, 0xB0,
                                       0x9A, 0x9F, 0x02, 0x04, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(s.Level1, 0x1111);
    // With a level trigger, Level1 keeps the value it was given, and only the logic word's high
    // byte changes, to 0x04.
    EXPECT_EQ(s.LogicWord, 0x0402);
    EXPECT_EQ(s.FrameBytes, 24u);
    EXPECT_EQ(s.PairBytes, 14u);
    EXPECT_EQ(s.BlockBytes, 16384u);
    // Trigger channel 3 goes first, followed by the remaining channels in ascending order.
    expectLayout(s, {3, 0, 1, 2, 4, 5, 6, 7});
}

// ---- the built headers are ones the recordings accept ----

TEST_F(StartCommandTest, BuiltHeadersPassTheRecordChecks) {
    for (int n : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(n);
        OscAcqSettings osc;
        StreamAcqSettings stream;
        // Channels are enabled from the top down, 8 - n to 7, so the lowest enabled channel, 8 -
        // n, is the trigger channel the checks below expect.
        for (int ch = 8 - n; ch < 8; ++ch)
            osc.Enabled[ch] = stream.Enabled[ch] = 1;
        osc.Rate = stream.Rate = 20000;
        osc.Length = 4000;
        osc.TriggerKind = stream.TriggerKind = 1;
        osc.TriggerChannel = stream.TriggerChannel = -1; // none chosen: the lowest enabled one
        (void)buildOscStartCommand(osc, calibration_, 0xC000, false);
        (void)buildStreamStartCommand(stream, calibration_, false);
        // Each header the builders produce must pass validate for every channel count tried.
        EXPECT_TRUE(validate(osc).ok()) << validate(osc).error();
        EXPECT_TRUE(validate(stream).ok()) << validate(stream).error();
        EXPECT_EQ(osc.TriggerChannel, 8 - n);
        EXPECT_EQ(stream.TriggerChannel, 8 - n);
        // The sizes the builders store must agree with the standalone size helpers for the same
        // channel count.
        EXPECT_EQ(osc.GroupSize, groupSizeFor(static_cast<std::uint8_t>(n)));
        EXPECT_EQ(stream.FrameBytes, frameBytesFor(static_cast<std::uint8_t>(n)));
        EXPECT_EQ(stream.PairBytes, pairBytesFor(static_cast<std::uint8_t>(n)));
    }
}

TEST_F(StartCommandTest, StreamNegativePreTriggerMeansNone) {
    StreamAcqSettings s;
    s.Rate = 1000;
    s.TriggerKind = 1;
    s.PreTrigger = -5;
    (void)buildStreamStartCommand(s, calibration_, false);
    // A negative stream pre-trigger is stored as 0 rather than rejected.
    EXPECT_EQ(s.PreTrigger, 0);
}

// ---- every divisor: the reload is 65536 - d and the corrected rate is 25 MHz / d ----

std::uint32_t reloadAt(const Bytes& command, std::size_t at) {
    // Reads a 16-bit reload word stored high byte first at at and at + 1.
    return std::uint32_t{command[at]} << 8 | command[at + 1];
}

std::uint32_t slowReloadFor(std::uint32_t d) {
    // The slow timer uses the divisor times 1.5, truncated. For example, d = 250 gives 375 and a
    // reload of 65536 - 375 + 5 = 65166; when slow is 65536 or more the base is 0 and the reload
    // is just 5.
    const std::uint32_t slow = d + d / 2;
    return ((slow >= 65536 ? 0 : 65536 - slow) + 5) & 0xFFFF;
}

TEST_F(StartCommandTest, OscEveryDivisorForEachTimerStep) {
    struct Case {
        int channels;
        std::uint32_t u;
        std::uint32_t firstDivisor; // at the rate ceiling
    };
    // u is the timer step: the rate is 25e6 / d / u. One or two channels start at d = 25 (1 MHz);
    // three channels start at 50 with u = 2, and eight channels at 50 with u = 4 (125 kHz).
    for (const Case& c : std::vector<Case>{{1, 1, 25}, {2, 1, 25}, {3, 2, 50}, {8, 4, 50}}) {
        SCOPED_TRACE(c.channels);
        // The sweep ends at the 500 Hz floor, 50000 / u; for eight channels that is 12500, since
        // 25e6 / 12500 / 4 = 500.
        const std::uint32_t lastDivisor = 50000 / c.u; // at 500 Hz
        for (std::uint32_t d = c.firstDivisor; d <= lastDivisor; ++d) {
            OscAcqSettings s;
            for (int ch = 0; ch < c.channels; ++ch)
                s.Enabled[ch] = 1;
            // Asking for exactly a divisor's rate means the builder's truncation lands on d
            // itself.
            s.Rate = 25000000.0 / d / c.u;
            s.Length = 1000;
            const Bytes command = bytesOf(buildOscStartCommand(s, calibration_, 0, false));
            ASSERT_EQ(reloadAt(command, 14), 65536 - d) << d;
            ASSERT_EQ(reloadAt(command, 16), slowReloadFor(d)) << d;
            // The stored rate must equal the requested one exactly, with no rounding drift.
            ASSERT_EQ(s.Rate, 25000000.0 / d / c.u) << d;
            // The corrected settings give the same command again.
            OscAcqSettings again = s;
            ASSERT_EQ(bytesOf(buildOscStartCommand(again, calibration_, 0, false)), command) << d;
        }
    }
}

TEST_F(StartCommandTest, OscDoubleRateEveryDivisor) {
    // Above 1 MHz each path runs at half the rate: divisors 25 (2 MHz) to 49.
    for (std::uint32_t d = 25; d < 50; ++d) {
        OscAcqSettings s;
        s.Enabled = channels({0});
        // 2 * 25e6 / d is the rate over both paths; d = 49 gives about 1020408, still above the
        // double-rate threshold.
        s.Rate = 2 * (25000000.0 / d);
        s.Length = 1000;
        const Bytes command = bytesOf(buildOscStartCommand(s, calibration_, 0, false));
        ASSERT_TRUE(s.DoubleRate) << d;
        ASSERT_EQ(reloadAt(command, 14), 65536 - d) << d;
        ASSERT_EQ(reloadAt(command, 16), slowReloadFor(d)) << d;
    }
}

TEST_F(StartCommandTest, ProbeEveryDivisor) {
    // Probe divisors run from 125 (200 kHz) to 50000 (500 Hz), and the probe's reload sits at
    // bytes 10-11.
    for (std::uint32_t d = 125; d <= 50000; ++d) {
        ProbeAcqSettings s;
        s.Rate = 25000000.0 / d;
        s.Count = 100;
        const Bytes command = bytesOf(buildProbeStartCommand(s, calibration_, 0));
        ASSERT_EQ(reloadAt(command, 10), 65536 - d) << d;
        ASSERT_EQ(s.Rate, 25000000.0 / d) << d;
    }
}

TEST_F(StartCommandTest, StreamEveryDivisor) {
    for (int n : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(n);
        const double pairCeiling = 500000.0 / 2; // n * (500000 / n) / 2
        const auto firstDivisor = static_cast<std::uint32_t>(25000000.0 / pairCeiling);
        // One channel has a 1000 Hz floor and more channels 500 Hz, matching the one-channel
        // test's correction of 400 to 1000.
        const double floorRate = n == 1 ? 1000.0 : 500.0;
        // The last divisor is the clock over the pair rate at that floor; for n = 1 that is 25e6 /
        // 500 = 50000.
        const auto lastDivisor = static_cast<std::uint32_t>(25000000.0 / (n * floorRate / 2));
        for (std::uint32_t d = firstDivisor; d <= lastDivisor; ++d) {
            StreamAcqSettings s;
            for (int ch = 0; ch < n; ++ch)
                s.Enabled[ch] = 1;
            // The per-channel rate is 2 * 25e6 / d / n, so the pair rate is exactly 25e6 / d.
            s.Rate = 2 * (25000000.0 / d) / n;
            const Bytes command = bytesOf(buildStreamStartCommand(s, calibration_, false));
            ASSERT_EQ(reloadAt(command, 4), 65536 - d) << d;
            // With up to two channels the second word follows slowReloadFor; from three channels
            // on it is the fast reload minus 28, as in the three-channel test's 65203 - 28.
            const std::uint32_t second = n > 2 ? (65536 - d - 28) : slowReloadFor(d);
            ASSERT_EQ(reloadAt(command, 6), second) << d;
        }
    }
}

} // namespace
} // namespace harvik::device
