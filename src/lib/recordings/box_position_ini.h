#pragma once
// A box position in a settings section: the keys of one box under its prefix ("SignalBox.Left",
// "RulerTab.Anchors", …), read and written from one table.

#include "recordings/box_position.h"
#include "util/ini_file.h"

#include <string_view>

namespace harvik {

// Keys that are missing keep the position's values; .Left and .Top are taken only as a pair,
// each -1 (not shown) or a fraction in [0, 1].
void loadBoxPosition(const IniFile& ini, std::string_view section, std::string_view prefix,
                     BoxPosition& box);
void saveBoxPosition(IniFile& ini, std::string_view section, std::string_view prefix,
                     const BoxPosition& box);

} // namespace harvik
