#pragma once
// The modal dialog of the Edit menu's "Границы выделенного участка…": the selection's start and
// end typed in seconds, within the time range of what the chart holds.

#include <QWidget>

#include <optional>
#include <utility>

namespace harvik::gui {

struct TimeSpan {
    double lower = 0;
    double upper = 0;
};

// Asks for the bounds, starting from `shown` (the selection, or the visible window) and kept
// within `full`; nothing when the user cancels. The answer has lower < upper.
std::optional<TimeSpan> askSelectionBounds(QWidget* parent, TimeSpan shown, TimeSpan full);

} // namespace harvik::gui
