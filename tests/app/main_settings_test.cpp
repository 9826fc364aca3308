/*
 * Checks MainSettings::load and save against an IniFile: the defaults an empty file gives, a full
 * round trip, how ReadModeSet treats missing keys and how stored folders are checked on disk. Each
 * test works in a fresh temporary data folder.
 */
#include "app/main_settings.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace harvik::app {
namespace {

class MainSettingsTest : public ::testing::Test {
protected:
    const test::TempDir temp;
    // Initialised from temp, which is declared first and so is built first.
    const std::filesystem::path dataDir = temp.path();
};

// Loading from an empty IniFile also creates the default Options folder on disk.
TEST_F(MainSettingsTest, EmptyFileGivesTheDefaultsAndCreatesDefaultFolders) {
    const MainSettings s = MainSettings::load(IniFile{}, dataDir);
    EXPECT_FALSE(s.showHint);
    EXPECT_TRUE(s.messageNoInit);
    EXPECT_TRUE(s.axisBoxAutoPrefix);
    EXPECT_FALSE(s.askSaveNew);
    EXPECT_EQ(s.dockStyle, 65536);
    EXPECT_EQ(s.readMode, ReadModeSet::defaults());
    EXPECT_FALSE(s.readMode.has(ReadMode::AxisSecPrm));
    EXPECT_TRUE(s.readMode.has(ReadMode::ChOptions));
    EXPECT_EQ(s.loadWorkSpaceDir, dataDir / "Options/WorkSpace");
    EXPECT_TRUE(std::filesystem::is_directory(dataDir / "Options"));
}

TEST_F(MainSettingsTest, SaveThenLoadKeepsEveryValue) {
    MainSettings s = MainSettings::load(IniFile{}, dataDir);
    s.showHint = true;
    s.messageNoInit = false;
    s.askSaveNew = true;
    s.dockStyle = 0;
    s.channelPanelShown = true;
    s.readMode.set(ReadMode::AxisSecPrm, true);
    s.readMode.set(ReadMode::OscRuler, false);
    IniFile ini;
    s.save(ini);
    // Booleans are stored as 1, and channelPanelShown lands in section Osc under tbCh.
    EXPECT_EQ(ini.readString("Main", "ReadDataFileMode.rmAxisSecPrm", ""), "1");
    EXPECT_EQ(ini.readString("Osc", "tbCh", ""), "1");

    const MainSettings back = MainSettings::load(ini, dataDir);
    EXPECT_TRUE(back.showHint);
    EXPECT_FALSE(back.messageNoInit);
    EXPECT_TRUE(back.askSaveNew);
    EXPECT_EQ(back.dockStyle, 0);
    EXPECT_TRUE(back.channelPanelShown);
    EXPECT_EQ(back.readMode, s.readMode);
}

TEST_F(MainSettingsTest, ReadModeMissingMembersReadFalseUnlessChOptionsIsMissing) {
    IniFile partial;
    partial.writeBool("Main", "ReadDataFileMode.rmChOptions", true);
    partial.writeBool("Main", "ReadDataFileMode.rmReadPrm", true);
    // With rmChOptions present, every absent member reads false.
    const ReadModeSet set = ReadModeSet::load(partial);
    EXPECT_TRUE(set.has(ReadMode::ChOptions));
    EXPECT_TRUE(set.has(ReadMode::ReadPrm));
    EXPECT_FALSE(set.has(ReadMode::AxisAddPrm));
    EXPECT_FALSE(set.has(ReadMode::OscRuler));

    IniFile withoutChOptions;
    withoutChOptions.writeBool("Main", "ReadDataFileMode.rmReadPrm", false);
    // Without rmChOptions the stored rmReadPrm is ignored and the whole set takes the defaults.
    EXPECT_EQ(ReadModeSet::load(withoutChOptions), ReadModeSet::defaults());
}

TEST_F(MainSettingsTest, MissingStoredFolderFallsBackToTheDefault) {
    IniFile ini;
    ini.writeString("Main", "SaveOptionsDir", (dataDir / "gone").string());
    std::filesystem::create_directories(dataDir / "mine");
    ini.writeString("Main", "LoadViewOptDir", (dataDir / "mine").string());
    const MainSettings s = MainSettings::load(ini, dataDir);
    // A stored folder that does not exist gives way to the default, while an existing one is kept.
    EXPECT_EQ(s.saveOptionsDir, dataDir / "Options");
    EXPECT_EQ(s.loadViewOptDir, dataDir / "mine");
}

} // namespace
} // namespace harvik::app
