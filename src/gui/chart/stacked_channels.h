#pragma once
// A recording's channels laid out on a scene: one vertical axis per channel, the bands stacked
// from top to bottom, each series in its channel's colour with its caption on the axis; axes
// without stored limits are fitted to the values in view. And the scene painted into an image.

#include "gui/chart/chart_scene.h"

#include <QImage>

#include <span>

namespace harvik::gui::chart {

struct ChannelLook {
    QString Caption;
    QColor Color;
    double Minimum = 0; // Minimum >= Maximum: fit to the values in view
    double Maximum = 0;
};

// Replaces the scene's axes and series: series i of the source on axis i.
void showStackedChannels(ChartScene& scene, std::span<const ChannelLook> channels);

// Sets the limits of every axis marked for fitting to the range of its series in the current
// view (with a twentieth of the span as a margin; a flat line gets ±1 around its value).
// Returns the read failure's message, or an empty text.
QString fitAxesToView(ChartScene& scene, std::span<const ChannelLook> channels);

// The scene at the given size painted into an ARGB image (not through the screen cache).
QImage renderImage(ChartScene& scene, int width, int height);

// A colour stored as the program stores it (0x00BBGGRR).
QColor colourFromStored(std::uint32_t stored);

} // namespace harvik::gui::chart
