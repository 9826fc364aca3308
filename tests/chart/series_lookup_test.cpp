/*
 * Tests the series lookup helpers: SeriesIndexAt turns an X value into a fractional sample index,
 * either from the spacing of the first two samples (uniform) or by bisection, SeriesValueAt
 * interpolates Y there, SeriesInRange and IndexRange pick series and sample spans for an X range,
 * and FitText and PadText size labels by characters. The tenths series checks that X values which
 * are not exact in binary still land on their own sample.
 */
#include "chart/series_lookup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::chart {
namespace {

// With no Y given, Y copies X, so the tests that only look up indices need one list.
PlainSeries series(std::vector<double> x, std::vector<double> y = {}) {
    PlainSeries s;
    if (y.empty())
        y = x;
    s.X = std::move(x);
    s.Y = std::move(y);
    return s;
}

// X every 0.1 from 0: the sums that make the X values are not exact in binary.
PlainSeries tenths(int count) {
    PlainSeries s;
    for (int i = 0; i < count; ++i) {
        s.X.push_back(i * 0.1);
        s.Y.push_back(i * 2.0);
    }
    return s;
}

// An X value read back from the series gives exactly its own index on both paths, for all 1000
// samples.
TEST(SeriesIndexAt, OnASampleGivesItsIndexOnBothPaths) {
    const PlainSeries s = tenths(1000);
    for (const bool uniform : {true, false})
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(SeriesIndexAt(s, uniform, s.X[i]), i) << i << (uniform ? " uniform" : "");
}

// A time computed another way (first + i x period instead of first + i / rate) lands a rounding
// error off its sample; a range ending there still takes that sample.
TEST(SeriesIndexAt, ARoundingErrorBelowASampleStillGivesItsIndex) {
    const PlainSeries s = tenths(1000);
    for (const bool uniform : {true, false})
        for (int i : {1, 5, 999}) {
            // One representable step below X[i] still counts as sample i, both as an index and as
            // the inclusive end of a range.
            EXPECT_EQ(SeriesIndexAt(s, uniform, std::nextafter(s.X[i], 0.0)), i) << i;
            EXPECT_EQ(IndexRange(s, 0, std::nextafter(s.X[i], 0.0)).End, i) << i;
        }
}

struct IndexCase {
    std::vector<double> x;
    bool uniform;
    double at;
    double index;
};

class SeriesIndexCases : public ::testing::TestWithParam<IndexCase> {};

TEST_P(SeriesIndexCases, FractionalIndex) {
    const IndexCase& p = GetParam();
    EXPECT_DOUBLE_EQ(SeriesIndexAt(series(p.x), p.uniform, p.at), p.index);
}

// Uniform lookups take their spacing from the first two samples: {1, 1, 4} has none and gives -1,
// while {0, 1, 5} assumes 1 per sample, so X = 3 gives index 3, clamped to the last index 2;
// bisection finds 1 + (3 - 1) / (5 - 1) = 1.5, and among repeated X values the later sample is
// used, so X = 2 in {0, 1, 1, 3} gives 2.5.
INSTANTIATE_TEST_SUITE_P(Cases, SeriesIndexCases,
                         ::testing::Values(IndexCase{{}, false, 1, -1},        // empty
                                           IndexCase{{5}, true, 100, 0},       // one point
                                           IndexCase{{0, 1, 2}, false, -3, 0}, // before the first X
                                           IndexCase{{0, 1, 2}, true, 7, 2},   // after the last X
                                           IndexCase{{0, 2, 4}, true, 3, 1.5}, // uniform spacing
                                           IndexCase{{1, 1, 4}, true, 2, -1}, // no spacing to go by
                                           IndexCase{{0, 1, 5}, false, 3, 1.5}, // bisection
                                           IndexCase{
                                               {0, 1, 5}, true, 3, 2}, // uniform assumed: clamped
                                           IndexCase{{0, 1, 1, 3}, false, 2, 2.5}, // repeated X
                                           IndexCase{{0, 1, 2}, false, NAN, -1}));

TEST(SeriesValueAt, InterpolatesInsideAndHoldsTheEnds) {
    const PlainSeries s = series({0, 1, 5}, {10, 20, 0});
    // X = 0.25 lies a quarter of the way from Y 10 to Y 20, giving 12.5; X = 3 is index 1.5,
    // halfway from 20 to 0.
    EXPECT_DOUBLE_EQ(SeriesValueAt(s, false, 0.25).Y, 12.5);
    EXPECT_DOUBLE_EQ(SeriesValueAt(s, false, 3).Y, 10);
    EXPECT_DOUBLE_EQ(SeriesValueAt(s, false, 3).Index, 1.5);
    // Outside the X range the first and last Y are held, and an empty series gives NaN.
    EXPECT_DOUBLE_EQ(SeriesValueAt(s, false, -1).Y, 10);
    EXPECT_DOUBLE_EQ(SeriesValueAt(s, false, 9).Y, 0);
    EXPECT_DOUBLE_EQ(SeriesValueAt(s, false, 1).Y, 20);
    EXPECT_TRUE(std::isnan(SeriesValueAt(series({}), false, 0).Y));
}

TEST(SeriesInRange, OverlapAndInclusiveIndexSpans) {
    const std::vector<PlainSeries> all = {series({0, 1, 2, 3}), series({3, 4, 5}), series({-2, -1}),
                                          series({}), series({1.5, 2.5})};
    // Series 1 starts at X = 3, the range's upper end, and is left out; the empty series never
    // matches.
    EXPECT_EQ(SeriesInRange(all, 1, 3), (std::vector<std::size_t>{0, 4}));
    EXPECT_EQ(SeriesInRange(all, -1.5, 3.5), (std::vector<std::size_t>{0, 1, 2, 4}));
    // The span begins at the sample at or before X = 0.5 and ends inclusively at the sample at X =
    // 2.
    const IndexSpan span = IndexRange(all[0], 0.5, 2);
    EXPECT_EQ(span.Start, 0);
    EXPECT_EQ(span.End, 2);
    // A range reaching past the data is cut to the last index, 2.
    const IndexSpan past = IndexRange(all[1], 0, 100);
    EXPECT_EQ(past.Start, 0);
    EXPECT_EQ(past.End, 2);
}

TEST(FitText, PadsCutsAndMarksTheCut) {
    const std::string title = "Давление во впускном коллекторе";
    const std::string fitted = FitText(title, 24);
    // Length is counted in characters, not UTF-8 bytes, and the last of the 24 is the ellipsis
    // that marks the cut.
    EXPECT_EQ(characterCount(fitted), 24u);
    EXPECT_EQ(fitted, "Давление во впускном ко…");
    // A short text is padded with spaces, and one that fits exactly is left as it is.
    EXPECT_EQ(FitText("U1", 5), "U1   ");
    EXPECT_EQ(FitText("Канал", 5), "Канал");
    // A width of one leaves room for the ellipsis alone, and zero gives an empty string.
    EXPECT_EQ(FitText("Канал", 1), "…");
    EXPECT_EQ(FitText("Канал", 0), "");
    // PadText cuts to the width without an ellipsis.
    EXPECT_EQ(PadText("Канал", 3), "Кан");
}

} // namespace
} // namespace harvik::chart
