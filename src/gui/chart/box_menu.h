#pragma once
// The entries every box's popup menu ends with: fix its position, fix its size, hide it.

#include "gui/chart/box_tool.h"

#include <functional>

class QMenu;

namespace harvik::gui::chart {

// `changed` runs after an entry changed the box; `hide` hides it (the box's owner may keep the
// switch that shows it).
void addBoxEntries(QMenu& menu, BoxTool& box, std::function<void()> changed,
                   std::function<void()> hide);

} // namespace harvik::gui::chart
