#pragma once
// What a chart draws of its series in one view: per pixel column the minimum and maximum of the
// samples it covers when a pixel covers more than one sample (so a one-sample spike is never
// lost), otherwise the samples themselves as a polyline.

#include "chart/sample_source.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace harvik::chart {

// Sample positions (fractional) at the left edge of pixel 0 and at the right edge of the last
// pixel; the view is Width pixels wide.
struct ViewWindow {
    double FirstSample = 0;
    double LastSample = 0;
    int Width = 0;

    double samplesPerPixel() const { return Width > 0 ? (LastSample - FirstSample) / Width : 0; }
    double pixelOf(double sample) const { return (sample - FirstSample) / samplesPerPixel(); }
};

struct SeriesTrace {
    bool Columns = false;
    // Polyline: x in pixels (fractional) and the value of each sample.
    std::vector<double> X;
    std::vector<double> Y;
    // Columns: Width entries, NaN where the column holds no sample.
    std::vector<MinMax> Bands;
};

// Samples decoded at a time when columns are folded from raw samples.
inline constexpr std::uint64_t kTraceBlockSamples = 65536;

// One trace per series of the source. Columns come from the source's overview when it has one
// for them, otherwise from the raw samples read block by block.
Result<std::vector<SeriesTrace>> traceView(SampleSource& source, const ViewWindow& view);

// The lowest and highest values a trace shows inside the view's width; nothing when it shows
// none.
std::optional<MinMax> traceRange(const SeriesTrace& trace, const ViewWindow& view);

} // namespace harvik::chart
