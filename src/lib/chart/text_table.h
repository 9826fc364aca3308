#pragma once
// The fixed-width text table of a chart's series over a range of X: an optional header of
// captions, then one row per point of the reference series with the X column first, every cell
// the same width. Rows end with CR LF. Saved as code page 1251 text.

#include "chart/series_lookup.h"
#include "util/result.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace harvik::chart {

// The number separators of the machine's locale (UTF-8; the thousands separator may be empty).
struct NumberSeparators {
    std::string Decimal = ".";
    std::string Group = ",";
};

// A table ends at the last complete row that fits in this many characters.
inline constexpr std::size_t kTextTableLimit = std::size_t{32} << 20;

// Decimals of the X column ("#,##0.###" and one more "#" per digit the first step needs):
// 3, plus min(e, width) - 3 (at most 246) when e = ceil(|log10(X[1] - X[0])|) exceeds 3.
int TextTableXDecimals(const PlainSeries& first, int width);

// "#,##0.###"-style: grouped integer part, at most `decimals` decimals without trailing zeros,
// no more than 15 significant digits.
std::string formatTableNumber(double value, int decimals, const NumberSeparators& separators);

// Empty when no series overlaps [xFrom, xTo].
std::string BuildTextTable(std::span<const PlainSeries> series, std::string_view xTitle,
                           bool header, int width, bool xColumn, double xFrom, double xTo,
                           const NumberSeparators& separators, std::size_t limit = kTextTableLimit);

// The same table written to a new file as code page 1251 text; nothing is written when the
// table is empty.
[[nodiscard]] Status SaveTextTable(const std::filesystem::path& fileName,
                                   std::span<const PlainSeries> series, std::string_view xTitle,
                                   bool header, int width, bool xColumn, double xFrom, double xTo,
                                   const NumberSeparators& separators);

} // namespace harvik::chart
