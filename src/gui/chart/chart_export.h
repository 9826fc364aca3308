#pragma once
// The chart written to a file over a range of time: as a picture (16-colour PNG, BMP, SVG) or
// its series as a text table, a WAV sound, raw doubles or a worksheet.

#include "chart/series_lookup.h"
#include "chart/text_table.h"
#include "gui/chart/chart_scene.h"
#include "util/result.h"

#include <QByteArray>
#include <QSize>

#include <filesystem>
#include <optional>
#include <vector>

namespace harvik::gui::chart {

enum class ChartFileFormat { Png, Bmp, Svg, Text, Wave, Doubles, Excel };

// The width of a text table's columns.
inline constexpr int kTextColumnWidth = 24;

// The most samples per series an export loads.
inline constexpr std::uint64_t kExportSampleLimit = 16'000'000;

// The visible series of the scene (or only series `onlySeries`, when visible) over [from, to]
// seconds (from the sample at or before `from` to the one at or after `to`), each titled with its
// axis' caption and moved by its time shift. Fails when the source cannot be read or the range
// holds more than `limit` samples.
Result<std::vector<harvik::chart::PlainSeries>>
seriesOfRange(ChartScene& scene, double from, double to, std::uint64_t limit = kExportSampleLimit,
              std::optional<std::size_t> onlySeries = std::nullopt);

// The scene painted into `device` at `size` with its time axis limited to [from, to]; the
// axis and the scene's size are restored afterwards.
void paintTimeRange(ChartScene& scene, QPaintDevice& device, QSize size, double from, double to);
// The same as an SVG document.
QByteArray svgOfTimeRange(ChartScene& scene, QSize size, double from, double to);
// How a text table of the chart is laid out.
struct TextTableLayout {
    QString TimeTitle;
    int Width = kTextColumnWidth;
    bool TimeColumn = true;
    bool Header = true;
};
// The text table of the scene's series over [from, to].
QString textTableOfRange(ChartScene& scene, double from, double to, const TextTableLayout& layout,
                         const harvik::chart::NumberSeparators& separators);
// The decimal and thousands separators of the user's locale.
harvik::chart::NumberSeparators localeSeparators();

// The scene over [from, to] to the clipboard at its own size: a bitmap (Png, Bmp), an SVG
// picture (Svg) or the text table (the other formats).
void copyChartRange(ChartScene& scene, double from, double to, ChartFileFormat format,
                    const QString& timeTitle, const harvik::chart::NumberSeparators& separators);

struct ChartExport {
    ChartFileFormat Format = ChartFileFormat::Png;
    double From = 0; // seconds
    double To = 1;
    QString TimeTitle; // the time column's title, e.g. "Время, с"
    harvik::chart::NumberSeparators Separators;
};

// Writes the file; the scene's time axis is limited to the range for a picture and restored.
[[nodiscard]] Status exportChart(ChartScene& scene, const ChartExport& what,
                                 const std::filesystem::path& file);

} // namespace harvik::gui::chart
