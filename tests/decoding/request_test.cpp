// The request around the stream: which range is decoded, how coefficients combine with sensors
// and inversion, output sizes, and headers that must be refused before any byte is read.

#include "decode_helpers.h"
#include "stream_headers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace harvik {
namespace {

using testing::calibratedHeader;
using testing::decodeRange;
using testing::streamHeader;

// Two channels, 100 samples: pair k is sample k.
std::vector<std::uint8_t> hundredSamples() {
    // Leaves the middle byte of each pair and the two trailing bytes at zero, so every code
    // decodes to an exact multiple of 256. Position 0 of sample k reads k × 256 and position 1
    // reads (200 − k) × 256, which the RangeChoice and Outputs checks rely on.
    std::vector<std::uint8_t> s(3 * 100 + 2);
    for (std::size_t k = 0; k < 100; ++k) {
        s[3 * k] = static_cast<std::uint8_t>(k);
        s[3 * k + 2] = static_cast<std::uint8_t>(200 - k);
    }
    return s;
}

// One row of the range table. From and To serve Indices mode; in LastCount mode To is the count
// taken back from the end and From is unused. The fractions serve Fractions mode, a totalOverride
// of 0 leaves the total to the bytes (100 samples here), and first and last are the expected
// resolved bounds.
struct RangeCase {
    const char* name;
    SampleRangeMode mode;
    std::int64_t from, to;
    double fromFraction, toFraction;
    std::uint64_t totalOverride;
    std::uint64_t first, last;
};

class RangeChoice : public ::testing::TestWithParam<RangeCase> {};

// DecodeSamples writes the resolved First, Last and Count back into the request, so the test reads
// them from r rather than from the output.
TEST_P(RangeChoice, GivesTheDecodedRange) {
    const RangeCase& c = GetParam();
    const auto stream = hundredSamples();
    const StreamAcqSettings h = streamHeader(2);
    // The second argument is the stream's total byte count; the ring test below adds a third, the
    // wrap size.
    MemoryStreamSource source(stream, stream.size());
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.RangeMode = c.mode;
    r.From = c.from;
    r.To = c.to;
    r.FromFraction = c.fromFraction;
    r.ToFraction = c.toFraction;
    r.TotalOverride = c.totalOverride;
    DecodedSamples out;
    ASSERT_TRUE(DecodeSamples(r, out).ok());
    EXPECT_EQ(r.First, c.first);
    EXPECT_EQ(r.Last, c.last);
    EXPECT_EQ(r.Count, c.last - c.first);
    // streamHeader gives position 0 a path-1 gain of 1 and no offset, so its value is the raw
    // code, k × 256 for sample k.
    EXPECT_EQ(out.Values.front(), 256.0 * c.first); // position 0 of the first sample
}

// Reversed bounds are swapped and out-of-range bounds are clamped to 0..100. LastCount 30 gives
// 100 − 30 = 70..100, and a count of 500 stops at 0. With an override total of 40, LastCount 5
// gives 35..40.
INSTANTIATE_TEST_SUITE_P(
    Modes, RangeChoice,
    ::testing::Values(
        RangeCase{"Indices", SampleRangeMode::Indices, 10, 20, 0, 0, 0, 10, 20},
        RangeCase{"Reversed", SampleRangeMode::Indices, 20, 10, 0, 0, 0, 10, 20},
        RangeCase{"Clamped", SampleRangeMode::Indices, -5, 1000, 0, 0, 0, 0, 100},
        // round(100 x 0.25) - 10 and round(100 x 0.5) + 10.
        RangeCase{"Fractions", SampleRangeMode::Fractions, 0, 0, 0.25, 0.5, 0, 15, 60},
        // 0 and 1 give the whole recording; the widening stays inside it.
        RangeCase{"WholeByFractions", SampleRangeMode::Fractions, 0, 0, 0, 1, 0, 0, 100},
        // round(100 x 0.105) = round(10.5) = 10 (ties to even), less 10.
        RangeCase{"FractionTiesToEven", SampleRangeMode::Fractions, 0, 0, 0.105, 0.2, 0, 0, 30},
        RangeCase{"LastCount", SampleRangeMode::LastCount, 0, 30, 0, 0, 0, 70, 100},
        RangeCase{"LastCountBeyondTotal", SampleRangeMode::LastCount, 0, 500, 0, 0, 0, 0, 100},
        RangeCase{"TotalOverride", SampleRangeMode::LastCount, 0, 5, 0, 0, 40, 35, 40},
        // A total beyond the bytes present is cut to them.
        RangeCase{"OverrideBeyondBytes", SampleRangeMode::LastCount, 0, 5, 0, 0, 400, 95, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// A header total of 50 below the 100 samples the bytes hold ends the range at 50. A total of 5000
// is cut back to 100.
TEST(RangeChoice, HeaderTotalWinsOverTheBytesAndIsCutToThem) {
    const auto stream = hundredSamples();
    StreamAcqSettings h = streamHeader(2);
    h.RecordedSamples = 50;
    EXPECT_EQ(decodeRange(stream, h, 0, 1000).request.Last, 50u);
    h.RecordedSamples = 5000;
    EXPECT_EQ(decodeRange(stream, h, 0, 1000).request.Last, 100u);
}

// Each pair leaves nothing once clamped to 0..100: 30..30 has no width, 100..200 lies past the
// last sample, and −9..0 clamps to 0..0.
TEST(RangeChoice, EmptyRangeIsRefusedAndLeavesNoValues) {
    const auto stream = hundredSamples();
    const StreamAcqSettings h = streamHeader(2);
    MemoryStreamSource source(stream, stream.size());
    for (const auto& [from, to] : {std::pair{30, 30}, std::pair{100, 200}, std::pair{-9, 0}}) {
        SampleRequest r;
        r.Settings = &h;
        r.Source = &source;
        r.From = from;
        r.To = to;
        // Starts with one value and one state, so emptiness afterwards shows that a refusal clears
        // the outputs.
        DecodedSamples out{{1.0}, {1}};
        EXPECT_FALSE(DecodeSamples(r, out).ok());
        EXPECT_EQ(r.Count, 0u);
        EXPECT_TRUE(out.Values.empty());
        EXPECT_TRUE(out.LStates.empty());
    }
}

TEST(RangeChoice, FractionThatIsNotANumberIsRefused) {
    const auto stream = hundredSamples();
    const StreamAcqSettings h = streamHeader(2);
    MemoryStreamSource source(stream, stream.size());
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.RangeMode = SampleRangeMode::Fractions;
    r.ToFraction = std::numeric_limits<double>::quiet_NaN();
    // resolveRange alone is enough to refuse a NaN bound; no decode is needed to see it.
    EXPECT_FALSE(resolveRange(r).ok());
}

// Sensor gain and offset are indexed by channel number, while Invert is indexed by output
// position. Sample 7 is decoded so the two codes differ.
TEST(Coefficients, SensorScalesByChannelNumberAndInversionByPosition) {
    const auto stream = hundredSamples();
    const StreamAcqSettings h = calibratedHeader(2); // positions 0, 1 hold channels 5, 1
    MemoryStreamSource source(stream, stream.size());
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.From = 7;
    r.To = 8;
    r.SensorGain[1] = 50; // channel 1: position 1
    r.SensorOffset[1] = -3;
    r.SensorOffset[5] = 99; // no gain: channel 5 stays in volts
    r.Invert[1] = 1;
    DecodedSamples out;
    ASSERT_TRUE(DecodeSamples(r, out).ok());
    // Sample 7 gives 7 × 256 = 1792 at position 0 and 193 × 256 = 49408 at position 1.
    const double code1 = 7 * 256, code2 = (200 - 7) * 256;
    EXPECT_DOUBLE_EQ(out.Values[0], code1 * h.Gain1[0] + h.Offset1[0]);
    // Position 1 takes path 2. The calibrated volts are scaled by the sensor gain, the sensor
    // offset is added, and the inversion is applied last to the whole result.
    EXPECT_DOUBLE_EQ(out.Values[1], -((code2 * h.Gain2[1] + h.Offset2[1]) * 50 - 3));
}

// Caller spans need n × Count values, here 2 × 10 = 20, and Count L states, here 10, unless the
// state span is empty.
TEST(Outputs, CallerSpansMustHoldTheRange) {
    const auto stream = hundredSamples();
    const StreamAcqSettings h = streamHeader(2);
    MemoryStreamSource source(stream, stream.size());
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.From = 0;
    r.To = 10;
    std::vector<double> values(19);
    std::vector<std::uint8_t> states(10);
    // 19 values is one short of 20, so the request is refused.
    EXPECT_FALSE(DecodeSamples(r, SampleOutput{values, states}).ok());
    values.resize(20);
    EXPECT_FALSE(DecodeSamples(r, SampleOutput{values, std::span(states).first(9)}).ok());
    // No L states wanted.
    EXPECT_TRUE(DecodeSamples(r, SampleOutput{values, {}}).ok());
    // Values are laid out position by position: position p of sample s is at p × Count + s, so
    // index 10 is position 1, sample 0.
    EXPECT_EQ(values[10], testing::kPath2Mark + 200 * 256); // position 1 of sample 0
}

// spoil breaks one field of an otherwise valid two-channel header.
struct BadHeader {
    const char* name;
    void (*spoil)(StreamAcqSettings&);
};

class MalformedHeader : public ::testing::TestWithParam<BadHeader> {};

// Every case must fail and leave no values, which shows the header is checked before any decoding.
TEST_P(MalformedHeader, IsRefusedBeforeDecoding) {
    const auto stream = hundredSamples();
    StreamAcqSettings h = streamHeader(2);
    GetParam().spoil(h);
    MemoryStreamSource source(stream, stream.size());
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.To = 10;
    DecodedSamples out;
    EXPECT_FALSE(DecodeSamples(r, out).ok());
    EXPECT_TRUE(out.Values.empty());
}

INSTANTIATE_TEST_SUITE_P(Fields, MalformedHeader,
                         ::testing::Values(BadHeader{"NoChannels",
                                                     [](StreamAcqSettings& h) {
                                                         h.ActiveCount = 0;
                                                     }},
                                           BadHeader{"NineChannels",
                                                     [](StreamAcqSettings& h) {
                                                         h.ActiveCount = 9;
                                                     }},
                                           BadHeader{"ZeroFrame",
                                                     [](StreamAcqSettings& h) {
                                                         h.FrameBytes = 0;
                                                     }},
                                           BadHeader{"FrameOfThreeChannels",
                                                     [](StreamAcqSettings& h) {
                                                         // A frame size named for three channels disagrees
                                                         // with the header's ActiveCount of 2.
                                                         h.FrameBytes = 9;
                                                     }},
                                           BadHeader{"OrderOutOfRange",
                                                     [](StreamAcqSettings& h) {
                                                         h.Order[1] = 200;
                                                     }},
                                           BadHeader{"LAnalogueWithoutGroup",
                                                     [](StreamAcqSettings& h) {
                                                         // LogicWord 2 leaves bits 8 and up at zero, where
                                                         // lAnalogueHeader stores the group size g.
                                                         h.LogicWord = 2;
                                                     }},
                                           BadHeader{
                                               "GainNotFinite",
                                               [](StreamAcqSettings& h) {
                                                   h.Gain2[1] =
                                                       std::numeric_limits<double>::infinity();
                                               }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Settings and Source both stay at their defaults, and the request must still come back as a
// failure.
TEST(MalformedHeader, MissingHeaderOrSourceIsRefused) {
    SampleRequest r;
    r.To = 10;
    DecodedSamples out;
    EXPECT_FALSE(DecodeSamples(r, out).ok());
}

} // namespace
} // namespace harvik
