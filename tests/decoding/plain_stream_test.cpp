// Plain streams worked out by hand from the byte layout: step k is (path-1 high byte, low bits
// of pair k - 1, path-2 high byte); the low-bits byte holds path 1's low nibble, the L bit (bit
// 4) and path 2's three low bits. The test headers map path-1 codes to themselves and path-2
// codes to the code plus 100000, so every expected value names its pair and path.

#include "decode_helpers.h"
#include "stream_headers.h"
#include "util/rounding.h"

#include <gtest/gtest.h>

#include <vector>

namespace harvik {
namespace {

using testing::decodeRange;
using testing::kPath2Mark;
using testing::streamHeader;

constexpr double P2 = kPath2Mark;

TEST(PlainStream, CodeBitsComeFromTheNextStepsMiddleByte) {
    const std::vector<std::uint8_t> stream = {
        0x12, 0x00, 0x34, // pair 0
        0x56, 0xAB, 0x78, // pair 1; 0xAB: low bits of pair 0 (nibble B, L 0, path-2 bits 101)
        0x9A, 0x5B, 0xBC, // pair 2; 0x5B: low bits of pair 1 (nibble B, L 1, path-2 bits 010)
        0x00, 0xFF, 0x00, // 0xFF: low bits of pair 2
        0x00, 0x00};
    const StreamAcqSettings h = streamHeader(1);
    const auto d = decodeRange(stream, h, 0, 6);
    // One channel: a pair's path-1 and path-2 samples are consecutive samples.
    const std::vector<double> expected = {0x12B0,      P2 + 0x34A0, 0x56B0,
                                          P2 + 0x7840, 0x9AF0,      P2 + 0xBCE0};
    EXPECT_EQ(d.out.Values, expected);
    // Both samples of a pair share its L bit.
    EXPECT_EQ(d.out.LStates, (std::vector<std::uint8_t>{0, 0, 1, 1, 1, 1}));
}

TEST(PlainStream, SampleWithoutItsLowBitsIsNotDecoded) {
    // Pair 2's low bits would be byte 10: with 10 bytes only pairs 0 and 1 are whole.
    const std::vector<std::uint8_t> stream = {0x12, 0, 0x34, 0x56, 0xAB, 0x78, 0x9A, 0x5B, 0xBC, 0};
    const StreamAcqSettings h = streamHeader(1);
    const auto d = decodeRange(stream, h, 0, 6);
    EXPECT_EQ(d.request.Count, 4u);
    EXPECT_EQ(d.value(0, 3), P2 + 0x7840);
}

// Step k = (0x10 + k, low bits, 0x80 + k) with low bits zero: pair k's path-1 code is
// (0x10 + k) << 8, its path-2 code (0x80 + k) << 8.
std::vector<std::uint8_t> numberedSteps(unsigned pairs) {
    std::vector<std::uint8_t> s;
    for (unsigned k = 0; k < pairs; ++k)
        s.insert(s.end(),
                 {static_cast<std::uint8_t>(0x10 + k), 0, static_cast<std::uint8_t>(0x80 + k)});
    s.insert(s.end(), {0, 0});
    return s;
}
double p1(unsigned pair) {
    return (0x10 + pair) << 8;
}
double p2(unsigned pair) {
    return P2 + ((0x80 + pair) << 8);
}

struct MuxCase {
    unsigned channels;
    std::vector<std::vector<double>> samples; // per sample, the value at each position
};

class MuxOrder : public ::testing::TestWithParam<MuxCase> {};

TEST_P(MuxOrder, PairsFillPositionsInMuxOrder) {
    const MuxCase& c = GetParam();
    const StreamAcqSettings h = streamHeader(c.channels);
    const auto stream = numberedSteps(2 * c.channels);
    const auto d = decodeRange(stream, h, 0, static_cast<std::int64_t>(c.samples.size()));
    ASSERT_EQ(d.request.Count, c.samples.size());
    for (std::size_t i = 0; i < c.samples.size(); ++i)
        for (unsigned m = 0; m < c.channels; ++m)
            EXPECT_EQ(d.value(m, i), c.samples[i][m]) << "sample " << i << " position " << m;
}

// Pair j of a frame holds positions 2j mod n (path 1) and 2j + 1 mod n (path 2).
INSTANTIATE_TEST_SUITE_P(
    Channels, MuxOrder,
    ::testing::Values(MuxCase{2, {{p1(0), p2(0)}, {p1(1), p2(1)}, {p1(2), p2(2)}, {p1(3), p2(3)}}},
                      // (0,1) (2,0) (1,2): a pair spans two samples.
                      MuxCase{3,
                              {{p1(0), p2(0), p1(1)},
                               {p2(1), p1(2), p2(2)},
                               {p1(3), p2(3), p1(4)},
                               {p2(4), p1(5), p2(5)}}},
                      // (0,1) (2,3) (4,0) (1,2) (3,4)
                      MuxCase{5,
                              {{p1(0), p2(0), p1(1), p2(1), p1(2)},
                               {p2(2), p1(3), p2(3), p1(4), p2(4)},
                               {p1(5), p2(5), p1(6), p2(6), p1(7)}}},
                      MuxCase{8,
                              {{p1(0), p2(0), p1(1), p2(1), p1(2), p2(2), p1(3), p2(3)},
                               {p1(4), p2(4), p1(5), p2(5), p1(6), p2(6), p1(7), p2(7)},
                               {p1(8), p2(8), p1(9), p2(9), p1(10), p2(10), p1(11), p2(11)}}}));

TEST(PlainStream, OddStartWithOddChannelCountBeginsAtThePairHoldingIt) {
    const StreamAcqSettings h = streamHeader(3);
    const auto stream = numberedSteps(12);
    // Sample 1 starts with the path-2 value of pair 1, not of pair 0.
    const auto one = decodeRange(stream, h, 1, 3);
    EXPECT_EQ(one.value(0, 0), p2(1));
    EXPECT_EQ(one.value(1, 0), p1(2));
    EXPECT_EQ(one.value(2, 1), p1(4));
    // Sample 3: value 9, the path-2 value of pair 4.
    const auto three = decodeRange(stream, h, 3, 4);
    EXPECT_EQ(three.value(0, 0), p2(4));
}

TEST(PlainStream, SampleStartsInThePairAtRoundedByteOffset) {
    // Sample i starts at byte round(1.5 x n x i), ties to even; with n x i odd that byte lies
    // in the step of the pair whose path-2 value opens the sample.
    for (unsigned n : {1u, 3u, 5u, 7u}) {
        const StreamAcqSettings h = streamHeader(n);
        const auto stream = numberedSteps(8 * n);
        for (std::int64_t i = 1; i < 9; i += 2) {
            const auto pair = static_cast<unsigned>(roundEvenToInt(1.5 * n * i) / 3);
            EXPECT_EQ(decodeRange(stream, h, i, i + 1).value(0, 0), p2(pair)) << n << ", " << i;
        }
    }
}

// Low bytes with the L bit where `set` says, for the pairs of numberedSteps.
std::vector<std::uint8_t> withLBits(unsigned pairs, const std::vector<int>& set) {
    auto s = numberedSteps(pairs);
    for (std::size_t k = 0; k < set.size(); ++k)
        if (set[k])
            s[3 * k + 4] = 0x10;
    return s;
}

struct LBitCase {
    unsigned channels;
    std::vector<int> pairBits;
    std::vector<std::uint8_t> states;
};

class LBitThreshold : public ::testing::TestWithParam<LBitCase> {};

// A sample's L bits are those of the pairs after the previous sample's last pair up to its own;
// it reads 1 with at least max(1, round(n / 4)) of them set (2 from six channels on).
TEST_P(LBitThreshold, SampleStateCountsTheBitsOfItsPairs) {
    const LBitCase& c = GetParam();
    const StreamAcqSettings h = streamHeader(c.channels);
    const auto stream =
        withLBits(static_cast<unsigned>(c.pairBits.size()) + c.channels, c.pairBits);
    const auto d = decodeRange(stream, h, 0, static_cast<std::int64_t>(c.states.size()));
    EXPECT_EQ(d.out.LStates, c.states);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, LBitThreshold,
    ::testing::Values(LBitCase{2, {1, 0, 0, 1}, {1, 0, 0, 1}},
                      LBitCase{4, {0, 1, 0, 0, 1, 1}, {1, 0, 1}},
                      // Pair 1 ends sample 0, so its bit is sample 0's, not sample 1's.
                      LBitCase{3, {0, 1, 0, 0, 0, 1}, {1, 0, 0, 1}},
                      LBitCase{3, {0, 0, 1, 0, 1, 0}, {0, 1, 1, 0}},
                      LBitCase{5, {0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 1}},
                      LBitCase{6, {1, 1, 0, 1, 0, 0}, {1, 0}},
                      LBitCase{8, {1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1}, {0, 1, 1}}));

TEST(PlainStream, OddStartLeavesTheSharedPairsBitToThePreviousSample) {
    const StreamAcqSettings h = streamHeader(3);
    const auto stream = withLBits(9, {0, 1, 0, 0, 0, 1});
    const auto d = decodeRange(stream, h, 1, 4);
    EXPECT_EQ(d.out.LStates, (std::vector<std::uint8_t>{0, 0, 1}));
}

} // namespace
} // namespace harvik
