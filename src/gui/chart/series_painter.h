#pragma once
// Draws the scene's series inside the plotting rectangle: a vertical line from minimum to
// maximum in every pixel column that covers several samples (joined to its neighbours so that
// steep edges leave no gaps), a polyline through the samples otherwise.

#include <QString>

class QPainter;

namespace harvik::gui::chart {

class ChartScene;

// Returns the message of a failed read (the series are then left out), or an empty text.
QString paintSeries(QPainter& painter, const ChartScene& scene);

} // namespace harvik::gui::chart
