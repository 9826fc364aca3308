/*
 * Tests the signal statistics: a LevelAccumulator gathers level figures (maximum, minimum, mean,
 * AC), edgeSetup turns those levels into the set-up of an EdgeWalker, whose tally pulseTiming
 * turns into frequency, duty and pulse width for a sample step. blockSignalStats repeats this over
 * a BlockReader block by block, and the tests require the same results for any block size, NaN or
 * empty results for missing data, and an error for a stop, a failed read or a column that does not
 * exist.
 */
#include "chart/signal_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace harvik::chart {
namespace {

// A noisy pulse train: `periods` periods of 7 samples near 5 and 23 near 1, with a 2-sample
// spike in every low stretch, on two columns (the second negated).
std::vector<double> twoColumns(int periods) {
    std::vector<double> one;
    // A fixed seed keeps the noise, and so every expected value, the same from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.1, 0.1);
    for (int p = 0; p < periods; ++p)
        for (int i = 0; i < 30; ++i)
            one.push_back((i < 7 || i == 15 || i == 16 ? 5 : 1) + noise(random));
    std::vector<double> both = one;
    for (double v : one)
        both.push_back(-v);
    return both;
}

// Reads sample ranges of `columns` series stored one after the other.
BlockReader readerOf(const std::vector<double>& values, unsigned columns) {
    const std::uint64_t samples = values.size() / columns;
    // Each block is written column after column, count values per column; the reader refers to
    // values, which must outlive it.
    return [&values, columns, samples](std::uint64_t first, std::uint64_t count,
                                       std::span<double> out) -> Status {
        for (unsigned c = 0; c < columns; ++c)
            for (std::uint64_t i = 0; i < count; ++i)
                out[c * count + i] = values[c * samples + first + i];
        return {};
    };
}

TEST(SignalStats, BlocksOfAnySizeGiveTheResultsOfOneSpan) {
    const std::vector<double> values = twoColumns(40);
    const std::uint64_t samples = values.size() / 2;
    const std::span<const double> first(values.data(), samples);
    LevelAccumulator whole;
    whole.add(first);
    // The reference results come from one pass over the whole first column.
    const SignalLevels l = whole.levels();
    EdgeWalker walker(edgeSetup(l));
    walker.add(first);
    const PulseTiming t = pulseTiming(walker.tally(), 1e-3, ImpLevel::ilHi);
    ASSERT_TRUE(t.Frequency && t.Duty && t.Pulse);
    // A period is 30 samples of 1 ms, 30 ms, giving 1000 / 30 Hz; the high stretch is 7 samples, 7
    // ms, a duty of 7 / 30 of 100 %, so the two-sample spike adds neither a pulse nor high time.
    EXPECT_NEAR(*t.Frequency, 1000.0 / 30, 1e-9);
    EXPECT_NEAR(*t.Duty, 700.0 / 30, 1e-9);
    EXPECT_NEAR(*t.Pulse, 7e-3, 1e-12);

    // Block sizes run from single samples to more than the 1200 samples of a column.
    for (std::uint64_t block : {1, 3, 29, 64, 1000, 5000}) {
        SignalStatsRequest request;
        request.To = samples;
        request.Columns = 2;
        // Results come back in the order of Wanted, so index 1 holds column 0 and index 0 the
        // negated column 1.
        request.Wanted = {1, 0};
        request.Dt = 1e-3;
        request.BlockSamples = block;
        const auto stats = blockSignalStats(readerOf(values, 2), request);
        ASSERT_TRUE(stats) << stats.error();
        ASSERT_EQ(stats->size(), 2u);
        const SignalStats& s = (*stats)[1];
        // Extremes and timing must match exactly and the sums only to rounding, whatever the block
        // size.
        EXPECT_EQ(s.Levels.Maximum, l.Maximum) << block;
        EXPECT_EQ(s.Levels.Minimum, l.Minimum) << block;
        EXPECT_NEAR(s.Levels.Mean, l.Mean, 1e-12) << block;
        EXPECT_NEAR(s.Levels.AC, l.AC, 1e-12) << block;
        EXPECT_EQ(s.Timing.Frequency, t.Frequency) << block;
        EXPECT_EQ(s.Timing.Duty, t.Duty) << block;
        EXPECT_EQ(s.Timing.Pulse, t.Pulse) << block;
        // The negated column: the same timing with the levels' roles swapped.
        const SignalStats& negated = (*stats)[0];
        EXPECT_EQ(negated.Levels.Maximum, -l.Minimum) << block;
        // Negating the signal turns the high time into the low time, so its duty is 100 minus the
        // original's.
        EXPECT_NEAR(*negated.Timing.Duty, 100 - *t.Duty, 1e-9) << block;
    }
}

TEST(SignalStats, MissingValues) {
    // Nothing measured: every level NaN, no timing.
    LevelAccumulator none;
    // An empty span leaves Count at 0 and each level NaN.
    none.add({});
    EXPECT_EQ(none.levels().Count, 0u);
    EXPECT_TRUE(std::isnan(none.levels().Maximum));
    EXPECT_TRUE(std::isnan(none.levels().AC));
    SignalStatsRequest empty;
    // A request from sample 5 to sample 5 reads nothing and gives NaN levels and no frequency.
    empty.From = empty.To = 5;
    empty.Wanted = {0};
    const auto nothing = blockSignalStats(readerOf({}, 1), empty);
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(std::isnan((*nothing)[0].Levels.Mean));
    EXPECT_FALSE((*nothing)[0].Timing.Frequency);

    // A constant: its value is the mean exactly, with no AC, whatever its sum's rounding.
    LevelAccumulator flat;
    const std::vector<double> tenths(1000, 0.1);
    flat.add(tenths);
    flat.add(tenths);
    // 2000 values of 0.1 must give a mean of exactly 0.1 and an AC of exactly 0.
    EXPECT_EQ(flat.levels().Mean, 0.1);
    EXPECT_EQ(flat.levels().AC, 0);

    struct Case {
        const char* what;
        EdgeTally tally;
        double dt;
        ImpLevel level;
        bool frequency, duty, pulse;
    };
    // A step of zero or below gives no time-based figure, only the duty; every figure given must
    // be finite.
    const Case cases[] = {
        {"no edges", {}, 1e-3, ImpLevel::ilHi, false, false, false},
        {"high stretches only", {10, 0, 2, 0}, 1e-3, ImpLevel::ilHi, false, false, true},
        {"low pulses never counted", {10, 0, 2, 0}, 1e-3, ImpLevel::ilLo, false, false, false},
        {"both kinds", {10, 30, 2, 3}, 1e-3, ImpLevel::ilLo, true, true, true},
        {"duplicate times", {10, 30, 2, 3}, 0, ImpLevel::ilHi, false, true, false},
        {"descending times", {10, 30, 2, 3}, -1e-3, ImpLevel::ilHi, false, true, false},
    };
    for (const Case& c : cases) {
        const PulseTiming t = pulseTiming(c.tally, c.dt, c.level);
        EXPECT_EQ(t.Frequency.has_value(), c.frequency) << c.what;
        EXPECT_EQ(t.Duty.has_value(), c.duty) << c.what;
        EXPECT_EQ(t.Pulse.has_value(), c.pulse) << c.what;
        for (const auto& v : {t.Frequency, t.Duty, t.Pulse})
            EXPECT_TRUE(!v || std::isfinite(*v)) << c.what;
    }
}

TEST(SignalStats, StopsAndReadFailures) {
    const std::vector<double> values = twoColumns(10);
    SignalStatsRequest request;
    request.To = values.size() / 2;
    request.Columns = 2;
    request.Wanted = {0};
    request.BlockSamples = 16;

    std::stop_source stop;
    int blocks = 0;
    const BlockReader read = readerOf(values, 2);
    // The stop is requested inside the third read, which still completes; no fourth block is read
    // and the result is Cancelled.
    const auto stopping = [&](std::uint64_t first, std::uint64_t count, std::span<double> out) {
        if (++blocks == 3)
            stop.request_stop();
        return read(first, count, out);
    };
    const auto stopped = blockSignalStats(stopping, request, stop.get_token());
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.kind(), ErrorKind::Cancelled);
    EXPECT_EQ(blocks, 3);

    const auto failing = [](std::uint64_t, std::uint64_t, std::span<double>) -> Status {
        return Error::file("cannot read");
    };
    const auto failed = blockSignalStats(failing, request);
    ASSERT_FALSE(failed);
    // The reader's error text is passed on unchanged.
    EXPECT_EQ(failed.error(), "cannot read");

    // Column 2 does not exist when Columns is 2, which is reported as an internal error.
    request.Wanted = {2};
    EXPECT_EQ(blockSignalStats(read, request).kind(), ErrorKind::Internal);
}

} // namespace
} // namespace harvik::chart
