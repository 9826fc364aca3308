// The min/max overview against a brute-force min/max over the raw samples: every column equals
// the minimum and maximum of the samples of the entries it overlaps (rounded outward to float),
// whatever the zoom, the edges or the block sizes of the appends, and while a writer appends.

#include "decoding/minmax_overview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace harvik {
namespace {

constexpr unsigned kSeries = 3;
// Three level-2 entries, a few level-0 entries more and a partial entry of 37 samples.
constexpr std::uint64_t kSamples = 3 * 64 * 16 * 16 + 5 * 64 + 37;

// Spikes of one sample at entry edges, inside the partial tail and at the very ends.
constexpr std::uint64_t kSpikes[] = {0,           63, 64, 1023, 1024, 5000, 49151, kSamples - 20,
                                     kSamples - 1};

// Position-major series: noise that floats cannot hold exactly, with single-sample spikes.
std::vector<double> seriesValues(std::uint64_t samples) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> v(kSeries * samples);
    for (auto& x : v)
        x = noise(random);
    for (unsigned s = 0; s < kSeries; ++s)
        for (std::uint64_t at : kSpikes)
            if (at < samples)
                v[s * samples + at] = (at % 2 == 0 ? 1000.0 : -1000.0) * (s + 1) + 0.1;
    return v;
}

MinMax outward(double lo, double hi) {
    float below = static_cast<float>(lo), above = static_cast<float>(hi);
    if (below > lo)
        below = std::nextafter(below, -INFINITY);
    if (above < hi)
        above = std::nextafter(above, INFINITY);
    return {below, above};
}

// What a column must hold: the samples of every entry of the chosen level it overlaps, where
// the samples after the level's last whole entry count as one piece.
MinMax bruteForce(const std::vector<double>& v, std::uint64_t total, unsigned series,
                  std::uint64_t c0, std::uint64_t c1, std::uint64_t entry) {
    const std::uint64_t wholeEnd = total / entry * entry;
    std::uint64_t from = c0 / entry * entry;
    std::uint64_t to = std::min(c1, total);
    to = (to - 1) / entry * entry + entry > wholeEnd ? total : (to - 1) / entry * entry + entry;
    const auto row = v.begin() + static_cast<std::ptrdiff_t>(series * total);
    const auto [lo, hi] = std::minmax_element(row + static_cast<std::ptrdiff_t>(from),
                                              row + static_cast<std::ptrdiff_t>(to));
    return outward(*lo, *hi);
}

// The coarsest entry no wider than the narrowest column.
std::uint64_t entryFor(std::uint64_t first, std::uint64_t last, std::uint64_t columns) {
    std::uint64_t entry = kOverviewFirstLevel;
    while (entry * kOverviewLevelFactor <= (last - first) / columns)
        entry *= kOverviewLevelFactor;
    return entry;
}

std::unique_ptr<MinMaxOverview> overviewOf(const std::vector<double>& v, std::uint64_t total,
                                           std::uint64_t block) {
    auto o = std::make_unique<MinMaxOverview>(kSeries);
    std::vector<double> part;
    for (std::uint64_t at = 0; at < total; at += block) {
        const std::uint64_t count = std::min(block, total - at);
        part.clear();
        for (unsigned s = 0; s < kSeries; ++s)
            part.insert(part.end(), v.begin() + static_cast<std::ptrdiff_t>(s * total + at),
                        v.begin() + static_cast<std::ptrdiff_t>(s * total + at + count));
        o->append(part, count);
    }
    return o;
}

struct ColumnCase {
    std::uint64_t first, last, columns;
};

constexpr ColumnCase kColumnCases[] = {
    {0, kSamples, 1},                     // the whole recording in one column
    {0, kSamples, 100},                   // level 1, tail in the last column
    {1, kSamples - 1, 7},                 // unaligned edges, level 2
    {13, 13 + 64 * 50, 50},               // exactly one level-0 entry per column
    {13, 13 + 64 * 50 + 49, 50},          // columns of 64 and 65 samples
    {5000, 5000 + 64 * 16 * 3 + 5, 3},    // level 1 inside the recording
    {kSamples - 2000, kSamples, 20},      // the partial tail at level 0
    {kSamples - 20000, kSamples, 5},      // the tail of level 2 mixes levels
    {0, 3 * 64 * 16 * 16, 3},             // exactly level-2 entries
    {kSamples - 640, kSamples + 640, 20}, // columns past the end get nothing
    {0, kSamples, 768},                   // the widest column count that still fits
    {100, 100 + 64 * 700, 700}            // columns of exactly 64
};

class OverviewColumns : public ::testing::Test {
protected:
    static const std::vector<double>& values() {
        static const std::vector<double> v = seriesValues(kSamples);
        return v;
    }
};

TEST_F(OverviewColumns, EveryColumnEqualsBruteForceOverItsEntries) {
    const auto o = overviewOf(values(), kSamples, kSamples);
    ASSERT_EQ(o->samples(), kSamples);
    for (const ColumnCase& c : kColumnCases) {
        const std::uint64_t entry = entryFor(c.first, c.last, c.columns);
        for (unsigned s = 0; s < kSeries; ++s) {
            std::vector<MinMax> out(c.columns);
            ASSERT_TRUE(o->columns(s, c.first, c.last, out)) << c.first << " " << c.last;
            const std::uint64_t span = c.last - c.first;
            for (std::uint64_t i = 0; i < c.columns; ++i) {
                const std::uint64_t c0 = c.first + span * i / c.columns;
                const std::uint64_t c1 = c.first + span * (i + 1) / c.columns;
                SCOPED_TRACE(::testing::Message() << "[" << c.first << ", " << c.last << ") / "
                                                  << c.columns << " series " << s << " column " << i
                                                  << " [" << c0 << ", " << c1 << ")");
                if (c0 >= kSamples) {
                    EXPECT_TRUE(std::isnan(out[i].Min) && std::isnan(out[i].Max));
                    continue;
                }
                const MinMax want = bruteForce(values(), kSamples, s, c0, c1, entry);
                EXPECT_EQ(out[i].Min, want.Min);
                EXPECT_EQ(out[i].Max, want.Max);
            }
        }
    }
}

TEST_F(OverviewColumns, SingleSampleSpikeShowsAtEveryZoom) {
    const auto o = overviewOf(values(), kSamples, kSamples);
    for (std::uint64_t columns : {1u, 2u, 3u, 10u, 99u, 500u, 768u}) {
        std::vector<MinMax> out(columns);
        ASSERT_TRUE(o->columns(1, 0, kSamples, out));
        for (std::uint64_t at : kSpikes) {
            const double spike = values()[kSamples + at];
            std::uint64_t i = 0;
            while (kSamples * (i + 1) / columns <= at)
                ++i;
            const MinMax column = out[i];
            EXPECT_TRUE(column.Min <= spike && spike <= column.Max)
                << "spike at " << at << " with " << columns << " columns";
        }
    }
}

TEST_F(OverviewColumns, AppendsInAnyBlockSizeGiveTheSameColumns) {
    const auto whole = overviewOf(values(), kSamples, kSamples);
    for (std::uint64_t block : {1u, 7u, 63u, 64u, 65u, 1000u, 4096u, 12345u}) {
        const auto parts = overviewOf(values(), kSamples, block);
        ASSERT_EQ(parts->samples(), kSamples);
        for (const ColumnCase& c : kColumnCases) {
            std::vector<MinMax> want(c.columns), got(c.columns);
            ASSERT_TRUE(whole->columns(2, c.first, c.last, want));
            ASSERT_TRUE(parts->columns(2, c.first, c.last, got));
            for (std::uint64_t i = 0; i < c.columns; ++i) {
                if (std::isnan(want[i].Min)) {
                    EXPECT_TRUE(std::isnan(got[i].Min));
                    continue;
                }
                EXPECT_EQ(got[i].Min, want[i].Min) << "block " << block << " column " << i;
                EXPECT_EQ(got[i].Max, want[i].Max) << "block " << block << " column " << i;
            }
        }
    }
}

TEST_F(OverviewColumns, RefusesWhatItCannotAnswer) {
    const auto o = overviewOf(values(), kSamples, kSamples);
    std::vector<MinMax> ten(10, MinMax{1, 2});
    EXPECT_FALSE(o->columns(0, 0, 639, ten)) << "a column of 63 samples";
    EXPECT_TRUE(o->columns(0, 0, 640, ten));
    EXPECT_FALSE(o->columns(kSeries, 0, kSamples, ten)) << "no such series";
    EXPECT_FALSE(o->columns(0, 100, 100, ten)) << "empty range";
    EXPECT_FALSE(o->columns(0, 0, kSamples, std::span<MinMax>{})) << "no columns";
    std::vector<MinMax> kept(10, MinMax{1, 2});
    EXPECT_FALSE(o->columns(0, 5, 600, kept));
    EXPECT_EQ(kept[0].Min, 1);
}

TEST(Overview, FewerSamplesThanOneEntryAreAnsweredFromTheTail) {
    MinMaxOverview o(1);
    const std::vector<double> v = {3, -2, 7.5, 1};
    o.append(v, v.size());
    std::vector<MinMax> out(2);
    ASSERT_TRUE(o.columns(0, 0, 128, out));
    EXPECT_EQ(out[0].Min, -2);
    EXPECT_EQ(out[0].Max, 7.5);
    EXPECT_TRUE(std::isnan(out[1].Min));
}

TEST(Overview, ShortValueSpanAppendsNothing) {
    MinMaxOverview o(2);
    const std::vector<double> v(127, 1.0);
    o.append(v, 64);
    EXPECT_EQ(o.samples(), 0u);
}

TEST(Overview, NegativeSensorGainSwapsTheEnds) {
    const MinMax scaled = scaledMinMax({-1, 3}, -2, 10);
    EXPECT_EQ(scaled.Min, 4);
    EXPECT_EQ(scaled.Max, 12);
}

// One writer appends a ramp (value = sample index) while a reader queries: every answer must
// cover its columns' samples and nothing that was not yet appended before the query started.
TEST(Overview, ReadersQueryWhileTheWriterAppends) {
    constexpr std::uint64_t kTotal = 1 << 20;
    constexpr std::uint64_t kBlock = 777;
    MinMaxOverview o(1);
    std::atomic<bool> done{false};
    std::jthread writer([&] {
        std::vector<double> block(kBlock);
        for (std::uint64_t at = 0; at < kTotal; at += kBlock) {
            const std::uint64_t count = std::min(kBlock, kTotal - at);
            for (std::uint64_t i = 0; i < count; ++i)
                block[i] = static_cast<double>(at + i);
            o.append(block, count);
        }
        done = true;
    });
    std::vector<MinMax> out(16);
    std::uint64_t previous = 0;
    while (!done) {
        const std::uint64_t seen = o.samples();
        ASSERT_GE(seen, previous);
        previous = seen;
        if (seen < 64 * out.size())
            continue;
        ASSERT_TRUE(o.columns(0, 0, seen, out));
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double c0 = static_cast<double>(seen * i / out.size());
            const double c1 = static_cast<double>(seen * (i + 1) / out.size());
            ASSERT_LE(out[i].Min, c0);
            ASSERT_GE(out[i].Max, c1 - 1);
            ASSERT_GE(out[i].Min, 0);
        }
    }
    EXPECT_EQ(o.samples(), kTotal);
}

} // namespace
} // namespace harvik
