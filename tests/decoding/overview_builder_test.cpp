// Building the overview of a stream: once over a whole recording (in blocks, with progress and a
// stop), and bit by bit while the stream grows, both equal to an overview of the full decode.

#include "decoding/overview_builder.h"
#include "decoding/stream_layout.h"

#include "decode_helpers.h"
#include "stream_headers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace harvik {
namespace {

using testing::calibratedHeader;
using testing::decodeRange;
using testing::lAnalogueHeader;

// Random bytes; in L-analogue streams the L samples rise with the pair index, so that an L state
// taken from the wrong L sample shows in the minima and maxima.
std::vector<std::uint8_t> streamFor(const StreamAcqSettings& h, std::size_t bytes) {
    // Seeding with the header's ActiveCount gives the same bytes on every run for a header, and
    // different bytes for different channel counts.
    std::mt19937 random(h.ActiveCount);
    std::vector<std::uint8_t> s(bytes);
    for (auto& b : s)
        b = static_cast<std::uint8_t>(random());
    if (lAnalogue(h))
        for (std::size_t pair = 0; 3 * pair + 4 < bytes; ++pair)
            s[3 * pair + 4] = static_cast<std::uint8_t>(pair / lGroup(h));
    return s;
}

// The overview of the whole recording decoded in one piece.
std::unique_ptr<MinMaxOverview> expectedOverview(const std::vector<std::uint8_t>& stream,
                                                 const StreamAcqSettings& h) {
    // Only samples whose bytes have all arrived are counted, so a trailing partial pair is not
    // decoded.
    const std::uint64_t total = RecordedSamples(h, stream.size());
    const auto d = decodeRange(stream, h, 0, static_cast<std::int64_t>(total));
    std::vector<double> values = d.out.Values;
    // The L states go after all channel values, each series' total values one after another, which
    // is the layout append is given here.
    values.insert(values.end(), d.out.LStates.begin(), d.out.LStates.end());
    auto o = std::make_unique<MinMaxOverview>(overviewSeriesCount(h));
    o->append(values, total);
    return o;
}

// For each series, both overviews are asked for 1, 9 and total / 70 columns over samples 3 to
// total, and minima and maxima must be equal. For example, total 70000 gives 1000 columns in the
// last view.
void expectSameColumns(const MinMaxOverview& got, const MinMaxOverview& want) {
    ASSERT_EQ(got.samples(), want.samples());
    const std::uint64_t total = want.samples();
    for (unsigned s = 0; s < want.seriesCount(); ++s)
        for (std::uint64_t columns : {std::uint64_t{1}, std::uint64_t{9}, total / 70}) {
            std::vector<MinMax> a(columns), b(columns);
            ASSERT_TRUE(want.columns(s, 3, total, b));
            ASSERT_TRUE(got.columns(s, 3, total, a));
            for (std::uint64_t i = 0; i < columns; ++i) {
                ASSERT_EQ(a[i].Min, b[i].Min)
                    << "series " << s << " column " << i << "/" << columns;
                ASSERT_EQ(a[i].Max, b[i].Max)
                    << "series " << s << " column " << i << "/" << columns;
            }
        }
}

// lGroup 0 means a plain stream. Otherwise lGroup and phase are passed to lAnalogueHeader.
struct StreamCase {
    unsigned channels;
    unsigned lGroup; // 0: plain
    unsigned phase;
};

// The cases cover one, three and eight channels, each plain and L-analogue, with every phase below
// its group size.
constexpr StreamCase kStreams[] = {{1, 0, 0}, {3, 0, 0},   {8, 0, 0},
                                   {1, 7, 5}, {3, 20, 13}, {8, 2, 1}};

StreamAcqSettings headerFor(const StreamCase& c) {
    const StreamAcqSettings h = calibratedHeader(c.channels);
    return c.lGroup == 0 ? h : lAnalogueHeader(h, c.lGroup, c.phase);
}

TEST(OverviewBuilder, WholeRecordingInBlocksEqualsOneDecode) {
    for (const StreamCase& c : kStreams) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, L group " << c.lGroup);
        const StreamAcqSettings h = headerFor(c);
        // The stream holds 3 * kBlockSamples bytes plus a tail that grows with the channel count,
        // so block boundaries fall differently for each case.
        const auto stream = streamFor(h, 3 * OverviewBuilder::kBlockSamples + 1001 * c.channels);
        MemoryStreamSource source(stream, stream.size());
        MinMaxOverview o(overviewSeriesCount(h));
        std::vector<std::uint64_t> reports;
        // The empty braces pass a default stop token, which never asks to stop, so the whole
        // recording is built.
        ASSERT_TRUE(OverviewBuilder(h, o)
                        .build(source, {},
                               [&](std::uint64_t done, std::uint64_t total) {
                                   EXPECT_EQ(total, RecordedSamples(h, stream.size()));
                                   reports.push_back(done);
                               })
                        .ok());
        expectSameColumns(o, *expectedOverview(stream, h));
        ASSERT_FALSE(reports.empty());
        // Progress must never go backwards, and the last report must equal the samples the
        // overview ended with.
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        EXPECT_EQ(reports.back(), o.samples());
    }
}

TEST(OverviewBuilder, GrowingStreamCaughtUpThenFinishedEqualsOneDecode) {
    for (const StreamCase& c : kStreams) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, L group " << c.lGroup);
        const StreamAcqSettings h = headerFor(c);
        const auto stream = streamFor(h, 200'000 + 7 * c.channels);
        MinMaxOverview o(overviewSeriesCount(h));
        OverviewBuilder builder(h, o);
        // Arrivals in uneven pieces, as the device's blocks and the callback's timing give them.
        for (std::size_t bytes = 1; bytes < stream.size(); bytes += 997 + bytes % 4001) {
            MemoryStreamSource arrived(stream, bytes);
            // catchUp gets the prefix and its complete-sample count. The EXPECT_LE below allows it
            // to fold in fewer samples than have arrived, but never more.
            ASSERT_TRUE(builder.catchUp(arrived, RecordedSamples(h, bytes)).ok());
            EXPECT_LE(o.samples(), RecordedSamples(h, bytes));
        }
        MemoryStreamSource whole(stream, stream.size());
        // build over the whole stream adds whatever catchUp had not yet taken, and the result must
        // equal one full decode.
        ASSERT_TRUE(builder.build(whole).ok());
        expectSameColumns(o, *expectedOverview(stream, h));
    }
}

TEST(OverviewBuilder, StopEndsAfterTheCurrentBlockAndKeepsIt) {
    const StreamAcqSettings h = calibratedHeader(2);
    // With two channels each 3-byte pair is one sample, so this is just under six blocks of
    // samples and leaves work after the first block.
    const auto stream = streamFor(h, 3 * 2 * 3 * OverviewBuilder::kBlockSamples);
    MemoryStreamSource source(stream, stream.size());
    MinMaxOverview o(overviewSeriesCount(h));
    std::stop_source stop;
    stop.request_stop();
    // A stop requested before build starts means no block is decoded, and build still reports
    // success.
    ASSERT_TRUE(OverviewBuilder(h, o).build(source, stop.get_token()).ok());
    EXPECT_EQ(o.samples(), 0u);

    std::stop_source later;
    // Requesting the stop from the first progress report lets the current block finish, so exactly
    // one block is kept.
    ASSERT_TRUE(OverviewBuilder(h, o)
                    .build(source, later.get_token(),
                           [&](std::uint64_t, std::uint64_t) { later.request_stop(); })
                    .ok());
    EXPECT_EQ(o.samples(), OverviewBuilder::kBlockSamples);
    // Building again goes on from there.
    ASSERT_TRUE(OverviewBuilder(h, o).build(source).ok());
    // Equality with RecordedSamples shows the new builder resumed from the overview's count and
    // did not add the first block twice.
    EXPECT_EQ(o.samples(), RecordedSamples(h, stream.size()));
}

TEST(OverviewBuilder, RefusedHeaderIsAnError) {
    StreamAcqSettings h = calibratedHeader(2);
    // This FrameBytes value is refused, so both build and catchUp must fail and leave the overview
    // empty.
    h.FrameBytes = 5;
    const std::vector<std::uint8_t> stream(3000, 0x55);
    MemoryStreamSource source(stream, stream.size());
    MinMaxOverview o(overviewSeriesCount(h));
    EXPECT_FALSE(OverviewBuilder(h, o).build(source).ok());
    EXPECT_FALSE(OverviewBuilder(h, o).catchUp(source, 100).ok());
    EXPECT_EQ(o.samples(), 0u);
}

} // namespace
} // namespace harvik
