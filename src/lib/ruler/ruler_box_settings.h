#pragma once
// The geometry groups of the ruler's strip and boxes in the settings: "Ruler" (the strip),
// "RulerBox" (marker box), "RulerTab" (table box), "RulerPhs" (phase box) and "RulerImg" (image
// box), each followed by .Left and .Top (fractions of the chart's width and height), .Width,
// .Height, .EnabledMove, .EnabledSize, .AutoAnchors, .Anchors (a set of akLeft, akTop, akRight,
// akBottom) and the four snap switches.

#include "ruler/ruler_state.h"
#include "util/ini_file.h"

#include <string_view>

namespace harvik::ruler {

// Reads the groups that are present; a missing key keeps the position's value.
void loadRulerBoxSettings(const IniFile& ini, std::string_view section, RulerBoxes& boxes);
void saveRulerBoxSettings(const RulerBoxes& boxes, std::string_view section, IniFile& ini);

} // namespace harvik::ruler
