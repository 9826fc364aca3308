/*
 * Loads and saves the ruler's five box positions, each under its own group name, by walking one
 * table that pairs names with RulerBoxes members.
 */
#include "ruler/ruler_box_settings.h"

#include "recordings/box_position_ini.h"

#include <array>
#include <utility>

namespace harvik::ruler {
namespace {

// Load and save use the same table, so each group is always read back into the member it was
// written from.
const std::array<std::pair<std::string_view, BoxPosition RulerBoxes::*>, 5> kGroups = {{
    {"Ruler", &RulerBoxes::valueBox},
    {"RulerBox", &RulerBoxes::markerBox},
    {"RulerTab", &RulerBoxes::tableBox},
    {"RulerPhs", &RulerBoxes::phaseBox},
    {"RulerImg", &RulerBoxes::imageBox},
}};

} // namespace

void loadRulerBoxSettings(const IniFile& ini, std::string_view section, RulerBoxes& boxes) {
    for (const auto& [group, member] : kGroups)
        loadBoxPosition(ini, section, group, boxes.*member);
}

void saveRulerBoxSettings(const RulerBoxes& boxes, std::string_view section, IniFile& ini) {
    for (const auto& [group, member] : kGroups)
        saveBoxPosition(ini, section, group, boxes.*member);
}

} // namespace harvik::ruler
