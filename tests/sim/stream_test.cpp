// Streaming: start commands worked out by hand, the byte rate the pair clock sets, and the stream
// decoded with the byte formulas of the stream format (path-1 code from byte 3k and the low
// nibble of byte 3k+4, path-2 code from byte 3k+2 and the top bits of byte 3k+4, the L bit or
// L sample in byte 3k+4).

#include "sim/make_simulated_device.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace harvik::sim {
namespace {

using wire::Bytes;

class Stream : public ::testing::Test {
protected:
    void SetUp() override {
        SimOptions options;
        options.timing = Timing::Fast;
        dev_ = std::move(makeSimulatedDevice(options).value());
        ASSERT_TRUE(dev_->open(1));
        block_ = wire::readCalibration(*dev_);
        ASSERT_EQ(block_.size(), 2578u);
    }

    unsigned probeCode(int range, double volts) const {
        return static_cast<unsigned>(
            std::nearbyint((volts - wire::f64At(block_, 2352 + 8 * range)) /
                           wire::f64At(block_, 2416 + 8 * range)));
    }
    // The logic word for an L threshold of 2.5 V in range 3: the code with its two low bits
    // cleared, bit 0 set (above 0 V), bit 1 for L-analogue.
    unsigned logicWord(bool lAnalog) const {
        return (probeCode(3, 2.5) & 0xFFFC) | 1 | (lAnalog ? 2 : 0);
    }

    Bytes readStream(std::size_t bytes, std::size_t block) {
        Bytes out;
        while (out.size() < bytes) {
            const Bytes got = wire::read(*dev_, block, 2000);
            EXPECT_EQ(got.size(), block);
            if (got.empty())
                break;
            out.insert(out.end(), got.begin(), got.end());
        }
        return out;
    }

    std::unique_ptr<SimulatedDevice> dev_;
    Bytes block_;
};

// Two channels (1: crank, range 5; 3: primary, range 0) at 10 kHz: pair rate 10 kHz, reload
// 65536 − 2500 = 0xF63C, second timer 65536 − 3750 + 5 = 0xF15F, two mux bytes (0, 2) = 0x90;
// input L in range 3.
Bytes twoChannelStart(unsigned logicWord, bool lAnalog) {
    return {8,
            23,
            12,
            static_cast<std::uint8_t>(lAnalog ? 2 : 0),
            0xF6,
            0x3C,
            0xF1,
            0x5F,
            2,
            64,
            0x90,
            0x90,
            0,
            0,
            0,
            0,
            0,
            0,
            wire::lo(logicWord),
            wire::hi(logicWord),
            0x05,
            0x00,
            0x00,
            0x03};
}

unsigned path1(const Bytes& s, std::size_t k) {
    return (s[3 * k] << 8) | ((s[3 * k + 4] & 0x0F) << 4);
}
unsigned path2(const Bytes& s, std::size_t k, unsigned mask) {
    return ((s[3 * k + 2] << 8) | s[3 * k + 4]) & mask;
}

TEST_F(Stream, PairClockSetsTheByteRate) {
    ASSERT_TRUE(wire::send(*dev_, twoChannelStart(logicWord(false), false)));
    EXPECT_TRUE(dev_->streaming());
    const double t0 = dev_->deviceTime();
    const Bytes s = readStream(60000, 4096 * 3);
    EXPECT_NEAR(dev_->deviceTime() - t0, s.size() / 30000.0, 1e-9) << "3 bytes a pair, 10 kHz";
}

TEST_F(Stream, PlainStreamCarriesBothChannelsAndTheLBit) {
    ASSERT_TRUE(wire::send(*dev_, twoChannelStart(logicWord(false), false)));
    const Bytes s = readStream(3 * 10000, 3000); // one second
    const std::size_t pairs = s.size() / 3 - 2;
    // Channel 1 on path 1: tooth centres every 1.25 ms (12.5 pairs), three pitches at the gap.
    const unsigned zero = static_cast<unsigned>(
        std::nearbyint(-wire::f64At(block_, 304 + 8 * 40) / wire::f64At(block_, 1328 + 8 * 40)));
    long last = -1, teeth = 0, gaps = 0;
    bool armed = false;
    for (std::size_t k = 1; k < pairs; ++k) {
        armed = armed || path1(s, k) > zero + 3000;
        if (armed && path1(s, k - 1) >= zero && path1(s, k) < zero) {
            if (last >= 0) {
                const long d = static_cast<long>(k) - last;
                gaps += d > 25;
                EXPECT_NEAR(d, d > 25 ? 37.5 : 12.5, d > 25 ? 3.5 : 2.0);
            }
            last = static_cast<long>(k);
            armed = false;
            ++teeth;
        }
    }
    EXPECT_NEAR(teeth, 800 / 60.0 * 58, 20);
    EXPECT_GE(gaps, 12);
    // Channel 3 on path 2 (tables B, D for range 0, channel 3): mostly the battery voltage, give or
    // take the 0.5 V step of an 11-bit code in this range.
    const double gain = wire::f64At(block_, 1840 + 8 * 2),
                 offset = wire::f64At(block_, 816 + 8 * 2);
    int battery = 0;
    for (std::size_t k = 0; k < pairs; ++k)
        battery += std::abs(path2(s, k, 0xFFE0) * gain + offset - 13.8) < 1.0;
    EXPECT_GT(battery, static_cast<int>(pairs * 8 / 10));
    // The L bit: the 1 ms first-cylinder mark once per 150 ms cycle.
    std::vector<std::size_t> markStarts;
    for (std::size_t k = 1; k < pairs; ++k) {
        if ((s[3 * k + 4] & 0x10) && !(s[3 * k + 1] & 0x10))
            markStarts.push_back(k);
    }
    ASSERT_GE(markStarts.size(), 6u);
    for (std::size_t i = 1; i < markStarts.size(); ++i)
        EXPECT_NEAR(static_cast<double>(markStarts[i] - markStarts[i - 1]), 1500.0, 2.0);
    EXPECT_TRUE(s[3 * markStarts[0] + 4 + 3 * 9] & 0x10) << "the mark lasts 10 pairs";
    EXPECT_FALSE(s[3 * markStarts[0] + 4 + 3 * 11] & 0x10);
}

TEST_F(Stream, LAnalogueStreamCarriesAnLSampleEveryGthPair) {
    // With L-analogue at a pair rate of 10 kHz, g = clamp(round(10000 / 10000), 2, 20) = 2:
    // bytes 18–19 carry g in the high byte.
    const unsigned word = (2 << 8) | (logicWord(true) & 0xFF);
    ASSERT_TRUE(wire::send(*dev_, twoChannelStart(word, true)));
    const Bytes s = readStream(3 * 10000, 3000);
    const unsigned low = probeCode(3, 0.0) >> 8, high = probeCode(3, 5.0) >> 8;
    int lowCount = 0, highCount = 0;
    for (std::size_t k = 1; k + 2 < s.size() / 3; k += 2) { // pairs k with (k + 1) mod 2 = 0
        const unsigned l = s[3 * k + 4];
        lowCount += std::abs(static_cast<int>(l) - static_cast<int>(low)) <= 1;
        highCount += std::abs(static_cast<int>(l) - static_cast<int>(high)) <= 1;
    }
    EXPECT_EQ(lowCount + highCount, static_cast<int>(s.size() / 3 - 2) / 2);
    EXPECT_NEAR(highCount, 5 * 7, 8) << "five pairs of the mark in each of 6–7 cycles";
    // The other pairs keep 12-bit codes on path 2.
    int fineBits = 0;
    for (std::size_t k = 0; k + 2 < s.size() / 3; k += 2)
        fineBits += (path2(s, k, 0xFFF0) & 0x10) != 0;
    EXPECT_GT(fineBits, 100);
}

TEST_F(Stream, OneChannelStreamTakesTwoSamplesAPair) {
    // Channel 8 (secondary, range 3) alone at 100 kHz: pair rate 50 kHz, reload 65536 − 500,
    // mux (7, 7) = 0xBF; sparks every 37.5 ms = 3750 samples.
    ASSERT_TRUE(wire::send(*dev_, {8, 23, 12, 0, 0xFE, 0x0C, 0xFD, 0x17, 1,    128,  0xBF, 0,
                                   0, 0,  0,  0, 0,    0,    0x00, 0xC0, 0x00, 0x00, 0x60, 0x00}));
    const Bytes s = readStream(3 * 50000, 15000); // one second
    const double gain = wire::f64At(block_, 1328 + 8 * 31),
                 offset = wire::f64At(block_, 304 + 8 * 31);
    std::vector<double> volts;
    for (std::size_t k = 0; k + 2 < s.size() / 3; ++k) {
        volts.push_back(path1(s, k) * gain + offset);
        volts.push_back(path2(s, k, 0xFFE0) * wire::f64At(block_, 1840 + 8 * 31) +
                        wire::f64At(block_, 816 + 8 * 31));
    }
    std::vector<std::size_t> sparks;
    for (std::size_t i = 1; i < volts.size(); ++i) {
        if (volts[i - 1] > -5 && volts[i] <= -5)
            sparks.push_back(i);
    }
    ASSERT_GE(sparks.size(), 20u);
    for (std::size_t i = 1; i < sparks.size(); ++i)
        EXPECT_NEAR(static_cast<double>(sparks[i] - sparks[i - 1]), 3750.0, 2.0);
}

TEST_F(Stream, LastStreamIsWhatTheLatestTakenStartSends) {
    EXPECT_FALSE(dev_->lastStream()) << "no stream started yet";
    ASSERT_TRUE(wire::send(*dev_, twoChannelStart(logicWord(false), false)));
    (void)readStream(30000, 3000);
    // A later start at another device time, then one the device refuses (no channels).
    ASSERT_TRUE(wire::send(*dev_, twoChannelStart(logicWord(false), false)));
    const Bytes sent = readStream(9000, 3000);
    Bytes refused = twoChannelStart(logicWord(false), false);
    refused[8] = 0;
    EXPECT_FALSE(wire::send(*dev_, refused));
    auto last = dev_->lastStream();
    ASSERT_TRUE(last) << last.error();
    Bytes again(sent.size());
    last->read(0, again);
    EXPECT_EQ(again, sent);
}

TEST(StreamRealTime, ReadsWaitForTheStreamRate) {
    auto dev = std::move(makeSimulatedDevice({}).value());
    ASSERT_TRUE(dev->open(1));
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(wire::send(*dev, twoChannelStart(0xC000, false)));
    EXPECT_EQ(wire::read(*dev, 3000, 2000).size(), 3000u); // 0.1 s at 30000 bytes a second
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(95));
}

} // namespace
} // namespace harvik::sim
