#pragma once
// The fonts the program draws with, chosen explicitly so that its windows, charts and pictures
// look the same on every machine: the families the bootstrap installs, never whatever fallback
// the system happens to pick.

#include <QFont>
#include <QStringList>

namespace harvik::gui {

// The program's own sans-serif family first, then the fallback that is always present.
QStringList sansFamilies();

// A sans-serif font of the program at a point size.
QFont sansFont(double pointSize);

// Sets the application's font and maps the family names the program's settings use (Arial,
// Tahoma, Courier New, …) to installed families of the same widths. Call once, right after the
// application object is made (the GUI and its tests, and offscreen rendering).
void useProgramFonts();

} // namespace harvik::gui
