#pragma once
// The ruler's settings keys (section Osc of the configuration and of workspaces; the comparison
// window uses its own section with the same names), read and written from one table. The
// geometry groups of the strip and its boxes (Ruler, RulerBox, RulerTab, RulerPhs, RulerImg with
// .Left, .Top, …) belong to the box settings and are not among them.

#include "ruler/ruler_state.h"
#include "util/ini_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace harvik::ruler {

inline constexpr std::string_view kOscSection = "Osc";

// Reads the keys that are present; a missing or refused value keeps the state's value. The ends
// are stored as fractions of the visible window: loading relates them to the window (0, 1) and
// leaves the re-basing to the next setSignalWindow. Loading also returns the scale to
// continuous and removes the control points.
void loadRulerSettings(const IniFile& ini, std::string_view section, RulerState& s);
void saveRulerSettings(const RulerState& s, std::string_view section, IniFile& ini);

// Every key name the two functions use, in table order (indexed keys with their numbers).
std::vector<std::string> rulerSettingKeys();

} // namespace harvik::ruler
