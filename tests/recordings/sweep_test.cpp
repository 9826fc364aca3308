// Stored sweep codes become volts through the header's order, group size and converter paths,
// and a sensor's conversion folds into the header's coefficients.

#include "header_samples.h"
#include "recordings/sensor_conversion.h"
#include "recordings/sweep.h"

#include <gtest/gtest.h>

#include <vector>

namespace harvik {
namespace {

using testing::validStreamHeader;
using testing::validSweepHeader;

// Big-endian codes, GroupSize per step.
std::vector<std::uint8_t> encode(const std::vector<std::uint16_t>& codes) {
    // Each code becomes two bytes, high byte first: 0x1234 gives 0x12 then 0x34.
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t c : codes) {
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    return bytes;
}

// Three channels recorded in order 5, 1, 3 with group size 4: the fourth code of every step
// is padding (0xDEAD here) and belongs to no channel.
class ThreeChannelSweep : public ::testing::Test {
protected:
    static constexpr std::uint32_t kSteps = 5;

    void SetUp() override {
        header = validSweepHeader(3, kSteps);
        // The layout built below writes four codes a step, so it depends on this group size.
        ASSERT_EQ(header.GroupSize, 4);
        std::vector<std::uint16_t> codes;
        for (std::uint16_t j = 0; j < kSteps; ++j)
            codes.insert(codes.end(), {code(j, 0), code(j, 1), code(j, 2), 0xDEAD});
        samples = encode(codes);
    }
    static std::uint16_t code(std::uint16_t step, std::uint16_t position) {
        // The code packs the step and the position, so a value read from the wrong step or
        // position shows at once: step 2, position 1 gives 2017.
        return static_cast<std::uint16_t>(1000 * step + 10 * position + 7);
    }
    // Even positions use path 1, odd ones path 2, each with the coefficients of the position.
    double expected(std::uint16_t step, std::size_t p) const {
        const bool path1 = p % 2 == 0;
        return code(step, static_cast<std::uint16_t>(p)) *
                   (path1 ? header.Gain1[p] : header.Gain2[p]) +
               (path1 ? header.Offset1[p] : header.Offset2[p]);
    }

    OscAcqSettings header;
    std::vector<std::uint8_t> samples;
};

TEST_F(ThreeChannelSweep, EachChannelTakesItsPositionAndPath) {
    const struct {
        int channel;
        std::size_t position;
    } channels[] = {{5, 0}, {1, 1}, {3, 2}};
    for (const auto& c : channels) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(positionOfChannel(header, c.channel), c.position);
        const std::vector<double> series = channelVolts(header, samples, c.channel);
        ASSERT_EQ(series.size(), kSteps);
        for (std::uint16_t j = 0; j < kSteps; ++j) {
            EXPECT_DOUBLE_EQ(series[j], expected(j, c.position));
            // A single-step read must equal the bulk series value exactly, not just closely.
            EXPECT_EQ(sweepVolts(header, samples, c.channel, j), series[j]);
        }
    }
}

TEST_F(ThreeChannelSweep, ChannelsNotRecordedHaveNoValues) {
    // Channels missing from Order, and -1, give no position, an empty series and no single value.
    for (int channel : {0, 2, 4, 6, 7, 8, -1}) {
        EXPECT_FALSE(positionOfChannel(header, channel)) << channel;
        EXPECT_TRUE(channelVolts(header, samples, channel).empty()) << channel;
        EXPECT_FALSE(sweepVolts(header, samples, channel, 0)) << channel;
    }
}

TEST_F(ThreeChannelSweep, PaddingPositionIsNoChannel) {
    // Even when the padding position's Order entry names a channel, it is not recorded.
    header.Order[3] = 7;
    EXPECT_FALSE(positionOfChannel(header, 7));
}

TEST_F(ThreeChannelSweep, ReadsStopAtTheSamplesPresent) {
    // A step is 4 codes of 2 bytes, so 8 bytes; 5 steps make 40. Dropping 3 bytes leaves 37, which
    // holds 4 whole steps. A step that runs past the data, or any index beyond the data, has no
    // value.
    samples.resize(samples.size() - 3); // the last step is incomplete
    EXPECT_EQ(stepCount(header, samples), kSteps - 1);
    EXPECT_EQ(channelVolts(header, samples, 5).size(), kSteps - 1);
    EXPECT_FALSE(sweepVolts(header, samples, 5, kSteps - 1));
    EXPECT_FALSE(sweepVolts(header, samples, 5, kSteps + 100));
}

TEST_F(ThreeChannelSweep, BulkExtractFillsAtMostTheOutput) {
    std::vector<double> out(2, -1);
    // Two output slots limit extraction to 2 values although 5 steps exist; out[1] is step 1 of
    // channel 1.
    EXPECT_EQ(extractChannelVolts(header, samples, 1, out), 2u);
    EXPECT_DOUBLE_EQ(out[1], expected(1, 1));
}

// With double rate, even sample indices use path 1 and odd ones path 2. Thus 100 × 0.5 + 1 = 51,
// 100 × 0.25 - 2 = 23, 40000 × 0.5 + 1 = 20001 and 40000 × 0.25 - 2 = 9998.
TEST(DoubleRateSweep, PathsAlternateBySampleIndex) {
    auto h = validSweepHeader(1, 6);
    h.DoubleRate = 1;
    h.Order[0] = 4;
    h.Enabled = {0, 0, 0, 0, 1, 0, 0, 0};
    h.Gain1[0] = 0.5;
    h.Offset1[0] = 1;
    h.Gain2[0] = 0.25;
    h.Offset2[0] = -2;
    // The edited order, enable mask and rate flag must still pass validate, so the header is one
    // the reading functions accept.
    ASSERT_TRUE(validate(h));
    const std::vector<std::uint16_t> codes = {100, 100, 200, 200, 40000, 40000};
    const std::vector<double> expected = {51, 23, 101, 48, 20001, 9998};
    const auto series = channelVolts(h, encode(codes), 4);
    ASSERT_EQ(series.size(), codes.size());
    for (std::size_t j = 0; j < codes.size(); ++j) {
        EXPECT_DOUBLE_EQ(series[j], expected[j]) << j;
        EXPECT_EQ(sweepVolts(h, encode(codes), 4, j), series[j]) << j;
    }
}

TEST(SweepCodes, AreUnsigned) {
    auto h = validSweepHeader(2, 1);
    h.Gain1[0] = 1;
    h.Offset1[0] = 0;
    h.Gain2[1] = 1;
    h.Offset2[1] = 0;
    const auto samples = encode({0xFFFF, 0x8000});
    // With gain 1 and offset 0 the volts equal the raw code: 0xFFFF reads 65535 and 0x8000 reads
    // 32768, not negative values.
    EXPECT_EQ(sweepVolts(h, samples, h.Order[0], 0), 65535.0);
    EXPECT_EQ(sweepVolts(h, samples, h.Order[1], 0), 32768.0);
}

TEST(SweepTime, FirstAndLastSampleAroundTheTrigger) {
    auto h = validSweepHeader(1, 1000);
    h.Rate = 1000;
    h.PreTrigger = 100;
    // With 1000 samples at 1000 a second and 100 before the trigger, the first sample is at -100 /
    // 1000 = -0.1 s. The last is at (1000 - 100 - 1) / 1000 = 0.899 s.
    EXPECT_DOUBLE_EQ(sweepSigMin(h), -0.1);
    EXPECT_DOUBLE_EQ(sweepSigMax(h), 0.899);
    h.PreTrigger = 0;
    EXPECT_DOUBLE_EQ(sweepSigMin(h), 0);
    EXPECT_DOUBLE_EQ(sweepSigMax(h), 0.999);
}

// Points 0.5 V -> 0 and 4.5 V -> 400 give k = 100, b = -50.
PositionConversions pressureSensorAtPosition(std::size_t p) {
    // Only position p gets a conversion; the others stay value-initialised and are expected to
    // stay in volts.
    PositionConversions conversions{};
    conversions[p] = *LinearConversion::fromPoints(0.5, 0, 4.5, 400);
    return conversions;
}

template <class Header> void checkSensorConversion(Header h) {
    h.Offset1[1] = 0.1;
    h.Offset2[1] = 0.1;
    h.Gain1[1] = 0.002;
    h.Gain2[1] = 0.002;
    // Folding k = 100 and b = -50 into gain 0.002 and offset 0.1 gives gain 100 × 0.002 = 0.2 and
    // offset 100 × 0.1 - 50 = -40, on both paths.
    const Header converted = withSensorConversion(h, pressureSensorAtPosition(1));
    EXPECT_DOUBLE_EQ(converted.Offset1[1], -40);
    EXPECT_DOUBLE_EQ(converted.Offset2[1], -40);
    EXPECT_DOUBLE_EQ(converted.Gain1[1], 0.2);
    EXPECT_DOUBLE_EQ(converted.Gain2[1], 0.2);
    // Positions without a sensor stay in volts, and nothing else changes.
    Header expected = h;
    expected.Offset1[1] = converted.Offset1[1];
    expected.Offset2[1] = converted.Offset2[1];
    expected.Gain1[1] = converted.Gain1[1];
    expected.Gain2[1] = converted.Gain2[1];
    EXPECT_EQ(converted, expected);
}

TEST(SensorConversion, AppliesToSweepCoefficients) {
    checkSensorConversion(validSweepHeader(3));
}

TEST(SensorConversion, AppliesToStreamCoefficients) {
    checkSensorConversion(validStreamHeader(3));
}

TEST(SensorConversion, ConvertedSweepGivesSensorUnits) {
    const auto h = validSweepHeader(2, 1);
    const auto samples = encode({1234, 4321});
    const double volts = *sweepVolts(h, samples, h.Order[1], 0);
    const auto converted = withSensorConversion(h, pressureSensorAtPosition(1));
    // Converted readings equal 100 × volts - 50 up to rounding, since the folded coefficients
    // round differently from converting afterwards. Position 0 has no sensor and reads as before.
    EXPECT_NEAR(*sweepVolts(converted, samples, h.Order[1], 0), 100 * volts - 50, 1e-9);
    EXPECT_EQ(sweepVolts(converted, samples, h.Order[0], 0), sweepVolts(h, samples, h.Order[0], 0));
}

} // namespace
} // namespace harvik
