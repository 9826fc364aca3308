#pragma once
// The small pictures of the sweep and trigger groups, drawn from their names: the sweep's
// schematic ("TIME_OSC_TRIGGER_ANALOG_ABS_RISING" and the like) and the differential level's
// picture ("TRIGGER_LEVEL_DIF_RISING_ENA" and the like).

#include <QPixmap>
#include <QString>

namespace harvik::gui {

// The record window on a time line: oscilloscope or recorder, without a trigger or with the
// trigger point, its source (absolute or differential analogue level, logic) and its edge.
QPixmap sweepSchematic(const QString& name);

// A steep edge with its step marked, rising or falling, in colour or greyed.
QPixmap triggerLevelPicture(const QString& name);

} // namespace harvik::gui
