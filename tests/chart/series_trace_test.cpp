/*
 * Tests traceView, which turns sample columns into one drawable trace per series for a view
 * window: a polyline of pixel X and value Y when there are few samples per pixel, or a min/max
 * band per pixel column when there are many. Each trace test runs on the raw samples and on the
 * source's overview where parameterised, and the spike must stay in its own column at both zoom
 * levels. The axis tests check grid step choice and the linear value/pixel mapping.
 */
#include "chart/axis_scale.h"
#include "chart/series_trace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::chart {
namespace {

// Two series: a single-sample spike on zero, and a square wave of `period` samples (-1 / +1).
MemorySampleSource signals(std::uint64_t samples, std::uint64_t spikeAt, std::uint64_t period,
                           bool overview) {
    // Values are stored series after series: the spike series first, then the square wave from
    // index samples.
    std::vector<double> values(2 * samples, 0.0);
    values[spikeAt] = 7;
    for (std::uint64_t i = 0; i < samples; ++i)
        values[samples + i] = (i / (period / 2)) % 2 == 0 ? -1 : 1;
    return MemorySampleSource(2, std::move(values), overview);
}

class Traces : public ::testing::TestWithParam<bool> {};

TEST_P(Traces, ASpikeShowsInItsColumnAtEveryZoom) {
    for (const std::uint64_t samples : {std::uint64_t{5000}, std::uint64_t{1'000'000}}) {
        const std::uint64_t spike = samples / 2 + 17;
        auto source = signals(samples, spike, 20, GetParam());
        const ViewWindow view{0, static_cast<double>(samples), 250};
        auto traces = traceView(source, view);
        ASSERT_TRUE(traces) << traces.error();
        const SeriesTrace& t = (*traces)[0];
        ASSERT_TRUE(t.Columns);
        // The spike's column comes from the same view mapping that traceView uses.
        const auto column = static_cast<std::size_t>(view.pixelOf(static_cast<double>(spike)));
        // The overview's columns may reach one entry into their neighbours, never further.
        for (std::size_t c = 0; c < t.Bands.size(); ++c) {
            // With the overview a column may also hold its neighbours' extremes, so the column
            // next to the spike may reach 7 or stay 0, and only the ones further off must read 0.
            const std::size_t distance = c > column ? c - column : column - c;
            if (distance == 0) {
                EXPECT_EQ(t.Bands[c].Max, 7) << samples << " column " << c;
            } else if (distance > 1) {
                EXPECT_EQ(t.Bands[c].Max, 0) << samples << " column " << c;
            }
            EXPECT_EQ(t.Bands[c].Min, 0) << samples << " column " << c;
        }
    }
}

TEST_P(Traces, SquareWaveFillsEveryColumnFromLowToHigh) {
    auto source = signals(200'000, 0, 64, GetParam());
    // 100 000 samples over 400 pixels is 250 samples a column, several 64-sample periods, so each
    // column holds both levels.
    auto traces = traceView(source, {1000, 101'000, 400}); // 250 samples per pixel
    ASSERT_TRUE(traces);
    for (const MinMax& band : (*traces)[1].Bands) {
        EXPECT_EQ(band.Min, -1);
        EXPECT_EQ(band.Max, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(RawAndOverview, Traces, ::testing::Bool());

TEST(Traces, FewSamplesPerPixelGiveAPolyline) {
    auto source = signals(100, 10, 20, false);
    // 20 samples over 40 pixels is two pixels a sample, so the trace is a polyline rather than
    // columns.
    auto traces = traceView(source, {5.5, 25.5, 40}); // half a sample per pixel
    ASSERT_TRUE(traces);
    const SeriesTrace& t = (*traces)[0];
    ASSERT_FALSE(t.Columns);
    // One sample beyond each edge: samples 4 ... 26.
    ASSERT_EQ(t.X.size(), 23u);
    // Sample 4 sits at pixel (4 - 5.5) x 2 = -3 and sample 10 at (10 - 5.5) x 2 = 9, where the
    // spike's value 7 is found.
    EXPECT_DOUBLE_EQ(t.X.front(), -3);
    EXPECT_DOUBLE_EQ(t.X[6], 9); // sample 10
    EXPECT_EQ(t.Y[6], 7);
}

TEST(Traces, ColumnsBeyondTheDataStayEmpty) {
    auto source = signals(1000, 999, 20, false);
    // At 10 samples a column, column 100 starts at sample 0 and column 200 at sample 1000, past
    // the data: columns before and after the data read NaN, and column 199 holds the spike at
    // sample 999.
    auto traces = traceView(source, {-1000, 2000, 300}); // 10 samples per pixel
    ASSERT_TRUE(traces);
    const auto& bands = (*traces)[0].Bands;
    EXPECT_TRUE(std::isnan(bands[99].Max));
    EXPECT_EQ(bands[100].Max, 0);
    EXPECT_EQ(bands[199].Max, 7);
    EXPECT_TRUE(std::isnan(bands[200].Min));
}

TEST(AxisScale, GridIncrementsAndMapping) {
    const struct {
        double span, increment;
    } cases[] = {{1, 0.05}, {0.8, 0.05}, {0.7, 0.025}, {0.3, 0.01}, {2, 0.1}, {100, 5}};
    for (const auto& c : cases)
        EXPECT_NEAR(gridIncrement(c.span), c.increment, 1e-12) << c.span;
    EXPECT_EQ(gridIncrement(0), 0);
    // Grid values are the multiples of the step that fall inside the range.
    EXPECT_EQ(gridValues(-0.12, 0.21, 0.1), (std::vector<double>{-0.1, 0, 0.1, 0.2}));
    // Values 0 to 10 map to pixels 0 to -100, so value 5 is pixel -50 and pixel -25 is value 2.5.
    const AxisMapping inverted{0, 10, 0, -100};
    EXPECT_DOUBLE_EQ(inverted.pixelOf(5), -50);
    EXPECT_DOUBLE_EQ(inverted.valueAt(-25), 2.5);
}

} // namespace
} // namespace harvik::chart
