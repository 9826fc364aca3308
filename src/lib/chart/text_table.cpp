/*
 * Writes series as a fixed-width text table. BuildTextTable keeps the series that overlap [xFrom,
 * xTo], each as a Column with a cursor over its index span. It emits rows driven by a reference
 * series whose next X labels the row, and each column covering that X adds its next point. Rows
 * pass through TableText, which stops at a character limit. SaveTextTable converts the result to
 * CP1251 and writes it atomically.
 */
#include "chart/text_table.h"

#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/eng_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace harvik::chart {
namespace {

constexpr int kValueDecimals = 3;
constexpr int kMaxExtraDecimals = 246;
constexpr int kSignificantDigits = 15;
// More decimals than a cell ever shows only add digits past the significant ones.
constexpr int kMaxPrintedDecimals = 40;
// Beyond this the fixed form is longer than any cell: the general form with 15 digits.
constexpr double kFixedLimit = 1e18;

// cursor and end are an inclusive index span from IndexRange. finished is set once the column can
// add no more values, and the table ends when every column has it set.
struct Column {
    const PlainSeries* series = nullptr;
    std::int64_t cursor = 0;
    std::int64_t end = -1;
    bool finished = false;

    bool pointsLeft() const { return cursor <= end; }
    // Valid only while pointsLeft() holds.
    double nextX() const { return series->X[static_cast<std::size_t>(cursor)]; }
    double firstX() const { return series->X.front(); }
    double lastX() const { return series->X[series->count() - 1]; }
};

// The series whose remaining points come first, preferring the earlier one on a tie.
std::optional<std::size_t> nextReference(const std::vector<Column>& columns) {
    std::optional<std::size_t> choice;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].pointsLeft() && (!choice || columns[i].nextX() < columns[*choice].nextX()))
            choice = i;
    return choice;
}

// Rows are appended only while the whole row fits under the limit.
class TableText {
public:
    TableText(std::size_t limit, std::size_t expected) : limit_(limit) {
        text_.reserve(std::min(limit, expected));
    }
    bool add(const std::string& row) {
        const std::size_t characters = characterCount(row);
        // used_ never exceeds limit_, so the subtraction cannot wrap. The limit counts characters,
        // not bytes.
        if (characters > limit_ - used_)
            return false;
        text_ += row;
        used_ += characters;
        return true;
    }
    std::string take() { return std::move(text_); }

private:
    std::size_t limit_;
    std::size_t used_ = 0;
    std::string text_;
};

} // namespace

int TextTableXDecimals(const PlainSeries& first, int width) {
    if (first.count() < 2)
        return kValueDecimals;
    const double step = std::fabs(first.X[1] - first.X[0]);
    if (!(step > 0) || !std::isfinite(step))
        return kValueDecimals;
    // A step of exactly 10^-k must give k, not k + 1 from a last-bit error of the logarithm.
    const double e = std::ceil(std::fabs(std::log10(step)) - 1e-9);
    if (e <= kValueDecimals)
        return kValueDecimals;
    // Example: a step of 0.00005 gives log10 ≈ -4.301 and e = 5, so extra is 2 and the result is 5
    // decimals. A width of 4 caps e at 4 and gives 4.
    const int extra = static_cast<int>(std::min<double>(e, std::max(width, 0))) - kValueDecimals;
    return kValueDecimals + std::clamp(extra, 0, kMaxExtraDecimals);
}

std::string formatTableNumber(double value, int decimals, const NumberSeparators& separators) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    std::string plain;
    if (std::fabs(value) >= kFixedLimit) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.*G", kSignificantDigits, value);
        plain = buffer;
    } else {
        int shown = std::clamp(decimals, 0, kMaxPrintedDecimals);
        if (value != 0) {
            const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
            // Decimals past the 15th significant digit are dropped. 123.456 has magnitude 2 and
            // keeps min(12, decimals), while 1.5e13 keeps only 1.
            shown = std::clamp(kSignificantDigits - 1 - magnitude, 0, shown);
        }
        plain = formatGrouped(value, shown, '.', ',');
    }
    std::string out;
    out.reserve(plain.size() + 8);
    // A single pass maps '.' and ',' to the chosen separators, so a decimal separator of ',' is
    // never then taken for a group separator.
    for (const char c : plain) {
        if (c == '.')
            out += separators.Decimal;
        else if (c == ',')
            out += separators.Group;
        else
            out += c;
    }
    return out;
}

std::string BuildTextTable(std::span<const PlainSeries> series, std::string_view xTitle,
                           bool header, int width, bool xColumn, double xFrom, double xTo,
                           const NumberSeparators& separators, std::size_t limit) {
    std::vector<Column> columns;
    for (const std::size_t i : SeriesInRange(series, xFrom, xTo)) {
        // Start and End are the points at or before xFrom and xTo.
        const IndexSpan span = IndexRange(series[i], xFrom, xTo);
        columns.push_back({&series[i], span.Start, span.End, false});
    }
    if (columns.empty())
        return {};
    const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    const auto cell = [w](std::string_view text) {
        return PadText(text, w) + ' ';
    };
    const std::string emptyCell(w + 1, ' ');

    // Every row takes at least one point, so there are no more rows than points.
    std::size_t points = 1;
    for (const Column& c : columns)
        points += static_cast<std::size_t>(std::max<std::int64_t>(c.end - c.cursor + 1, 0));
    // The +2 is for the CRLF. This estimate counts bytes and only sizes the reservation.
    const std::size_t rowChars = (w + 1) * (columns.size() + (xColumn ? 1 : 0)) + 2;
    TableText out(limit, points * rowChars);
    std::string row;
    if (header) {
        if (xColumn)
            row += FitText(xTitle, w) + ' ';
        for (const Column& c : columns)
            row += FitText(c.series->caption(), w) + ' ';
        row += "\r\n";
        // A header over the limit gives an empty table.
        if (!out.add(row))
            return {};
    }

    // The reference starts as the series with the smallest first X (the earlier one on a tie).
    std::size_t ref = 0;
    for (std::size_t i = 1; i < columns.size(); ++i)
        if (columns[i].firstX() < columns[ref].firstX())
            ref = i;
    // X decimals come from the first reference series and stay fixed when the reference changes.
    const int xDecimals = TextTableXDecimals(*columns[ref].series, width);
    for (;;) {
        // When the reference runs out, the series with the smallest next X takes over; with none
        // left, the table ends.
        if (!columns[ref].pointsLeft()) {
            const auto next = nextReference(columns);
            if (!next)
                break;
            ref = *next;
        }
        const double x = columns[ref].nextX();
        row.clear();
        if (xColumn)
            row += cell(formatTableNumber(x, xDecimals, separators));
        for (Column& c : columns) {
            // A covering column gives its next stored Y, not a value interpolated at x, so rows
            // pair values by their position in each series.
            if (c.firstX() <= x && x <= c.lastX() && c.pointsLeft()) {
                const double y = c.series->Y[static_cast<std::size_t>(c.cursor++)];
                row += cell(formatTableNumber(y, kValueDecimals, separators));
            } else {
                row += emptyCell;
                // Past its last X or out of points, the column can give no more values.
                if (x > c.lastX() || !c.pointsLeft())
                    c.finished = true;
            }
        }
        row += "\r\n";
        // A row over the limit is dropped whole and ends the table.
        if (!out.add(row))
            break;
        if (std::all_of(columns.begin(), columns.end(), [](const Column& c) { return c.finished; }))
            break;
    }
    return out.take();
}

Status SaveTextTable(const std::filesystem::path& fileName, std::span<const PlainSeries> series,
                     std::string_view xTitle, bool header, int width, bool xColumn, double xFrom,
                     double xTo, const NumberSeparators& separators) {
    const std::string text =
        BuildTextTable(series, xTitle, header, width, xColumn, xFrom, xTo, separators);
    // No file is written when the table is empty, and this still counts as success.
    if (text.empty())
        return {};
    // The CRLF-terminated text is stored in CP1251 rather than UTF-8.
    const std::string bytes = utf8ToCp1251(text);
    return writeFileAtomically(fileName,
                               {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

} // namespace harvik::chart
