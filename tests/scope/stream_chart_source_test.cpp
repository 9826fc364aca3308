// A finished recorder stream as the chart reads it: the overview built on the worker is stored
// in the overview cache and read from there once settled, a second open takes the entry without
// building, and a live run's overview is stored for the file it was saved to. Every way gives
// the columns the overview of the whole stream gives, in the channels' units.

#include "scope/stream_chart_source.h"

#include "../decoding/stream_headers.h"
#include "decoding/stream_layout.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace harvik::scope {
namespace {

constexpr unsigned kChannels = 3;
const std::vector<SeriesScale> kScales = {{2, 1}, {-1, 0}, {0.5, -3}, {1, 0}};

class StreamChartSourceTest : public ::testing::Test {
protected:
    StreamChartSourceTest() : header(testing::calibratedHeader(kChannels)) {
        std::mt19937 random(4);
        bytes.resize(600'000);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        samples = RecordedSamples(header, bytes.size());
        header.RecordedBytes = static_cast<std::uint32_t>(bytes.size());
        header.RecordedSamples = static_cast<std::uint32_t>(samples);
    }

    std::unique_ptr<StreamSource> memory() const {
        return std::make_unique<MemoryStreamSource>(bytes, bytes.size());
    }
    std::unique_ptr<StreamChartSource> finished(const OverviewCacheSlot& slot) const {
        auto source = std::make_unique<StreamChartSource>(header, kScales);
        source->finish(memory(), memory(), samples, slot);
        return source;
    }
    static void waitForBuild(StreamChartSource& source) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (source.buildProgress().building && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(source.buildProgress().building);
    }
    // Whole views and one close view of every series, against a source built without a cache.
    void expectColumnsOfTheWholeStream(const StreamChartSource& got) {
        ASSERT_EQ(got.samples(), samples);
        if (!reference) {
            reference = finished({});
            waitForBuild(*reference);
            reference->settle();
        }
        for (unsigned s = 0; s <= kChannels; ++s)
            for (auto [first, last, k] : {std::tuple{0ul, samples, 300ul},
                                          {0ul, samples, 7ul},
                                          {1000ul, 1000ul + 64 * 50, 50ul}}) {
                std::vector<MinMax> a(k), b(k);
                ASSERT_TRUE(got.columns(s, first, last, a));
                ASSERT_TRUE(reference->columns(s, first, last, b));
                for (std::size_t i = 0; i < k; ++i) {
                    ASSERT_EQ(a[i].Min, b[i].Min) << s << " column " << i;
                    ASSERT_EQ(a[i].Max, b[i].Max) << s << " column " << i;
                }
            }
    }

    StreamAcqSettings header;
    std::vector<std::uint8_t> bytes;
    std::uint64_t samples = 0;
    test::TempDir dir;
    OverviewCache cache{dir / "overviews", kDefaultOverviewCacheBytes};
    const RecordingIdentity identity{1234, 5678, 9};
    std::unique_ptr<StreamChartSource> reference;
};

TEST_F(StreamChartSourceTest, BuiltOverviewIsStoredAndReadFromTheCache) {
    const auto source = finished({&cache, identity});
    waitForBuild(*source);
    const OverviewBuildProgress done = source->buildProgress();
    EXPECT_EQ(done.done, samples);
    EXPECT_EQ(done.total, samples);
    EXPECT_TRUE(std::filesystem::exists(cache.entryPath(identity)));
    EXPECT_TRUE(source->settle());
    EXPECT_FALSE(source->settle()) << "settled once";
    expectColumnsOfTheWholeStream(*source);

    // The next open takes the entry: nothing to build.
    const auto again = finished({&cache, identity});
    EXPECT_FALSE(again->buildProgress().building);
    EXPECT_EQ(again->buildProgress().done, samples);
    expectColumnsOfTheWholeStream(*again);
}

TEST_F(StreamChartSourceTest, LiveRunOverviewIsStoredForTheSavedFile) {
    StreamChartSource source(header, kScales);
    const std::uint64_t half = RecordedSamples(header, bytes.size() / 2);
    ASSERT_TRUE(source.grow(std::make_unique<MemoryStreamSource>(bytes, bytes.size() / 2), half));
    // Not complete before the run is finished and its last samples are in.
    EXPECT_FALSE(source.storeOverview(cache, identity));
    source.finish(memory(), memory(), samples);
    waitForBuild(source);
    EXPECT_TRUE(source.storeOverview(cache, identity));
    EXPECT_TRUE(std::filesystem::exists(cache.entryPath(identity)));
    expectColumnsOfTheWholeStream(source);
    EXPECT_NE(cache.find(identity, kChannels + 1, samples), nullptr);
}

TEST_F(StreamChartSourceTest, DestroyedWhileBuildingStopsTheWorker) {
    std::vector<std::uint8_t> large(20'000'000, 0x5a);
    StreamAcqSettings h = header;
    h.RecordedBytes = static_cast<std::uint32_t>(large.size());
    h.RecordedSamples = static_cast<std::uint32_t>(RecordedSamples(h, large.size()));
    auto source = std::make_unique<StreamChartSource>(h, kScales);
    source->finish(std::make_unique<MemoryStreamSource>(large, large.size()),
                   std::make_unique<MemoryStreamSource>(large, large.size()), h.RecordedSamples,
                   {&cache, identity});
    EXPECT_TRUE(source->buildProgress().building);
    // The worker ends after its current block; the source goes without waiting for the rest.
    source.reset();
}

// A finished stream given a reader factory has detached readers: decoders of their own that
// read what the source reads, even after the source is gone; a live run has none.
TEST_F(StreamChartSourceTest, DetachedReadersOfAFinishedStream) {
    auto source = std::make_unique<StreamChartSource>(header, kScales);
    const std::uint64_t half = RecordedSamples(header, bytes.size() / 2);
    ASSERT_TRUE(source->grow(std::make_unique<MemoryStreamSource>(bytes, bytes.size() / 2), half));
    EXPECT_EQ(source->detachedReader(), nullptr);
    source->finish(memory(), memory(), samples, {}, [this] { return memory(); });
    auto reader = source->detachedReader();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->seriesCount(), source->seriesCount());
    ASSERT_EQ(reader->samples(), samples);
    constexpr std::uint64_t first = 1234, count = 5000;
    std::vector<double> expected((kChannels + 1) * count), got(expected.size());
    ASSERT_TRUE(source->read(first, count, expected));
    source.reset();
    ASSERT_TRUE(reader->read(first, count, got));
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace harvik::scope
