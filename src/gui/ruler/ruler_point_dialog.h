#pragma once
// The control point's settings dialog: the label parts, the label's corner, the comment, the
// vertical axis and the point's colour; it edits one point, or the defaults for new points.

#include "ruler/ruler_state.h"

#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace harvik::gui::ruler {

struct PointDialogAxes {
    QStringList names;
    std::vector<int> channels; // the channel of each name
};

struct PointDialogResult {
    RulerPoint point;
    bool useAsDefaults = false; // "Использовать по умолчанию" was pressed
    bool applyToAll = false;    // "Применить ко всем" was pressed
};

// Edits a copy of the point; none when cancelled.
std::optional<PointDialogResult> editPoint(QWidget* parent, const RulerPoint& point,
                                           const PointDialogAxes& axes);

} // namespace harvik::gui::ruler
