/*
 * Holds a chart's size, time and value axes, sample source and tools, and paints them. Each
 * coordinate helper derives its result from the current size and axes. plotRect reserves an axis
 * column on a side only when a visible axis sits there, bandOf gives an axis its vertical share,
 * and the mappings convert values to pixels. paint draws background, grids, series and axes,
 * either directly or through layer_, which is reused while key() is unchanged. The tools are then
 * drawn on top in the tool list's order. attach and attachLast set each tool's scene_ before
 * adding it.
 */
#include "gui/chart/chart_scene.h"

#include "gui/chart/axis_painter.h"
#include "gui/chart/chart_tool.h"
#include "gui/chart/series_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harvik::gui::chart {

ChartScene::ChartScene() = default;

// Converts the visible time range into fractional sample indices for a series shifted by
// timeShift, paired with the plot width in pixels. Example: Minimum 2 s, FirstTime 1 s, shift 0
// and Rate 100 give a start of 100.
harvik::chart::ViewWindow ChartScene::viewWindow(double timeShift) const {
    return {(time_.Minimum - timing_.FirstTime - timeShift) * timing_.Rate,
            (time_.Maximum - timing_.FirstTime - timeShift) * timing_.Rate, plotRect().width()};
}

// The 1e-9 nudges stop a time that falls on a sample, apart from rounding error, from widening the
// span by one. Example: FirstTime 0, Rate 10, from 0.25 and to 0.5 give floor(2.5) = 2 and ceil(5)
// = 5, so the span is 2..5. No source, an empty source, to < from, a NaN bound or a range wholly
// outside the samples gives nullopt.
std::optional<ChartScene::SampleSpan> ChartScene::samplesOf(double from, double to,
                                                            double timeShift) const {
    if (source_ == nullptr || source_->samples() == 0 || !(to >= from))
        return std::nullopt;
    const double lastIndex = static_cast<double>(source_->samples() - 1);
    const double low = std::floor((from - timing_.FirstTime - timeShift) * timing_.Rate + 1e-9);
    const double high = std::ceil((to - timing_.FirstTime - timeShift) * timing_.Rate - 1e-9);
    if (low > lastIndex || high < 0)
        return std::nullopt;
    return SampleSpan{static_cast<std::uint64_t>(std::max(low, 0.0)),
                      static_cast<std::uint64_t>(std::min(high, lastIndex))};
}

void ChartScene::setSource(harvik::chart::SampleSource* source, SampleTiming timing) {
    source_ = source;
    timing_ = timing;
    invalidateSeries();
}

void ChartScene::attach(ChartTool& tool) {
    tool.scene_ = this;
    tools_.attach(tool);
}

void ChartScene::attachLast(ChartTool& tool) {
    tool.scene_ = this;
    tools_.attachLast(tool);
}

void ChartScene::setSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

// Right and Bottom are kept at least one pixel past Left and Top, so width and height stay
// positive even in a tiny scene.
PixelRect ChartScene::plotRect() const {
    const bool anyLeft = std::any_of(axes_.begin(), axes_.end(),
                                     [](const ValueAxis& a) { return a.Visible && !a.RightSide; });
    const bool anyRight = std::any_of(axes_.begin(), axes_.end(),
                                      [](const ValueAxis& a) { return a.Visible && a.RightSide; });
    const int left = anyLeft ? kAxisColumn : kMargin;
    const int right = width_ - (anyRight ? kAxisColumn : kMargin);
    const int bottom = height_ - kBottomStrip;
    return {left, kMargin, std::max(right, left + 1), std::max(bottom, kMargin + 1)};
}

// Percentages count down from the plot's top. Example: StartPercent 0 and EndPercent 50 on a
// 200-pixel plot at Top 10 give rows 10 to 110.
std::pair<double, double> ChartScene::bandOf(std::size_t axis) const {
    const PixelRect plot = plotRect();
    const ValueAxis& a = axes_.at(axis);
    return {plot.Top + plot.height() * a.StartPercent / 100.0,
            plot.Top + plot.height() * a.EndPercent / 100.0};
}

AxisMapping ChartScene::timeMapping() const {
    const PixelRect plot = plotRect();
    return {time_.Minimum, time_.Maximum, double(plot.Left), double(plot.Right)};
}

AxisMapping ChartScene::valueMapping(std::size_t axis) const {
    const auto [top, bottom] = bandOf(axis);
    const ValueAxis& a = axes_.at(axis);
    // Pixel rows grow downwards: the minimum sits at the bottom unless the axis is inverted.
    return a.Inverted ? AxisMapping{a.Minimum, a.Maximum, top, bottom}
                      : AxisMapping{a.Minimum, a.Maximum, bottom, top};
}

// Only the prefix followed by a whole number in range is accepted; "Custom Axis 2" gives index 2.
// Anything else, including a negative or too large index, gives nullopt.
std::optional<std::size_t> ChartScene::axisByName(const QString& name) const {
    static const QString kCustom = QStringLiteral("Custom Axis ");
    if (!name.startsWith(kCustom))
        return std::nullopt;
    bool ok = false;
    const int n = name.mid(kCustom.size()).toInt(&ok);
    if (!ok || n < 0 || static_cast<std::size_t>(n) >= axes_.size())
        return std::nullopt;
    return static_cast<std::size_t>(n);
}

// The layer is rebuilt only when size, time range, the source's sample count or generation_ differ
// from the key stored with it. Other changes reach the cached picture only if they alter one of
// these.
ChartScene::CacheKey ChartScene::key() const {
    return {width_,
            height_,
            time_.Minimum,
            time_.Maximum,
            source_ != nullptr ? source_->samples() : 0,
            generation_};
}

bool ChartScene::cacheValid() const {
    return layerKey_ && *layerKey_ == key();
}

void ChartScene::paintBelowTools(QPainter& painter) {
    painter.fillRect(0, 0, width_, height_, colors_.Background);
    paintGrids(painter, *this);
    // readError_ records the last series paint, so when the cache is in use it reflects the last
    // rebuild of the layer.
    readError_ = paintSeries(painter, *this);
    paintAxes(painter, *this);
}

// The layer is at least 1×1 and is repainted only when cacheValid fails. Tools are never cached,
// so they can change without repainting the series. Each tool gets its own saved and restored
// painter state, so its pen or transform does not carry over to the next tool. Entries that are
// not ChartTool are skipped.
void ChartScene::paint(QPainter& painter, bool useCache) {
    if (useCache) {
        if (!cacheValid()) {
            layer_ = QImage(std::max(width_, 1), std::max(height_, 1),
                            QImage::Format_ARGB32_Premultiplied);
            QPainter layerPainter(&layer_);
            paintBelowTools(layerPainter);
            layerKey_ = key();
        }
        painter.drawImage(0, 0, layer_);
    } else {
        paintBelowTools(painter);
    }
    tools_.beginDraw();
    for (harvik::chart::ChartToolBase* tool : tools_.drawOrder())
        if (auto* drawn = dynamic_cast<ChartTool*>(tool)) {
            painter.save();
            drawn->draw(painter);
            painter.restore();
        }
    tools_.endDraw();
}

} // namespace harvik::gui::chart
