/*
 * Reads and writes the main window's settings through two tables of member pointers, one for the
 * boolean keys and one for the folder keys, so load and save walk the same key lists and a new key
 * needs one table entry. Read mode, dock style and device are handled by their own calls.
 */
#include "app/main_settings.h"

#include "util/app_paths.h"

namespace harvik::app {
namespace {

struct BoolKey {
    const char* section;
    const char* key;
    // The MainSettings member this key fills; load reaches it as s.*member and save as
    // this->*member.
    bool MainSettings::*member;
};

constexpr BoolKey kBoolKeys[] = {
    {"Main", "ShowHint", &MainSettings::showHint},
    {"Main", "MessageNoInit", &MainSettings::messageNoInit},
    {"Misc", "AxisBoxAutoPrefix", &MainSettings::axisBoxAutoPrefix},
    {"Misc", "AxisMarkerSizeBig", &MainSettings::axisMarkerSizeBig},
    {"Misc", "MinorTickStandard", &MainSettings::minorTickStandard},
    {"Misc", "ScreenShotDir", &MainSettings::screenShotDir},
    {"Misc", "CtrlBtBgDark", &MainSettings::ctrlBtBgDark},
    {"Misc", "AskSaveRem", &MainSettings::askSaveRem},
    {"Misc", "AskSaveNew", &MainSettings::askSaveNew},
    {"Misc", "ShowFocus", &MainSettings::showFocus},
    {"Misc", "RenameIdOpt", &MainSettings::renameIdOpt},
    {"Osc", "tbCh", &MainSettings::channelPanelShown},
};

struct FolderKey {
    const char* key;
    const char* defaultFolder;
    std::filesystem::path MainSettings::*member;
};

constexpr FolderKey kFolderKeys[] = {
    {"SaveOptionsDir", "Options", &MainSettings::saveOptionsDir},
    {"LoadViewOptDir", "Options", &MainSettings::loadViewOptDir},
    {"LoadWorkSpaceDir", "Options/WorkSpace", &MainSettings::loadWorkSpaceDir},
    {"LoadAxisPosDir", "Options/AxisPos", &MainSettings::loadAxisPosDir},
};

} // namespace

MainSettings MainSettings::load(const IniFile& ini, const std::filesystem::path& dataDir) {
    MainSettings s;
    for (const auto& k : kBoolKeys)
        s.*k.member = ini.readBool(k.section, k.key, s.*k.member);
    s.readMode = ReadModeSet::load(ini);
    s.dockStyle = ini.readInt("Main", "DockStyle", s.dockStyle);
    for (const auto& k : kFolderKeys)
        s.*k.member = resolveFolderSetting(ini.value("Main", k.key), dataDir / k.defaultFolder);
    // An absent Device key reads as empty.
    s.device = ini.readString("Main", "Device", "");
    return s;
}

void MainSettings::save(IniFile& ini) const {
    for (const auto& k : kBoolKeys)
        ini.writeBool(k.section, k.key, this->*k.member);
    readMode.save(ini);
    ini.writeInt("Main", "DockStyle", dockStyle);
    for (const auto& k : kFolderKeys)
        ini.writeString("Main", k.key, (this->*k.member).string());
    // An empty device is not written, leaving any Device entry already in ini untouched.
    if (!device.empty())
        ini.writeString("Main", "Device", device);
}

} // namespace harvik::app
