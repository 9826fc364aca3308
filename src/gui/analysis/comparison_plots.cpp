/*
 * Turns a comparison result into plot specifications for the chart widget. sectionPlot maps each
 * section's samples to crank-angle lines, reading them from a buffer that starts at an absolute
 * sample index. It arranges those lines per view and derives shared value and angle limits.
 * historyPlot lays each cylinder's per-cycle parameter against the cycle number and adds the crank
 * speed on a second axis with its own span.
 */
#include "gui/analysis/comparison_plots.h"

#include "gui/analysis/cylinder_colours.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace harvik::gui {
namespace {

using analysis::CmpSignal;

// The samples of one section over [from, to) as a line against crank angle: the section's
// samples spread evenly over its angles, moved by `offset` degrees.
PlotLine sectionLine(const analysis::CmpSection& s, std::int64_t from, std::int64_t to,
                     const std::vector<double>& samples, std::int64_t first, double offset) {
    PlotLine line;
    // Degrees per sample; a section with no samples gets 0. For samples 1000…1100 over 0…180°,
    // each sample is 1.8°, so sample 1050 lands at 90° minus offset.
    const double perSample =
        s.end > s.start ? (s.endAngle - s.startAngle) / static_cast<double>(s.end - s.start) : 0;
    // Begins no earlier than the buffer's first sample and ends at the buffer's end, so any part
    // of [from, to) outside the buffer is dropped.
    for (std::int64_t i = std::max(from, first);
         i < to && i - first < static_cast<std::int64_t>(samples.size()); ++i) {
        line.x.push_back(s.startAngle + static_cast<double>(i - s.start) * perSample - offset);
        line.y.push_back(samples[static_cast<std::size_t>(i - first)]);
    }
    return line;
}

// The speed axis: the mean speed ± 1.05 × half the range (not below 0), 500 ... 6000 without
// speeds.
std::pair<double, double> speedSpan(const std::vector<double>& rpm) {
    if (rpm.empty())
        return {500, 6000};
    const auto [lo, hi] = std::minmax_element(rpm.begin(), rpm.end());
    const double mean =
        std::accumulate(rpm.begin(), rpm.end(), 0.0) / static_cast<double>(rpm.size());
    // The floor of 5% of the mean plus 1 keeps a flat trace from collapsing: a steady 800 rpm
    // gives 759…841, while speeds of 800 and 900 give a half of 52.5 and 797.5…902.5.
    const double half = std::max(1.05 * (*hi - *lo) / 2, 0.05 * mean + 1);
    return {std::max(0.0, mean - half), mean + half};
}

} // namespace

PlotSpec sectionPlot(const analysis::CmpResult& r, const analysis::CmpFrame& frame,
                     const std::vector<double>& samples, std::int64_t first,
                     const SectionLooks& looks) {
    const std::size_t n = frame.sections.size();
    // Each section's share of the 720° cycle; with 4 sections, section k is shifted back by 180·k
    // degrees in raster and overlay. The max guards against n = 0.
    const double span = 720.0 / static_cast<double>(std::max<std::size_t>(n, 1));
    PlotSpec spec;
    spec.xTitle = QStringLiteral("Угол, °");
    spec.lineWidth = looks.lineWidth;
    std::vector<const std::vector<double>*> values;
    for (std::size_t k = 0; k < n; ++k) {
        const analysis::CmpSection& s = frame.sections[k];
        // at() throws if the result lists fewer cylinders than the frame has sections.
        const int cylinder = r.cylinders.at(k);
        PlotLine line = looks.view == CmpView::Parade
                            ? sectionLine(s, s.start, s.end, samples, first, 0)
                            : sectionLine(s, s.displayStart, s.displayEnd, samples, first,
                                          span * static_cast<double>(k));
        line.colour = cylinderColour(cylinder);
        line.axis = looks.view == CmpView::Raster ? k : 0;
        // The parade ignores the cylinder panel; the other views hide cylinders the panel does not
        // show.
        line.visible = looks.view == CmpView::Parade || looks.shown(cylinder);
        spec.lines.push_back(std::move(line));
    }
    if (looks.average && looks.view == CmpView::Parade && !r.averageAngle.empty()) {
        PlotLine line;
        line.x = r.averageAngle;
        line.y = r.averageValue;
        line.colour = QColor(120, 120, 120);
        spec.lines.push_back(std::move(line));
    }
    // Pointers are taken only after the last push_back, so later growth of spec.lines cannot
    // invalidate them.
    for (const PlotLine& line : spec.lines)
        values.push_back(&line.y);
    auto [lo, hi] = valueSpan(values);
    // Limits for an arbitrary signal always include -5…5.
    if (r.type == CmpSignal::Any) {
        lo = std::min(lo, -5.0);
        hi = std::max(hi, 5.0);
    }
    const std::size_t axes = looks.view == CmpView::Raster ? n : 1;
    for (std::size_t a = 0; a < axes; ++a) {
        PlotAxis axis{looks.unit, Qt::black, lo, hi};
        if (looks.view == CmpView::Raster) {
            axis.caption = QString::number(r.cylinders.at(a));
            axis.colour = cylinderColour(r.cylinders.at(a));
            // Raster axes split the height evenly: with 4 cylinders, axis 1 spans 25…50%.
            axis.startPercent = 100.0 * static_cast<double>(a) / static_cast<double>(axes);
            axis.endPercent = 100.0 * static_cast<double>(a + 1) / static_cast<double>(axes);
        }
        axis.zeroLine = looks.zeroLine;
        spec.axes.push_back(axis);
    }
    // The limits come from each line's first and last x; with no points anywhere, the range falls
    // back to the whole 0…720° cycle.
    spec.xMin = INFINITY;
    spec.xMax = -INFINITY;
    for (const PlotLine& line : spec.lines)
        if (!line.x.empty()) {
            spec.xMin = std::min(spec.xMin, line.x.front());
            spec.xMax = std::max(spec.xMax, line.x.back());
        }
    if (!std::isfinite(spec.xMin)) {
        spec.xMin = 0;
        spec.xMax = 720;
    }
    return spec;
}

PlotSpec historyPlot(const analysis::CmpResult& r, std::size_t p, int lineWidth, bool zeroLine,
                     bool speedShown) {
    const QString caption = QString::fromStdString(r.captions[p]);
    PlotSpec spec;
    spec.xTitle = QStringLiteral("Цикл");
    spec.lineWidth = lineWidth;
    std::vector<const std::vector<double>*> values;
    std::size_t cycles = 0;
    // There are only as many lines as both history[p] and cylinders have entries; x counts cycles
    // from 1.
    for (std::size_t k = 0; k < r.history[p].size() && k < r.cylinders.size(); ++k) {
        PlotLine line;
        for (std::size_t c = 0; c < r.history[p][k].size(); ++c) {
            line.x.push_back(static_cast<double>(c + 1));
            line.y.push_back(r.history[p][k][c]);
        }
        cycles = std::max(cycles, line.x.size());
        line.colour = cylinderColour(r.cylinders[k]);
        spec.lines.push_back(std::move(line));
    }
    for (const PlotLine& line : spec.lines)
        values.push_back(&line.y);
    const auto [lo, hi] = valueSpan(values);
    spec.axes.push_back({caption, Qt::black, lo, hi, false, 0, 100, true, zeroLine});
    PlotLine speed;
    for (std::size_t c = 0; c < r.frames.size(); ++c) {
        speed.x.push_back(static_cast<double>(c + 1));
        speed.y.push_back(r.frames[c].rpm);
    }
    const auto [slo, shi] = speedSpan(speed.y);
    // The speed axis gets its own span from speedSpan and passes speedShown where the parameter
    // axis passes true.
    spec.axes.push_back(
        {kSpeedCaption, kSpeedColour.darker(150), slo, shi, true, 0, 100, speedShown, false});
    speed.axis = 1;
    speed.colour = kSpeedColour;
    spec.lines.push_back(std::move(speed));
    spec.xMin = 1;
    // At least 1…2, so a single cycle still gives a non-empty x range.
    spec.xMax = static_cast<double>(std::max<std::size_t>(cycles, 2));
    return spec;
}

} // namespace harvik::gui
