/*
 * Lays out a scene with one equal-height axis band per channel, and one series per channel that
 * maps source series i to axis i. fitAxesToView reads the current view once and sets limits only
 * on axes whose channel has no usable stored limits. Both layout functions end by invalidating the
 * scene's series. renderImage and colourFromStored are standalone helpers.
 */
#include "gui/chart/stacked_channels.h"

#include "chart/series_trace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace harvik::gui::chart {
namespace {
constexpr double kBandGapPercent = 1;
} // namespace

void showStackedChannels(ChartScene& scene, std::span<const ChannelLook> channels) {
    scene.axes().clear();
    scene.series().clear();
    const double n = static_cast<double>(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        ValueAxis axis;
        axis.Caption = channels[i].Caption;
        axis.Color = channels[i].Color;
        // Example with 4 channels: band 2 runs from 51% to 75%; band 0 starts at 0% with no gap.
        axis.StartPercent = 100.0 * static_cast<double>(i) / n + (i > 0 ? kBandGapPercent : 0);
        axis.EndPercent = 100.0 * static_cast<double>(i + 1) / n;
        // Stored limits are taken only when Minimum < Maximum; otherwise the axis keeps its
        // default limits until fitAxesToView replaces them.
        if (channels[i].Minimum < channels[i].Maximum) {
            axis.Minimum = channels[i].Minimum;
            axis.Maximum = channels[i].Maximum;
        }
        scene.axes().push_back(axis);
        ChartSeries series;
        series.Axis = i;
        series.SourceSeries = static_cast<unsigned>(i);
        series.Color = channels[i].Color;
        scene.series().push_back(series);
    }
    scene.invalidateSeries();
}

QString fitAxesToView(ChartScene& scene, std::span<const ChannelLook> channels) {
    if (scene.source() == nullptr)
        return {};
    const harvik::chart::ViewWindow view = scene.viewWindow();
    auto traces = harvik::chart::traceView(*scene.source(), view);
    if (!traces)
        return QString::fromStdString(traces.error());
    for (std::size_t i = 0; i < channels.size() && i < scene.axes().size(); ++i) {
        // Axis i is fitted from trace i, matching the series-i-on-axis-i layout; channels with
        // stored limits keep them.
        if (channels[i].Minimum < channels[i].Maximum || i >= traces->size())
            continue;
        const auto range = harvik::chart::traceRange((*traces)[i], view);
        if (!range)
            continue;
        const double lo = range->Min;
        const double hi = range->Max;
        // A constant series read from a min/max overview spans the float rounding of its value
        // (entries are floats rounded outward): that is no range to zoom into either.
        constexpr double kFloatRounding = 4 * std::numeric_limits<float>::epsilon();
        // Example: lo = hi = 12 is flat, so the axis becomes 11..13. lo = 0 and hi = 100 give
        // margin 5, so the axis becomes -5..105.
        const bool flat = hi - lo <= kFloatRounding * std::max(std::abs(lo), std::abs(hi));
        const double margin = flat ? 1 : (hi - lo) / 20;
        scene.axes()[i].Minimum = lo - margin;
        scene.axes()[i].Maximum = hi + margin;
    }
    scene.invalidateSeries();
    return {};
}

QImage renderImage(ChartScene& scene, int width, int height) {
    scene.setSize(width, height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    scene.paint(painter, false);
    return image;
}

QColor colourFromStored(std::uint32_t stored) {
    // The low byte is red, the next is green, the third is blue, and the top byte is ignored. For
    // example, 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
    return QColor(static_cast<int>(stored & 0xff), static_cast<int>(stored >> 8 & 0xff),
                  static_cast<int>(stored >> 16 & 0xff));
}

} // namespace harvik::gui::chart
