// L-analogue streams worked out by hand: two channels (pair k is sample k), g = 3 pairs per L
// sample, phase 2, so pairs 1, 4, 7 ... carry L (pair k when k - phase + 1 is a multiple of g).

#include "decode_helpers.h"
#include "stream_headers.h"

#include <gtest/gtest.h>

#include <vector>

namespace harvik {
namespace {

using testing::decodeRange;
using testing::kPath2Mark;
using testing::lAnalogueHeader;
using testing::streamHeader;

constexpr double P2 = kPath2Mark;

// Steps (path-1 high, low bits of the previous pair, path-2 high).
const std::vector<std::uint8_t> kStream = {0x40, 0x00, 0x60, // pair 0
                                           0x41, 0x35, 0x61, // pair 1 (L); pair 0 low bits 0x35
                                           0x40, 0xA1, 0x62, // pair 2; pair 1 carries L sample 0xA1
                                           0x40, 0x00, 0x60, // pair 3; pair 2 low bits 0x00
                                           0x41, 0x35, 0x70, // pair 4 (L); pair 3 low bits 0x35
                                           0x50, 0xC8, 0x50, // pair 5; pair 4 carries L sample 0xC8
                                           0x50, 0x00, 0x50, // pair 6
                                           0x50, 0x00, 0x50, // pair 7 (L)
                                           0x50, 0x07, 0x50, // pair 8; pair 7 carries L sample 0x07
                                           0x00, 0x00};

TEST(LAnalogueStream, CoarsePairsCarryLAndHighBytesOnly) {
    const StreamAcqSettings h = lAnalogueHeader(streamHeader(2), 3, 2);
    const auto d = decodeRange(kStream, h, 0, 9);
    // Pair 0: 12-bit codes on both paths (path 2 keeps four low bits here).
    EXPECT_EQ(d.value(0, 0), 0x4050);
    EXPECT_EQ(d.value(1, 0), P2 + 0x6030);
    // Pair 1 (coarse): 0x4100 lies within 512 of pair 0's 0x4050 and takes it; path 2's 0x6100
    // is 0xD0 from 0x6030 and takes it too.
    EXPECT_EQ(d.value(0, 1), 0x4050);
    EXPECT_EQ(d.value(1, 1), P2 + 0x6030);
    // Pair 2: full codes again, low bits 0x00.
    EXPECT_EQ(d.value(0, 2), 0x4000);
    // Pair 4 (coarse): 0x4100 is near pair 3's 0x4050; 0x7000 is far from 0x6030 and stays.
    EXPECT_EQ(d.value(0, 4), 0x4050);
    EXPECT_EQ(d.value(1, 4), P2 + 0x7000);
    // Pair 7 (coarse) equals its predecessor exactly.
    EXPECT_EQ(d.value(0, 7), 0x5000);
}

TEST(LAnalogueStream, EachSampleTakesTheLSampleAtOrAfterIt) {
    const StreamAcqSettings h = lAnalogueHeader(streamHeader(2), 3, 2);
    const auto d = decodeRange(kStream, h, 0, 9);
    EXPECT_EQ(d.out.LStates,
              (std::vector<std::uint8_t>{0xA1, 0xA1, 0xC8, 0xC8, 0xC8, 0x07, 0x07, 0x07, 0x07}));
}

TEST(LAnalogueStream, RangeAfterTheLastLSampleRepeatsIt) {
    const StreamAcqSettings h = lAnalogueHeader(streamHeader(2), 3, 2);
    const auto d = decodeRange(kStream, h, 8, 9);
    EXPECT_EQ(d.out.LStates, (std::vector<std::uint8_t>{0x07}));
}

TEST(LAnalogueStream, PhaseAboveTheFirstPairCountsFromTheStreamStart) {
    // Phase 2 at pair 0: a truncated remainder of (0 - 2) would put the first L sample at
    // pair 4; the pairs carrying L are 1, 4, 7 from the start of the stream.
    const StreamAcqSettings h = lAnalogueHeader(streamHeader(2), 3, 2);
    const auto fromStart = decodeRange(kStream, h, 0, 2);
    EXPECT_EQ(fromStart.out.LStates, (std::vector<std::uint8_t>{0xA1, 0xA1}));
    EXPECT_EQ(fromStart.value(0, 1), 0x4050);
}

TEST(LAnalogueStream, UntriggeredStreamCarriesLOnTheLastPairOfEachGroup) {
    // Phase 0: pairs 2, 5, 8 carry L.
    const StreamAcqSettings h = lAnalogueHeader(streamHeader(2), 3, 0);
    const auto d = decodeRange(kStream, h, 0, 3);
    EXPECT_EQ(d.out.LStates, (std::vector<std::uint8_t>{0x00, 0x00, 0x00}));
    // Pair 1 is a full pair now (low bits 0xA1); pair 2's coarse 0x4000 lies 0x110 from it.
    EXPECT_EQ(d.value(0, 1), 0x4110);
    EXPECT_EQ(d.value(0, 2), 0x4110);
    EXPECT_EQ(d.value(1, 2), P2 + 0x61A0); // path 2: 0x6200 lies 0x60 from 0x61A0
}

} // namespace
} // namespace harvik
