/*
 * Turns the samples of a source's series into what one view draws. traceView uses a polyline of
 * raw samples when a pixel spans at most one sample. Otherwise it splits the view into per-pixel
 * sample boundaries and asks the source for min/max columns. It then folds raw samples block by
 * block for every series the source did not serve. traceRange finds the value span a trace shows
 * inside the view's width.
 */
#include "chart/series_trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace harvik::chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// First sample index at or after a fractional position, within [0, samples].
std::uint64_t sampleAtOrAfter(double position, std::uint64_t samples) {
    // Zero, negative and NaN positions give 0. For example, 3.2 gives 4, 3.0 gives 3, and anything
    // at or past samples gives samples.
    if (!(position > 0))
        return 0;
    const double c = std::ceil(position);
    return c >= static_cast<double>(samples) ? samples : static_cast<std::uint64_t>(c);
}

Result<std::vector<SeriesTrace>> polyline(SampleSource& source, const ViewWindow& view) {
    const unsigned n = source.seriesCount();
    const std::uint64_t total = source.samples();
    // One sample beyond each edge, so that the line runs out of the view.
    const double lo = std::floor(view.FirstSample) - 1;
    const std::uint64_t first = lo > 0 ? static_cast<std::uint64_t>(lo) : 0;
    // Example: FirstSample 10.4 and LastSample 20.3 read samples 9 to 21, since last (21 + 1 = 22)
    // is exclusive, clipped to the source's sample count.
    const std::uint64_t last = std::min(total, sampleAtOrAfter(view.LastSample, total) + 1);
    std::vector<SeriesTrace> traces(n);
    if (last <= first)
        return traces;
    const std::uint64_t count = last - first;
    // One read serves every series. Series s occupies values[s * count, (s + 1) * count), the
    // layout the copy below takes apart.
    std::vector<double> values(n * count);
    if (auto read = source.read(first, count, values); !read)
        return read.failure();
    for (unsigned s = 0; s < n; ++s) {
        SeriesTrace& t = traces[s];
        t.X.resize(count);
        for (std::uint64_t i = 0; i < count; ++i)
            t.X[i] = view.pixelOf(static_cast<double>(first + i));
        t.Y.assign(values.begin() + static_cast<std::ptrdiff_t>(s * count),
                   values.begin() + static_cast<std::ptrdiff_t>((s + 1) * count));
    }
    return traces;
}

// Folds the raw samples of [boundaries.front(), boundaries.back()) into the columns of the
// series that `wanted` marks.
Status foldRaw(SampleSource& source, const std::vector<std::uint64_t>& boundaries,
               const std::vector<bool>& wanted, std::vector<SeriesTrace>& traces) {
    const unsigned n = source.seriesCount();
    std::vector<double> block;
    std::size_t column = 0;
    for (std::uint64_t first = boundaries.front(); first < boundaries.back();) {
        const std::uint64_t count = std::min(kTraceBlockSamples, boundaries.back() - first);
        block.resize(n * count);
        if (auto read = source.read(first, count, block); !read)
            return read;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t sample = first + i;
            // Column c covers samples [boundaries[c], boundaries[c + 1]). The loop skips columns
            // with equal boundaries, which hold no sample.
            while (sample >= boundaries[column + 1])
                ++column;
            for (unsigned s = 0; s < n; ++s) {
                if (!wanted[s])
                    continue;
                const double v = block[s * count + i];
                MinMax& band = traces[s].Bands[column];
                // A NaN Min marks a band no sample has reached yet, so the first sample sets both
                // ends.
                if (std::isnan(band.Min)) {
                    band = {v, v};
                } else {
                    band.Min = std::min(band.Min, v);
                    band.Max = std::max(band.Max, v);
                }
            }
        }
        first += count;
    }
    return {};
}

} // namespace

Result<std::vector<SeriesTrace>> traceView(SampleSource& source, const ViewWindow& view) {
    const unsigned n = source.seriesCount();
    if (view.Width <= 0 || !(view.LastSample > view.FirstSample))
        return std::vector<SeriesTrace>(n);
    if (view.samplesPerPixel() <= 1)
        return polyline(source, view);

    const std::uint64_t total = source.samples();
    const auto width = static_cast<std::size_t>(view.Width);
    std::vector<std::uint64_t> boundaries(width + 1);
    // Example: samples 0 ... 1000 over 100 pixels give boundaries 0, 10, ..., 1000. Positions are
    // rounded up and capped at the sample count, so boundaries never decrease.
    for (std::size_t i = 0; i <= width; ++i)
        boundaries[i] = sampleAtOrAfter(
            view.FirstSample + static_cast<double>(i) * view.samplesPerPixel(), total);

    std::vector<SeriesTrace> traces(n);
    std::vector<bool> raw(n, false);
    for (unsigned s = 0; s < n; ++s) {
        SeriesTrace& t = traces[s];
        t.Columns = true;
        t.Bands.assign(width, MinMax{kNaN, kNaN});
        // The overview splits its range into equal columns: ask it for the pixels that hold
        // samples, which lie between the first and last non-empty column.
        const auto firstFull = static_cast<std::size_t>(
            std::upper_bound(boundaries.begin(), boundaries.end(), boundaries.front()) -
            boundaries.begin() - 1);
        const auto lastFull = static_cast<std::size_t>(
            std::lower_bound(boundaries.begin(), boundaries.end(), boundaries.back()) -
            boundaries.begin());
        if (lastFull <= firstFull)
            continue;
        const std::span<MinMax> inside(t.Bands.data() + firstFull, lastFull - firstFull);
        // A false result from columns() marks the series for folding from raw samples; only the
        // inside span is handed to the source.
        raw[s] = !source.columns(s, boundaries[firstFull], boundaries[lastFull], inside);
    }
    // All marked series are folded in one pass, so each block is read once for all of them. With
    // no samples between the boundaries there is nothing to fold.
    if (std::find(raw.begin(), raw.end(), true) != raw.end() &&
        boundaries.back() > boundaries.front())
        if (auto folded = foldRaw(source, boundaries, raw, traces); !folded)
            return folded.failure();
    return traces;
}

std::optional<MinMax> traceRange(const SeriesTrace& trace, const ViewWindow& view) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const MinMax& b : trace.Bands)
        if (!std::isnan(b.Min)) {
            lo = std::min(lo, b.Min);
            hi = std::max(hi, b.Max);
        }
    // The polyline's values inside the view only.
    for (std::size_t k = 0; k < trace.X.size(); ++k)
        if (trace.X[k] >= 0 && trace.X[k] <= view.Width) {
            lo = std::min(lo, trace.Y[k]);
            hi = std::max(hi, trace.Y[k]);
        }
    // With no band and no point inside the view, lo stays +inf and hi -inf, so the test fails and
    // nothing is returned.
    if (!(lo <= hi))
        return std::nullopt;
    return MinMax{lo, hi};
}

} // namespace harvik::chart
