/*
 * Locates x values in series stored as ascending X with matching Y. SeriesIndexAt turns x into a
 * fractional index, either from the first step or by bisection, and the other lookups build on it.
 * SeriesValueAt interpolates Y, while SeriesInRange and IndexRange choose the series and whole
 * indices for a range. The text helpers measure, pad and cut UTF-8 by characters rather than
 * bytes.
 */
#include "chart/series_lookup.h"

#include "util/cp1251.h"

#include <cmath>
#include <limits>

namespace harvik::chart {
namespace {

// A quotient this close to a whole number is that number: x on a sample gives its index even
// when the division is a little off.
double snappedIndex(double index) {
    const double whole = std::nearbyint(index);
    return std::fabs(index - whole) <= 1e-9 * std::max(1.0, std::fabs(whole)) ? whole : index;
}

} // namespace

double SeriesIndexAt(const PlainSeries& series, bool uniform, double x) {
    const std::size_t n = series.count();
    if (n == 0 || std::isnan(x))
        return -1;
    const std::vector<double>& xs = series.X;
    const double last = static_cast<double>(n - 1);
    if (n == 1 || x <= xs[0])
        return 0;
    if (x > xs[n - 1])
        return last;
    if (uniform) {
        const double step = xs[1] - xs[0];
        if (!(step > 0))
            return -1;
        // Example: X starting at 10 with step 0.5 and x = 11.25 gives 1.25 / 0.5 = 2.5. The clamp
        // keeps the result in [0, last] when later points are spaced unlike the first two.
        return std::clamp(snappedIndex((x - xs[0]) / step), 0.0, last);
    }
    // hi: the first X not below x, so that X[lo] < x <= X[hi].
    const auto hiIt = std::lower_bound(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(n), x);
    const std::size_t hi = static_cast<std::size_t>(hiIt - xs.begin());
    const std::size_t lo = hi - 1;
    const double gap = xs[hi] - xs[lo];
    const double index = gap == 0 ? double(lo) : double(lo) + (x - xs[lo]) / gap;
    return std::clamp(snappedIndex(index), 0.0, last);
}

SeriesValue SeriesValueAt(const PlainSeries& series, bool uniform, double x) {
    const double index = SeriesIndexAt(series, uniform, x);
    const std::size_t n = series.count();
    if (index < 0)
        return {std::numeric_limits<double>::quiet_NaN(), index};
    if (index == 0)
        return {series.Y[0], index};
    if (index >= static_cast<double>(n - 1))
        return {series.Y[n - 1], index};
    const auto e = static_cast<std::size_t>(std::trunc(index));
    const double gap = series.X[e + 1] - series.X[e];
    const double slope = gap == 0 ? 0 : (series.Y[e + 1] - series.Y[e]) / gap;
    // The slope uses the stored X of samples e and e + 1, so uniform mode still interpolates on
    // the real X. For example, X = {0, 2}, Y = {10, 20}, x = 0.5 gives 10 + 0.5 * 5 = 12.5.
    return {series.Y[e] + (x - series.X[e]) * slope, index};
}

std::vector<std::size_t> SeriesInRange(std::span<const PlainSeries> series, double xFrom,
                                       double xTo) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const PlainSeries& s = series[i];
        const std::size_t n = s.count();
        // The comparisons are strict, so a series that only touches the range at an end point is
        // left out.
        if (n > 0 && s.X[0] < xTo && s.X[n - 1] > xFrom)
            out.push_back(i);
    }
    return out;
}

IndexSpan IndexRange(const PlainSeries& series, double xFrom, double xTo) {
    // Truncation gives the sample at or before each end, so Start can precede xFrom: X = {0, 1, 2,
    // 3} over 0.5 ... 2.5 gives 0 ... 2.
    return {static_cast<std::int64_t>(std::trunc(SeriesIndexAt(series, false, xFrom))),
            static_cast<std::int64_t>(std::trunc(SeriesIndexAt(series, false, xTo)))};
}

std::size_t characterCount(std::string_view text) {
    // Every character has exactly one byte that is not a continuation byte.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string PadText(std::string_view text, std::size_t width) {
    std::size_t pos = 0;
    std::size_t characters = 0;
    for (; pos < text.size() && characters < width; ++characters)
        nextCodePoint(text, pos);
    std::string out(text.substr(0, pos));
    // A text of width characters or more leaves characters equal to width, so nothing is appended;
    // "ab" at width 4 gains two spaces.
    out.append(width - characters, ' ');
    return out;
}

std::string FitText(std::string_view text, std::size_t width) {
    if (width == 0)
        return {};
    // Example: "abcdef" at width 4 gives "abc…"; at width 1 any longer text becomes "…" alone.
    if (characterCount(text) > width)
        return PadText(text, width - 1) + "…";
    return PadText(text, width);
}

} // namespace harvik::chart
