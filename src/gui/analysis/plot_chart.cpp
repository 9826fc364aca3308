/*
 * Resamples point lines onto one even x grid for the chart widget, and computes padded value
 * ranges. plot rebuilds the scene's value axes and series from a PlotSpec. It fills one flat
 * buffer with every series' samples, one series after another, and hands that buffer to the scene
 * through a memory source the widget owns; clearPlot empties all of it. In every path here the
 * scene is detached from the old source before that source is destroyed or replaced, and the
 * destructor detaches it too.
 */
#include "gui/analysis/plot_chart.h"

#include "chart/sample_source.h"

#include <algorithm>
#include <cmath>

namespace harvik::gui {
namespace {

// y at x on the polyline; nothing (NaN) outside it, so the chart leaves a gap there.
double valueAt(const PlotLine& line, double x) {
    if (x < line.x.front() || x > line.x.back())
        return NAN;
    // The first x not below the query. For x = [0, 1, 2], y = [0, 10, 20] and a query of 1.5, i is
    // 2, f is 0.5 and the result is 15.
    const auto it = std::lower_bound(line.x.begin(), line.x.end(), x);
    // Only reached when the query equals the first x.
    if (it == line.x.begin())
        return line.y.front();
    const auto i = static_cast<std::size_t>(it - line.x.begin());
    const double x0 = line.x[i - 1], x1 = line.x[i];
    // Two equal neighbouring x give f = 0 instead of a division by zero, so the earlier y is used.
    const double f = x1 > x0 ? (x - x0) / (x1 - x0) : 0;
    return line.y[i - 1] + f * (line.y[i] - line.y[i - 1]);
}

} // namespace

std::pair<double, double> valueSpan(const std::vector<const std::vector<double>*>& values) {
    double lo = INFINITY, hi = -INFINITY;
    for (const std::vector<double>* v : values)
        for (double y : *v)
            if (std::isfinite(y)) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
    // lo stays above hi only when no value was finite, which includes an empty list.
    if (!(lo <= hi))
        return {-1, 1};
    // A single distinct value gets a tenth of its size as margin, at least 1: 50 gives 45 … 55 and
    // 0 gives -1 … 1. Otherwise 0 … 10 gives -0.5 … 10.5.
    const double margin = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(hi) * 0.1);
    return {lo - margin, hi + margin};
}

PlotChart::PlotChart(QWidget* parent) : chart::ChartWidget(parent) {
    // Time axis labels show x with up to six significant digits.
    scene().timeAxis().LabelText = [](double v) {
        return QString::number(v, 'g', 6);
    };
}

PlotChart::~PlotChart() {
    scene().setSource(nullptr, {});
}

void PlotChart::clearPlot() {
    scene().series().clear();
    scene().axes().clear();
    scene().setSource(nullptr, {});
    source_.reset();
    lines_ = 0;
    scene().invalidateSeries();
    refresh();
}

void PlotChart::plot(const PlotSpec& spec) {
    chart::ChartScene& s = scene();
    // Detaching first keeps the scene from reading the old source, which the assignment to source_
    // further down destroys.
    s.setSource(nullptr, {});
    s.axes().clear();
    s.series().clear();
    // More cells than pixels: the chart draws min / max columns, which leave gaps at NaN.
    const int cells = std::max({2, spec.cells, 3 * width()});
    // An empty or reversed x range is drawn one unit wide from xMin.
    const double span = spec.xMax > spec.xMin ? spec.xMax - spec.xMin : 1;
    // With 2000 cells over 0 … 1999, each step is 1.
    const double step = span / (cells - 1);
    std::vector<double> values;
    unsigned seriesCount = 0;
    // Each call appends exactly cells values, so series k occupies values[k * cells, (k + 1) *
    // cells). SourceSeries records that k.
    const auto addSeries = [&](std::size_t axis, const QColor& colour, int width, auto&& at) {
        for (int c = 0; c < cells; ++c)
            values.push_back(at(spec.xMin + step * c));
        chart::ChartSeries series;
        series.Axis = axis;
        series.SourceSeries = seriesCount++;
        series.Color = colour;
        series.Width = width;
        s.series().push_back(series);
    };
    for (const PlotAxis& a : spec.axes) {
        chart::ValueAxis axis;
        axis.Caption = a.caption;
        axis.Color = a.colour;
        axis.Minimum = a.minimum;
        axis.Maximum = a.maximum;
        axis.RightSide = a.right;
        axis.StartPercent = a.startPercent;
        axis.EndPercent = a.endPercent;
        axis.Visible = a.visible;
        // Only the first axis draws the grid.
        axis.Grid = s.axes().empty();
        s.axes().push_back(axis);
    }
    lines_ = 0;
    for (const PlotLine& line : spec.lines) {
        // Lines that are hidden, empty, on a missing axis or on a hidden axis get no series and
        // are not counted in lines_.
        if (!line.visible || line.x.empty() || line.axis >= spec.axes.size() ||
            !spec.axes[line.axis].visible)
            continue;
        addSeries(line.axis, line.colour, spec.lineWidth,
                  [&](double x) { return valueAt(line, x); });
        ++lines_;
    }
    // Zero lines are added after all data lines, so they take the highest source indices and are
    // left out of lines_.
    for (std::size_t a = 0; a < spec.axes.size(); ++a)
        if (spec.axes[a].zeroLine && spec.axes[a].visible)
            addSeries(a, spec.axes[a].colour.lighter(140), 1, [](double) { return 0.0; });
    s.timeAxis().Minimum = spec.xMin;
    s.timeAxis().Maximum = spec.xMin + span;
    s.timeAxis().TitleText = spec.xTitle;
    if (seriesCount > 0) {
        source_ = std::make_unique<harvik::chart::MemorySampleSource>(seriesCount,
                                                                      std::move(values), false);
        // The scene gets the grid's first x and 1 / step, the number of grid points per unit of x.
        s.setSource(source_.get(), {spec.xMin, 1 / step});
    } else {
        // With nothing to draw, the scene keeps no source.
        source_.reset();
    }
    s.invalidateSeries();
    refresh();
}

} // namespace harvik::gui
