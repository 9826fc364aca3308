#pragma once
// The main window's keys in Harvik.ini (sections Main, Misc and Osc.tbCh) with their defaults.

#include "app/read_mode.h"
#include "util/ini_file.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace harvik::app {

// Bit 16 of DockStyle hides the panel caption bars.
inline constexpr std::int64_t kDockStyleCaptionHidden = 1 << 16;

struct MainSettings {
    bool showHint = false;
    bool messageNoInit = true;
    ReadModeSet readMode = ReadModeSet::defaults();
    bool axisBoxAutoPrefix = true;
    bool axisMarkerSizeBig = false;
    bool minorTickStandard = false;
    bool screenShotDir = false;
    bool ctrlBtBgDark = false;
    bool askSaveRem = false;
    bool askSaveNew = false;
    bool showFocus = false;
    bool renameIdOpt = false;
    std::int64_t dockStyle = kDockStyleCaptionHidden;
    std::filesystem::path saveOptionsDir;
    std::filesystem::path loadViewOptDir;
    std::filesystem::path loadWorkSpaceDir;
    std::filesystem::path loadAxisPosDir;
    bool channelPanelShown = false; // Osc.tbCh
    std::string device;             // Main.Device: "usb", "sim" or empty (a real device first)

    // Folder keys fall back to their default under dataDir when the stored folder is missing;
    // the default folder is created each time it is read.
    static MainSettings load(const IniFile& ini, const std::filesystem::path& dataDir);
    void save(IniFile& ini) const;
};

} // namespace harvik::app
