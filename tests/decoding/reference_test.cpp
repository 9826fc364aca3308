// The fast decoder against the slow walk on random streams, for every channel count, plain and
// L-analogue: any range [a, b) equals the slice [a, b) of the whole recording, wherever it
// starts and however many windows it needs.

#include "decode_helpers.h"
#include "reference_decoder.h"
#include "stream_headers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace harvik {
namespace {

using testing::calibratedHeader;
using testing::completeSamples;
using testing::decodeRange;
using testing::lAnalogueHeader;
using testing::referenceDecode;

std::vector<std::uint8_t> randomStream(std::size_t bytes, std::mt19937& random) {
    std::vector<std::uint8_t> s(bytes);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : s)
        b = static_cast<std::uint8_t>(byte(random));
    return s;
}

// Codes of neighbouring pairs close together, so that L-analogue coarse codes often fall within
// reach of the previous full code.
std::vector<std::uint8_t> slowStream(std::size_t bytes, std::mt19937& random) {
    std::vector<std::uint8_t> s = randomStream(bytes, random);
    for (std::size_t i = 3; i < s.size(); i += 3)
        s[i] = static_cast<std::uint8_t>(s[i - 3] + (s[i] % 3) - 1);
    return s;
}

void expectSlice(const std::vector<std::uint8_t>& stream, const StreamAcqSettings& h,
                 const testing::ReferenceDecode& whole, std::uint64_t total, std::uint64_t a,
                 std::uint64_t b) {
    const auto d =
        decodeRange(stream, h, static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
    ASSERT_EQ(d.request.First, a);
    ASSERT_EQ(d.request.Count, b - a);
    const unsigned n = h.ActiveCount;
    for (unsigned m = 0; m < n; ++m)
        for (std::uint64_t i = a; i < b; ++i)
            ASSERT_EQ(d.value(m, i - a), whole.values[m * total + i])
                << "position " << m << " sample " << i << " of [" << a << ", " << b << ")";
    for (std::uint64_t i = a; i < b; ++i)
        ASSERT_EQ(d.out.LStates[i - a], whole.lStates[i])
            << "L state " << i << " of [" << a << ", " << b << ")";
}

void checkRanges(const std::vector<std::uint8_t>& stream, const StreamAcqSettings& h,
                 std::mt19937& random) {
    const std::uint64_t total = completeSamples(h.ActiveCount, stream.size());
    const auto whole = referenceDecode(stream, h, total);
    expectSlice(stream, h, whole, total, 0, total);
    std::uniform_int_distribution<std::uint64_t> at(0, total - 1);
    for (int trial = 0; trial < 40; ++trial) {
        const std::uint64_t x = at(random), y = at(random);
        expectSlice(stream, h, whole, total, std::min(x, y), std::max(x, y) + 1);
    }
    for (std::uint64_t a = 0; a < 6; ++a) // the first and last few samples
        for (std::uint64_t b = total - 5; b <= total; ++b)
            expectSlice(stream, h, whole, total, a, b);
}

class AgainstReference : public ::testing::TestWithParam<unsigned> {};

TEST_P(AgainstReference, PlainRangesEqualSlicesOfTheWhole) {
    const unsigned n = GetParam();
    std::mt19937 random(n);
    // Long enough for several decode windows.
    checkRanges(randomStream(200'000 + n, random), calibratedHeader(n), random);
}

TEST_P(AgainstReference, LAnalogueRangesEqualSlicesOfTheWhole) {
    const unsigned n = GetParam();
    std::mt19937 random(100 + n);
    struct Group {
        unsigned g, phase;
    };
    // Phases 0 (untriggered) to g and beyond; groups that divide the frame make every
    // appearance of some positions coarse; long groups whose pattern takes many frames to repeat.
    for (const Group lg : {Group{2, 0}, Group{2, 2}, Group{3, 1}, Group{7, 5}, Group{20, 13},
                           Group{n, 1}, Group{20, 63}, Group{37, 11}, Group{64, 40}})
        checkRanges(slowStream(70'000 + 3 * n, random),
                    lAnalogueHeader(calibratedHeader(n), lg.g, lg.phase), random);
}

INSTANTIATE_TEST_SUITE_P(Channels, AgainstReference, ::testing::Range(1u, 9u));

} // namespace
} // namespace harvik
