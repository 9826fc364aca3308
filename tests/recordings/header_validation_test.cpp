// Headers from files or from the device are checked before their samples are used.

#include "header_samples.h"
#include "recordings/messages.h"
#include "recordings/osc_acq_settings.h"
#include "recordings/stream_acq_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace harvik {
namespace {

using testing::validStreamHeader;
using testing::validSweepHeader;

// Non-finite values used to spoil rate, offset and gain fields.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Headers from 1 to 8 channels must all pass, and DoubleRate with one channel too.
TEST(SweepHeaderValidation, WellFormedHeadersAreAccepted) {
    for (std::uint8_t n = 1; n <= 8; ++n) {
        const auto h = validSweepHeader(n);
        EXPECT_TRUE(validate(h)) << int(n) << " channels";
    }
    auto doubleRate = validSweepHeader(1);
    doubleRate.DoubleRate = 1;
    EXPECT_TRUE(validate(doubleRate));
    // The largest sweep the device returns: 8 channels x 32768 steps x 2 bytes.
    EXPECT_TRUE(validate(validSweepHeader(8, kMaxSweepBytes / 16)));
    // These lengths are derived from kMaxSweepBytes so that the largest sweeps stay accepted.
    EXPECT_TRUE(validate(validSweepHeader(1, kMaxSweepBytes / 2)));
}

// A fault label for the failure message and a function that spoils one field.
template <class Header> struct FaultCase {
    const char* fault;
    std::function<void(Header&)> spoil;
};
using SweepCase = FaultCase<OscAcqSettings>;
using StreamCase = FaultCase<StreamAcqSettings>;

// Each case spoils one field of a valid header; the reader's message must refuse it.
template <class Header, std::size_t N>
void expectEachFaultRefused(const Header& valid, const FaultCase<Header> (&cases)[N]) {
    // If the base header were refused already, refusing each spoiled copy would prove nothing.
    ASSERT_TRUE(validate(valid));
    for (const auto& c : cases) {
        // Each case spoils a fresh copy, so faults never stack.
        Header h = valid;
        c.spoil(h);
        const Status status = validate(h);
        ASSERT_FALSE(status) << c.fault;
        // Every fault must give the same process-data message, not a field-specific one.
        EXPECT_EQ(status.error(), kProcessDataMessage) << c.fault;
    }
}

TEST(SweepHeaderValidation, EachBadFieldIsRejected) {
    // The base is a 3-channel header: Order {5, 1, 3}, group size 4, Length 1000, TotalBytes 2 x 4
    // x 1000 = 8000.
    const SweepCase cases[] = {
        {"no channel",
         [](auto& h) {
             h.ActiveCount = 0;
         }},
        {"nine channels",
         [](auto& h) {
             h.ActiveCount = 9;
         }},
        {"group size 3",
         [](auto& h) {
             // Three channels pad to a group of 4, so 3 is refused even though it equals the
             // channel count.
             h.GroupSize = 3;
         }},
        {"group size 8 for 3 channels",
         [](auto& h) {
             h.GroupSize = 8;
         }},
        {"group size 2 for 3 channels",
         [](auto& h) {
             h.GroupSize = 2;
         }},
        {"fewer enabled than active",
         [](auto& h) {
             // Disabling channel 3 leaves two channels enabled for three active ones.
             h.Enabled[h.Order[2]] = 0;
         }},
        {"more enabled than active",
         [](auto& h) {
             // Channel 6 is not among 5, 1, 3, so four channels are enabled.
             h.Enabled[6] = 1;
         }},
        {"order entry 8",
         [](auto& h) {
             h.Order[1] = 8;
         }},
        {"order entry 255",
         [](auto& h) {
             h.Order[2] = 255;
         }},
        {"order names a channel not enabled",
         [](auto& h) {
             // 6 is a valid channel index but is not enabled.
             h.Order[1] = 6;
         }},
        {"order names a channel twice",
         [](auto& h) {
             // Order becomes {5, 1, 5} while the enabled count still matches, so only a duplicate
             // check catches it.
             h.Order[2] = h.Order[0];
         }},
        {"zero rate",
         [](auto& h) {
             h.Rate = 0;
         }},
        {"negative rate",
         [](auto& h) {
             h.Rate = -1000;
         }},
        {"NaN rate",
         [](auto& h) {
             h.Rate = kNaN;
         }},
        {"infinite rate",
         [](auto& h) {
             h.Rate = kInf;
         }},
        {"zero length",
         [](auto& h) {
             h.Length = 0;
             // TotalBytes is zeroed too, so the refusal comes from the zero length itself and not
             // from a size mismatch.
             h.TotalBytes = 0;
         }},
        {"total bytes off by two",
         [](auto& h) {
             // 8002 against the expected 8000.
             h.TotalBytes += 2;
         }},
        {"total bytes without padding",
         [](auto& h) {
             // 6000 ignores the padding position: group 4 needs 8000.
             h.TotalBytes = 2 * 3 * h.Length;
         }},
        {"more than the sample buffer",
         [](auto& h) {
             h.Length = kMaxSweepBytes / 8 + 1;
             // TotalBytes stays consistent with group 4 (2 x 4 x Length) but lies just over the
             // buffer limit.
             h.TotalBytes = 8 * h.Length;
         }},
        {"total bytes wrap around 32 bits",
         [](auto& h) {
             // 2 x 4 x 0x20000000 = 0x100000000, which is 0 in 32 bits. TotalBytes 0 matches the
             // wrapped product, so the check must be made in wider arithmetic.
             h.Length = 0x20000000;
             h.TotalBytes = 0;
         }},
        {"double rate with three channels",
         [](auto& h) {
             // DoubleRate is accepted only with a single channel.
             h.DoubleRate = 1;
         }},
        {"NaN offset on path 1",
         [](auto& h) {
             // Positions 0 to 2 are in use with three channels, so each of these spoils a value
             // the reader would apply.
             h.Offset1[0] = kNaN;
         }},
        {"infinite offset on path 2",
         [](auto& h) {
             h.Offset2[1] = -kInf;
         }},
        {"NaN gain on path 1",
         [](auto& h) {
             h.Gain1[2] = kNaN;
         }},
        {"infinite gain on path 2",
         [](auto& h) {
             h.Gain2[2] = kInf;
         }},
    };
    expectEachFaultRefused(validSweepHeader(3), cases);
}

TEST(SweepHeaderValidation, UnusedPositionsMayHoldAnything) {
    // Only the first ActiveCount positions are checked: Order[3] is the padding slot of group 4,
    // and positions 3 to 7 of the calibration arrays are unused.
    auto h = validSweepHeader(3);
    h.Order[3] = 200; // padding position of group size 4
    h.Offset1[3] = kNaN;
    h.Gain2[7] = kInf;
    EXPECT_TRUE(validate(h));
}

TEST(SweepHeaderValidation, DoubleRateNeedsOneChannel) {
    auto two = validSweepHeader(2);
    two.DoubleRate = 1;
    EXPECT_FALSE(validate(two));
}

TEST(StreamHeaderValidation, WellFormedHeadersAreAccepted) {
    for (std::uint8_t n = 1; n <= 8; ++n)
        EXPECT_TRUE(validate(validStreamHeader(n))) << int(n) << " channels";
    auto lAnalogue = validStreamHeader(2);
    // The group sits in the high byte and the phase in the bits from 2 up: 0x14 >> 2 = 5.
    lAnalogue.LogicWord = 0x0A00 | kLogicWordAnalogue | 0x14; // group 10, phase 5
    EXPECT_TRUE(validate(lAnalogue));
    auto lLogic = validStreamHeader(2);
    lLogic.LogicWord = 0x0001; // a threshold above 0 V, no analogue L: no group needed
    EXPECT_TRUE(validate(lLogic));
}

TEST(StreamHeaderValidation, SizesFollowTheChannelCount) {
    // PairBytes = round((n + n mod 2) x 1.5) + 2.
    constexpr std::uint32_t kPairBytes[] = {0, 5, 5, 8, 8, 11, 11, 14, 14};
    for (std::uint8_t n = 1; n <= 8; ++n) {
        EXPECT_EQ(frameBytesFor(n), 3u * n);
        EXPECT_EQ(pairBytesFor(n), kPairBytes[n]) << int(n);
    }
}

TEST(StreamHeaderValidation, EachBadFieldIsRejected) {
    // The base is a 3-channel stream header: FrameBytes 9, FrameBytesPlus2 11, PairBytes 8.
    const StreamCase cases[] = {
        {"no channel",
         [](auto& h) {
             h.ActiveCount = 0;
         }},
        {"no channel enabled either",
         [](auto& h) {
             h.ActiveCount = 0;
             h.Enabled = {};
         }},
        {"nine channels",
         [](auto& h) {
             h.ActiveCount = 9;
         }},
        {"active count disagrees with Enabled",
         [](auto& h) {
             h.Enabled[6] = 1;
         }},
        {"order entry 8",
         [](auto& h) {
             h.Order[0] = 8;
         }},
        {"order names a channel twice",
         [](auto& h) {
             h.Order[1] = h.Order[0];
         }},
        {"frame bytes",
         [](auto& h) {
             // 8 against the required 9.
             h.FrameBytes = 8;
         }},
        {"frame bytes plus two",
         [](auto& h) {
             h.FrameBytesPlus2 = h.FrameBytes;
         }},
        {"pair bytes",
         [](auto& h) {
             // 7 against the required 8.
             h.PairBytes = 7;
         }},
        {"zero rate",
         [](auto& h) {
             h.Rate = 0;
         }},
        {"NaN rate",
         [](auto& h) {
             h.Rate = kNaN;
         }},
        {"infinite rate",
         [](auto& h) {
             h.Rate = kInf;
         }},
        {"zero input L group",
         [](auto& h) {
             // The analogue flag with a zero group byte is refused, while a word without the flag
             // needs no group.
             h.LogicWord = kLogicWordAnalogue | 0x00FC;
         }},
        {"NaN offset",
         [](auto& h) {
             h.Offset2[2] = kNaN;
         }},
        {"infinite gain",
         [](auto& h) {
             h.Gain1[1] = kInf;
         }},
    };
    expectEachFaultRefused(validStreamHeader(3), cases);
}

TEST(StreamHeaderValidation, InputLWordParts) {
    StreamAcqSettings h;
    // 0x0C02 | 0x1C = 0x0C1E. Its high byte gives group 12.
    h.LogicWord = 0x0C02 | (7 << 2);
    EXPECT_TRUE(lAnalogue(h));
    EXPECT_EQ(lGroup(h), 12);
    // The only bit 0xFFFD lacks is 0x0002, and the word still reads as not analogue, so the flag
    // check depends on that bit.
    h.LogicWord = 0xFFFD;
    EXPECT_FALSE(lAnalogue(h));
}

} // namespace
} // namespace harvik
