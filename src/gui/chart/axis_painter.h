#pragma once
// Grids, the time axis with its labels and title, and the vertical axes with their labels and
// captions.

#include <QString>

class QPainter;

namespace harvik::gui::chart {

class ChartScene;

void paintGrids(QPainter& painter, const ChartScene& scene);
void paintAxes(QPainter& painter, const ChartScene& scene);

// The time axis' title: the name, then ", " + prefix + unit.
QString timeAxisTitle(const ChartScene& scene);

} // namespace harvik::gui::chart
