// Captures into sample memory, read back the way the application does: start commands worked out
// by hand from the start-command rules, the trigger address turned into the record's start with
// the start offset and address mask, and the record read in ring or remainder-first order.

#include "sim/make_simulated_device.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace harvik::sim {
namespace {

using wire::Bytes;

class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        SimOptions options;
        options.timing = Timing::Fast;
        dev_ = std::move(makeSimulatedDevice(options).value());
        ASSERT_TRUE(dev_->open(1));
        block_ = wire::readCalibration(*dev_);
        ASSERT_EQ(block_.size(), 2578u);
    }

    // Path-1 code of volts on a channel (0-7) in a range, from the device's own block.
    unsigned channelCode(int channel, int range, double volts) const {
        const std::size_t entry = 8 * (range * 8 + channel);
        return static_cast<unsigned>(std::nearbyint((volts - wire::f64At(block_, 304 + entry)) /
                                                    wire::f64At(block_, 1328 + entry)));
    }
    double channelGain(int channel, int range) const {
        return wire::f64At(block_, 1328 + 8 * (range * 8 + channel));
    }
    unsigned probeCode(int range, double volts) const {
        return static_cast<unsigned>(
            std::nearbyint((volts - wire::f64At(block_, 2352 + 8 * range)) /
                           wire::f64At(block_, 2416 + 8 * range)));
    }

    // Sends a start command and waits for its answer without a time limit.
    Bytes start(const Bytes& cmd, std::size_t answerBytes) {
        EXPECT_TRUE(wire::send(*dev_, cmd));
        return wire::read(*dev_, answerBytes, 0);
    }

    std::unique_ptr<SimulatedDevice> dev_;
    Bytes block_;
};

std::vector<unsigned> words(const Bytes& b) {
    std::vector<unsigned> w(b.size() / 2);
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = wire::be16At(b, 2 * i);
    return w;
}

// Intervals between falling crossings of `level` (after rising `hysteresis` above it) of every
// `stride`-th code from `first` on: the tooth centres of the crank sensor.
std::vector<long> toothIntervals(const std::vector<unsigned>& codes, std::size_t first,
                                 std::size_t stride, unsigned level, unsigned hysteresis) {
    std::vector<long> intervals;
    long last = -1;
    bool armed = false;
    for (std::size_t i = first + stride; i < codes.size(); i += stride) {
        armed = armed || codes[i] > level + hysteresis;
        if (armed && codes[i - stride] >= level && codes[i] < level) {
            const long at = static_cast<long>(i / stride);
            if (last >= 0)
                intervals.push_back(at - last);
            last = at;
            armed = false;
        }
    }
    return intervals;
}

// Every interval is one tooth pitch, or three across the gap, give or take the speed swing.
void expectWheel(const std::vector<long>& intervals, double pitch, std::size_t minTeeth) {
    ASSERT_GE(intervals.size(), minTeeth);
    int gaps = 0;
    for (long d : intervals) {
        const bool gap = d > 2 * pitch;
        gaps += gap;
        const double expected = gap ? 3 * pitch : pitch;
        EXPECT_NEAR(d, expected, 0.06 * expected + 1.0) << "the crank speed swings by 3 %";
    }
    EXPECT_GE(gaps, static_cast<int>(intervals.size() / 60));
}

TEST_F(Capture, OneChannelFallingLevelTriggerLandsOnThePreTriggerSample) {
    // Channel 8 (secondary ignition) in range 3, 100 kHz, 4000 samples, 1000 before the trigger,
    // falling through −5 V: mode 0, counters t = 4000 − 1001 = 2999 -> 1, 12, 183; pre-trigger
    // Count16(1000) = 4, 232; reload 65536 − 250; start offset 2 × 1000 + 2.
    const unsigned level = channelCode(7, 3, -5.0);
    const Bytes answer = start({7,
                                0,
                                3,
                                30,
                                11,
                                0,
                                1,
                                1,
                                12,
                                183,
                                12,
                                183,
                                4,
                                232,
                                0xFF,
                                0x06,
                                0xFE,
                                0x8E,
                                0xFF,
                                0xFF,
                                wire::hi(level),
                                wire::lo(level),
                                0,
                                0xBF,
                                0,
                                0,
                                0,
                                0x00,
                                0xC0,
                                0x00,
                                0x00,
                                0x60,
                                0x00},
                               3);
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_EQ(answer[2], answer[1]) << "check byte repeats the address's high byte";
    const unsigned w = answer[0] | (answer[1] << 8);
    const unsigned startAddress = ((w - 2002) & 0xFFFF) & 0xFFFE;
    const auto codes = words(wire::readMemory(*dev_, 0, startAddress, 8000));
    ASSERT_EQ(codes.size(), 4000u);
    EXPECT_GT(codes[999], level);
    EXPECT_LE(codes[1000], level);
    // The 10 kV spike lasts a few microseconds: a 10 µs sample may land on its flank.
    EXPECT_LT(*std::min_element(codes.begin() + 1000, codes.begin() + 1005),
              channelCode(7, 3, -7.0))
        << "the breakdown spike follows";
    EXPECT_GE(dev_->deviceTime(), 0.04) << "the sweep takes its 4000 samples' time";
}

TEST_F(Capture, TwoChannelRecordAbove64KiBIsReadInRingOrder) {
    // Channels 1 (crank, range 5) and 3 (primary, range 0), 50 kHz, 20000 samples, 5000 before
    // the trigger, rising through 0 V on channel 1: mode 1, 80000 bytes; first pass
    // t = 16384 − 5001 = 11383 -> 45, 119; later passes Count24(3616) = 1, 15, 32 with the high
    // byte incremented; pre-trigger Count16(5000) = 20, 136; reload 65536 − 500; mux (0, 2) = 0x90;
    // start offset 4 × 5000 − 4 + 4.
    const unsigned level = channelCode(0, 5, 0.0);
    const Bytes answer = start({7,
                                0,
                                3,
                                30,
                                11,
                                1,
                                3,
                                2,
                                15,
                                32,
                                45,
                                119,
                                20,
                                136,
                                0xFE,
                                0x0C,
                                0xFD,
                                0x17,
                                wire::hi(level),
                                wire::lo(level),
                                0,
                                0,
                                0,
                                0x90,
                                0,
                                0,
                                0,
                                0x00,
                                0xC0,
                                0x05,
                                0x00,
                                0x00,
                                0x00},
                               3);
    ASSERT_EQ(answer.size(), 3u);
    const unsigned w = answer[0] | (answer[1] << 8);
    const unsigned startAddress = ((w - 20000) & 0xFFFF) & 0xFFFC;
    Bytes record = wire::readMemory(*dev_, 0, startAddress, 65536);
    const Bytes rest = wire::readMemory(*dev_, 1, startAddress, 80000 - 65536);
    record.insert(record.end(), rest.begin(), rest.end());
    const auto codes = words(record);
    ASSERT_EQ(codes.size(), 40000u);
    EXPECT_LE(codes[2 * 4999], level);
    EXPECT_GT(codes[2 * 5000], level);
    const auto hysteresis = static_cast<unsigned>(0.3 / channelGain(0, 5));
    expectWheel(toothIntervals(codes, 0, 2, level, hysteresis), 62.5, 300);
    // Channel 3 sits at the battery voltage between sparks (path 2, table D at offset 1840).
    const double gain2 = wire::f64At(block_, 1840 + 8 * 2);
    const double offset2 = wire::f64At(block_, 816 + 8 * 2);
    int nearBattery = 0;
    for (std::size_t i = 1; i < codes.size(); i += 2)
        nearBattery += std::abs(codes[i] * gain2 + offset2 - 13.8) < 0.5;
    EXPECT_GT(nearBattery, 15000);
}

TEST_F(Capture, UntriggeredRecordAbove64KiBIsReadRemainderFirst) {
    // Channel 1 alone, 100 kHz, 50000 samples, no trigger: Count24(50000, 7) = 2, 68, 80; bytes
    // 10–11 keep 68, 80 and bytes 8–9 become 128, 0 for the full pages; mux (0, 0) = 0x94.
    const Bytes answer =
        start({7,    0, 3, 30, 11, 0, 0,    2, 128, 0, 68,   80,   0,    0,    0xFF, 0x06, 0xFE,
               0x8E, 0, 0, 0,  0,  0, 0x94, 0, 0,   0, 0x00, 0xC0, 0x05, 0x00, 0x00, 0x00},
              3);
    ASSERT_EQ(answer.size(), 3u);
    Bytes record = wire::readMemory(*dev_, 0, 0, 100000 % 65536);
    const Bytes rest = wire::readMemory(*dev_, 1, 100000 % 65536, 65536);
    record.insert(record.end(), rest.begin(), rest.end());
    const auto codes = words(record);
    ASSERT_EQ(codes.size(), 50000u);
    const auto hysteresis = static_cast<unsigned>(0.3 / channelGain(0, 5));
    expectWheel(toothIntervals(codes, 0, 1, channelCode(0, 5, 0.0), hysteresis), 125, 350);
}

TEST_F(Capture, TriggerThatNeverComesLeavesTheAnswerOut) {
    // As the first test, but falling to code 0: the spark never goes that low.
    ASSERT_TRUE(wire::send(*dev_, {7, 0,   3,    30,   11,   0,    1,    1,    12,  183, 12, 183,
                                   4, 232, 0xFF, 0x06, 0xFE, 0x8E, 0xFF, 0xFF, 0,   0,   0,  0xBF,
                                   0, 0,   0,    0x00, 0xC0, 0x00, 0x00, 0x60, 0x00}));
    EXPECT_TRUE(wire::read(*dev_, 3, 500).empty());
    EXPECT_EQ(dev_->lastStatus().code, static_cast<int>(SimStatus::Timeout));
}

struct ProbeCase {
    const char* what;
    unsigned count, pre;
    Bytes counters; // bytes 6–9: Count16(count − pre − 4), Count16(pre)
    bool startBelowZero;
};

class ProbeCapture : public Capture, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeCapture, RisingMarkLandsOnThePreTriggerSample) {
    // Input L in range 3 at 20 kHz, rising through 2.5 V: flags 1 | 2, e = 4, reload 65536 − 1250,
    // start offset 2 × (4 + pre).
    const ProbeCase& c = GetParam();
    const unsigned level = probeCode(3, 2.5);
    const Bytes answer =
        start({7, 0, 2, 16, 10, 3, c.counters[0], c.counters[1], c.counters[2], c.counters[3], 0xFB,
               0x1E, 4, wire::lo(level), wire::hi(level), 0, 0, 0, 3},
              2);
    ASSERT_EQ(answer.size(), 2u);
    const unsigned startAddress = ((answer[0] | (answer[1] << 8)) - 2 * (4 + c.pre)) & 0xFFFFFF;
    const auto codes =
        words(wire::readMemory(*dev_, startAddress >> 16, startAddress & 0xFFFF, 2 * c.count));
    EXPECT_EQ(startAddress >> 16, c.startBelowZero ? 0xFFu : 0u);
    ASSERT_EQ(codes.size(), c.count);
    EXPECT_LE(codes[c.pre - 1], level);
    EXPECT_GT(codes[c.pre], level);
}

// In the second case the trigger comes after the 64 KiB ring has wrapped (the marks fall at
// about sample 2958 + 3000 k), so the start address lies below zero.
INSTANTIATE_TEST_SUITE_P(Probe, ProbeCapture,
                         ::testing::Values(ProbeCase{"short", 4000, 1000, {12, 180, 4, 232}, false},
                                           ProbeCase{
                                               "wrapped", 32768, 32000, {3, 252, 125, 0}, true}));

} // namespace
} // namespace harvik::sim
