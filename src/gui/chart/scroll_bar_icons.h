#pragma once
// The small pictures of the scroll bar's buttons, drawn rather than loaded.

#include <QIcon>

namespace harvik::gui::chart {

enum class BarIcon { ZoomOut, ZoomIn, First, Prev, Next, Last, Play, Pause };

QIcon barIcon(BarIcon kind);

} // namespace harvik::gui::chart
