#pragma once
// The program's cursors by name, as the tools ask for them ("MOVE", "SIZE_WE", ...), with the
// screen cursor numbers they are registered under.

#include <QCursor>
#include <QString>

namespace harvik::gui::chart {

// The cursor of a program cursor name; the arrow for an empty or unknown name.
QCursor cursorFor(const QString& name);
// The screen cursor number (500 ...), or -1 for an unknown name.
int cursorNumberOf(const QString& name);

} // namespace harvik::gui::chart
