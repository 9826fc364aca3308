// Samples contained in a number of stream bytes, and where a channel's values sit.

#include "decoding/decode_samples.h"
#include "decoding/stream_layout.h"
#include "reference_decoder.h"
#include "stream_headers.h"

#include <gtest/gtest.h>

namespace harvik {
namespace {

using testing::completeSamples;
using testing::streamHeader;

TEST(RecordedSamples, CountsExactlyTheSamplesWhoseLowBitsArrived) {
    for (unsigned n = 1; n <= 8; ++n) {
        const StreamAcqSettings h = streamHeader(n);
        for (std::uint64_t bytes = 0; bytes < 40 * n; ++bytes)
            EXPECT_EQ(RecordedSamples(h, bytes), completeSamples(n, bytes))
                << n << " channels, " << bytes << " bytes";
    }
}

TEST(RecordedSamples, LastPairWaitsForTheNextStepsMiddleByte) {
    // One channel: pair k holds samples 2k and 2k + 1 and needs byte 3k + 4.
    const StreamAcqSettings h = streamHeader(1);
    EXPECT_EQ(RecordedSamples(h, 4), 0u);
    EXPECT_EQ(RecordedSamples(h, 5), 2u);
    EXPECT_EQ(RecordedSamples(h, 10), 4u);
    EXPECT_EQ(RecordedSamples(h, 11), 6u);
    // Three channels: sample 0 ends with pair 1 (bytes 0-7), sample 1 with pair 2 (0-10).
    const StreamAcqSettings three = streamHeader(3);
    EXPECT_EQ(RecordedSamples(three, 7), 0u);
    EXPECT_EQ(RecordedSamples(three, 8), 1u);
    EXPECT_EQ(RecordedSamples(three, 11), 2u);
}

TEST(RecordedSamples, HoldsSixtyFourBitCounts) {
    const StreamAcqSettings h = streamHeader(2);
    const std::uint64_t frames = std::uint64_t{3} << 32; // 18 GiB of stream
    EXPECT_EQ(RecordedSamples(h, frames * 6 + 2), frames * 2);
}

TEST(RecordedSamples, HeaderWithoutFrameSizeHoldsNothing) {
    StreamAcqSettings h;
    EXPECT_EQ(RecordedSamples(h, 1000), 0u);
}

TEST(PositionOfChannel, FindsTheChannelInOrderAndItsFirstValue) {
    const StreamAcqSettings h = streamHeader(3); // channels 5, 1, 3
    SampleRequest request;
    request.Settings = &h;
    request.Count = 100;
    EXPECT_EQ(PositionOfChannel(5, request), 0u);
    EXPECT_EQ(PositionOfChannel(1, request), 1u);
    EXPECT_EQ(PositionOfChannel(3, request), 2u);
    EXPECT_EQ(PositionOfChannel(0, request), 0u); // not recorded
    EXPECT_EQ(ValuesIndexOfChannel(3, request), 200u);
}

} // namespace
} // namespace harvik
