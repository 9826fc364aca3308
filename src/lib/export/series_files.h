#pragma once
// Files of a chart's series over a range of X, as the chart's export commands write them: raw
// doubles (one file per series), a BIFF worksheet and a 16-bit PCM WAV sound file. The series
// are loaded with the samples of the range by the caller. Every file goes to "<name>.tmp"
// first and replaces its target only when complete.

#include "chart/series_lookup.h"
#include "util/result.h"

#include <filesystem>
#include <span>
#include <string_view>

namespace harvik::exporting {

using chart::PlainSeries;

// The name of a series' own file: "_" + caption inserted before the extension of fileName.
// Characters a file name cannot hold become "_".
std::filesystem::path seriesFileName(const std::filesystem::path& fileName,
                                     std::string_view caption);

// For every series overlapping [xFrom, xTo]: its Y values from the range's start index up to,
// not including, its end index, as little-endian doubles, in seriesFileName(fileName, caption).
// With xFile, first the X values of the first of them over its span, under xTitle.
[[nodiscard]] Status SaveDoubles(const std::filesystem::path& fileName,
                                 std::span<const PlainSeries> series, std::string_view xTitle,
                                 bool xFile, double xFrom, double xTo);

// A worksheet: captions in row 0, then the values from the start index to the end index (both
// included, at most 65534 rows), the first series' X values first with xColumn.
[[nodiscard]] Status SaveExcel(const std::filesystem::path& fileName,
                               std::span<const PlainSeries> series, std::string_view xTitle,
                               bool xColumn, double xFrom, double xTo);

// One sound channel per series, each scaled to +-32000 by its largest magnitude or swing, at
// the first series' sample rate; frames outside a series' range hold 0 for it.
[[nodiscard]] Status SaveWave(const std::filesystem::path& fileName,
                              std::span<const PlainSeries> series, double xFrom, double xTo);

} // namespace harvik::exporting
