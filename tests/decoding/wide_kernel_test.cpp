// The vector frame loop against the portable one: on random frames, for every channel count,
// both code layouts and with or without plain-stream L states, the values and states are the
// same bits. (Where the processor or the build lacks the vector loop the test says it skipped.)

#include "decoding/frame_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

namespace harvik {
namespace {

constexpr std::uint64_t kFrames = 301; // an odd count, so the portable loop finishes the run

struct FrameOutput {
    std::vector<double> values;
    std::vector<std::uint8_t> lStates;
};

LaneCoefficients distinctLanes(unsigned n) {
    Coefficients c;
    for (unsigned m = 0; m < n; ++m) {
        c.gain1[m] = 20.0 / 65536 * (1 + 0.01 * m);
        c.gain2[m] = -20.0 / 65536 * (1 - 0.03 * m);
        c.offset1[m] = -10.0 + 0.25 * m;
        c.offset2[m] = 9.5 - 0.125 * m;
    }
    return laneCoefficients(c, n);
}

template <std::uint32_t Path2Mask, bool PlainL>
FrameOutput decodeFrames(const std::vector<std::uint8_t>& stream, unsigned n, bool wide) {
    const std::uint64_t count = 2 * kFrames;
    FrameOutput o{std::vector<double>(n * count, -1), std::vector<std::uint8_t>(count, 7)};
    const OutputRows rows{o.values.data(), count, 0, PlainL ? o.lStates.data() : nullptr};
    const LaneCoefficients lanes = distinctLanes(n);
    const std::uint64_t done =
        wide ? decodeWideFrames<Path2Mask, PlainL>(n, stream.data(), stream.data() + stream.size(),
                                                   kFrames, 0, lanes, rows)
             : 0;
    kFrameValueDecoders<Path2Mask, PlainL>[n](stream.data() + kStepBytes * n * done, kFrames - done,
                                              2 * done, lanes, rows);
    return o;
}

template <std::uint32_t Path2Mask, bool PlainL> void expectSameAsPortable(unsigned n) {
    std::mt19937 random(n * 7 + PlainL);
    std::vector<std::uint8_t> stream(kStepBytes * n * kFrames + kPairReachBytes);
    for (auto& b : stream)
        b = static_cast<std::uint8_t>(random());
    const FrameOutput portable = decodeFrames<Path2Mask, PlainL>(stream, n, false);
    const FrameOutput wide = decodeFrames<Path2Mask, PlainL>(stream, n, true);
    for (std::size_t i = 0; i < portable.values.size(); ++i)
        ASSERT_EQ(wide.values[i], portable.values[i])
            << "position " << i / (2 * kFrames) << " sample " << i % (2 * kFrames);
    EXPECT_EQ(wide.lStates, portable.lStates);
}

class WideFrameLoop : public ::testing::TestWithParam<unsigned> {};

TEST_P(WideFrameLoop, GivesThePortableLoopsValuesAndLStates) {
    if (!vectorFrameLoopAvailable())
        GTEST_SKIP() << "no vector frame loop in this build or on this processor";
    const unsigned n = GetParam();
    expectSameAsPortable<kPlainPath2Mask, true>(n);
    expectSameAsPortable<kPlainPath2Mask, false>(n);
    expectSameAsPortable<kLAnaloguePath2Mask, false>(n);
}

INSTANTIATE_TEST_SUITE_P(Channels, WideFrameLoop, ::testing::Range(1u, 9u));

} // namespace
} // namespace harvik
