#pragma once
// The chart written to a file over a range of time: as a picture (16-colour PNG, BMP, SVG) or
// its series as a text table, a WAV sound, raw doubles or a worksheet.

#include "chart/chart_scene.h"
#include "chart/series_lookup.h"
#include "chart/text_table.h"
#include "util/result.h"

#include <filesystem>
#include <vector>

namespace harvik::gui::chart {

enum class ChartFileFormat { Png, Bmp, Svg, Text, Wave, Doubles, Excel };

// The most samples per series an export loads.
inline constexpr std::uint64_t kExportSampleLimit = 16'000'000;

// The visible series of the scene over [from, to] seconds, each titled with its axis' caption
// and moved by its time shift. Fails when the source cannot be read or the range holds more
// than `limit` samples.
Result<std::vector<harvik::chart::PlainSeries>>
seriesOfRange(ChartScene& scene, double from, double to, std::uint64_t limit = kExportSampleLimit);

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
