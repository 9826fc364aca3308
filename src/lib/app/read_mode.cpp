/*
 * Keeps the five read-mode members as bits of a bitset, indexed in the ReadMode order that
 * kMemberNames follows, and stores each bit under its own key in section Main.
 */
#include "app/read_mode.h"

#include <string>

namespace harvik::app {
namespace {

constexpr std::array<std::string_view, 5> kMemberNames = {
    "rmReadPrm", "rmAxisAddPrm", "rmAxisSecPrm", "rmOscRuler", "rmChOptions"};

std::string keyOf(std::size_t member) {
    return "ReadDataFileMode." + std::string(kMemberNames[member]);
}

} // namespace

ReadModeSet ReadModeSet::defaults() {
    ReadModeSet set;
    // All five members start on except rmAxisSecPrm.
    set.bits_.set();
    set.set(ReadMode::AxisSecPrm, false);
    return set;
}

ReadModeSet ReadModeSet::load(const IniFile& ini) {
    // Only the rmChOptions key decides whether stored values exist; once it is present, any other
    // missing member key reads false.
    if (!ini.hasKey("Main", keyOf(static_cast<std::size_t>(ReadMode::ChOptions))))
        return defaults();
    ReadModeSet set;
    for (std::size_t i = 0; i < kMemberNames.size(); ++i)
        set.bits_.set(i, ini.readBool("Main", keyOf(i), false));
    return set;
}

void ReadModeSet::save(IniFile& ini) const {
    // Every member key, rmChOptions included, is written, so a saved set loads back exactly.
    for (std::size_t i = 0; i < kMemberNames.size(); ++i)
        ini.writeBool("Main", keyOf(i), bits_.test(i));
}

ReadModes readModesOf(const ReadModeSet& set) {
    return {set.has(ReadMode::ReadPrm), set.has(ReadMode::AxisAddPrm),
            set.has(ReadMode::AxisSecPrm), set.has(ReadMode::OscRuler),
            set.has(ReadMode::ChOptions)};
}

} // namespace harvik::app
