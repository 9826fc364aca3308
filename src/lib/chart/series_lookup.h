#pragma once
// Lookups in a chart series held as plain value lists: the fractional index of an X value, the
// interpolated Y there, which series overlap a range of X and over which indices, and fitting
// a caption into a fixed-width column.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::chart {

// A series as the exports see it: X ascending, Y of the same length.
struct PlainSeries {
    std::string Title;
    std::string Name; // shown when the title is empty
    std::vector<double> X;
    std::vector<double> Y;
    bool Active = true;

    std::size_t count() const { return std::min(X.size(), Y.size()); }
    const std::string& caption() const { return Title.empty() ? Name : Title; }
};

// The fractional index of x: -1 for an empty series (or x not a number); 0 for one point or x
// before the first X; count - 1 after the last X. With `uniform` the first two points give the
// spacing (-1 when it is not positive); otherwise the two neighbours are found by bisection.
// An x that lies on a sample gives that sample's index.
double SeriesIndexAt(const PlainSeries& series, bool uniform, double x);

struct SeriesValue {
    double Y = 0;
    double Index = -1;
};

// Y at x, interpolated linearly between the neighbouring points; the end values outside the
// series, NaN for a series without points.
SeriesValue SeriesValueAt(const PlainSeries& series, bool uniform, double x);

// Indices into `series` of those with points whose first X < xTo and last X > xFrom.
std::vector<std::size_t> SeriesInRange(std::span<const PlainSeries> series, double xFrom,
                                       double xTo);

// Both ends inclusive: trunc(SeriesIndexAt(xFrom)) ... trunc(SeriesIndexAt(xTo)).
struct IndexSpan {
    std::int64_t Start = 0;
    std::int64_t End = -1;
};
IndexSpan IndexRange(const PlainSeries& series, double xFrom, double xTo);

// Characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view text);

// `text` (UTF-8) padded with spaces or cut to exactly `width` characters.
std::string PadText(std::string_view text, std::size_t width);

// `text` (UTF-8) in exactly `width` characters: padded with spaces, or its first width - 1
// characters and "…".
std::string FitText(std::string_view text, std::size_t width);

} // namespace harvik::chart
