/*
 * Paints the scene's visible series by reading the source once for each distinct time shift and
 * then drawing every series with that shift against its own value axis. A trace marked as columns
 * becomes one vertical segment per pixel column, from its minimum to its maximum, stretched to
 * meet the column before it. Any other trace becomes a polyline through its points. The painter's
 * state is saved before clipping to the plot and restored on both return paths, including the
 * early return after a failed read.
 */
#include "gui/chart/series_painter.h"

#include "chart/series_trace.h"
#include "gui/chart/chart_scene.h"

#include <QLine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace harvik::gui::chart {
namespace {

using harvik::chart::SeriesTrace;

// Band c is drawn at pixel x = left + c. A NaN band draws nothing and clears `previous`, so the
// next column is not stretched toward it.
void drawColumns(QPainter& painter, const SeriesTrace& trace, const AxisMapping& values, int left) {
    std::vector<QLine> lines;
    lines.reserve(trace.Bands.size());
    const MinMax* previous = nullptr;
    for (std::size_t c = 0; c < trace.Bands.size(); ++c) {
        const MinMax& band = trace.Bands[c];
        if (std::isnan(band.Min)) {
            previous = nullptr;
            continue;
        }
        double lo = band.Min;
        double hi = band.Max;
        // Reach the neighbour's range so that an edge between two columns is drawn.
        if (previous != nullptr) {
            // Example: previous band [2, 5] and current band [7, 9] give lo = min(7, 5) = 5 and hi
            // = max(9, 2) = 9, so the segment covers the step between the two columns.
            lo = std::min(lo, previous->Max);
            hi = std::max(hi, previous->Min);
        }
        const int x = left + static_cast<int>(c);
        lines.emplace_back(x, static_cast<int>(std::lround(values.pixelOf(hi))), x,
                           static_cast<int>(std::lround(values.pixelOf(lo))));
        previous = &band;
    }
    // All segments are drawn in a single call after the loop.
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void drawPolyline(QPainter& painter, const SeriesTrace& trace, const AxisMapping& values,
                  int left) {
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(trace.X.size()));
    for (std::size_t i = 0; i < trace.X.size(); ++i)
        points.append(QPointF(left + trace.X[i] + 0.5, values.pixelOf(trace.Y[i])));
    painter.drawPolyline(points);
}

} // namespace

QString paintSeries(QPainter& painter, const ChartScene& scene) {
    harvik::chart::SampleSource* source = scene.source();
    if (source == nullptr || scene.series().empty())
        return {};
    const PixelRect plot = scene.plotRect();
    painter.save();
    painter.setClipRect(plot.Left, plot.Top, plot.width(), plot.height());
    // Series moved by the same time shift share one reading of the source.
    std::vector<double> shifts;
    // Distinct shifts of visible series, in first-seen order; hidden series cause no read.
    for (const ChartSeries& s : scene.series())
        if (s.Visible && std::find(shifts.begin(), shifts.end(), s.TimeShift) == shifts.end())
            shifts.push_back(s.TimeShift);
    for (double shift : shifts) {
        const harvik::chart::ViewWindow view = scene.viewWindow(shift);
        auto traces = harvik::chart::traceView(*source, view);
        // Series already drawn for earlier shifts stay painted; the clip is undone before the
        // message is returned.
        if (!traces) {
            painter.restore();
            return QString::fromStdString(traces.error());
        }
        for (const ChartSeries& s : scene.series()) {
            // A series whose axis or source series is out of range is skipped without a message.
            if (!s.Visible || s.TimeShift != shift || s.Axis >= scene.axes().size() ||
                s.SourceSeries >= traces->size())
                continue;
            const SeriesTrace& trace = (*traces)[s.SourceSeries];
            const AxisMapping values = scene.valueMapping(s.Axis);
            // A width of 1 or less gives pen width 0, Qt's cosmetic one-pixel pen.
            painter.setPen(QPen(s.Color, s.Width > 1 ? s.Width : 0));
            if (trace.Columns)
                drawColumns(painter, trace, values, plot.Left);
            else
                drawPolyline(painter, trace, values, plot.Left);
        }
    }
    painter.restore();
    return {};
}

} // namespace harvik::gui::chart
