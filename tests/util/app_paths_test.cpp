/*
 * Checks how application folders are resolved from the executable's folder and a lookup function
 * standing in for the environment, all inside a temporary folder. The fixture sets only HOME, and
 * SetUp creates the executable folder. Tests add variables or files before calling
 * resolveAppPaths. Also covered are directory creation, the live process environment, and the
 * choice between a stored folder and a default.
 */
#include "util/app_paths.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace harvik {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

class AppPathsTest : public ::testing::Test {
protected:
    // The lambda captures this, so variables a test adds after calling env() are still seen. An
    // absent name yields nullopt.
    EnvLookup env() const {
        return [this](const char* name) -> std::optional<std::string> {
            const auto found = vars.find(name);
            if (found == vars.end())
                return std::nullopt;
            return found->second;
        };
    }

    TempDir dir;
    fs::path exeDir = dir / "opt/harvik/bin";
    std::map<std::string, std::string> vars{{"HOME", (dir / "home").string()}};

    void SetUp() override { fs::create_directories(exeDir); }
};

// With only HOME set, config, data and cache fall under HOME's .config, .local/share and .cache,
// each with a Harvik folder.
TEST_F(AppPathsTest, XdgDefaultsUnderHome) {
    const AppPaths p = resolveAppPaths(exeDir, env());
    EXPECT_FALSE(p.portable);
    EXPECT_EQ(p.configDir, dir / "home/.config/Harvik");
    EXPECT_EQ(p.dataDir, dir / "home/.local/share/Harvik");
    EXPECT_EQ(p.iniFile(), dir / "home/.config/Harvik/Harvik.ini");
    EXPECT_EQ(p.layoutFile(), dir / "home/.config/Harvik/Desktop.cfg");
    EXPECT_EQ(p.dataPath("Options/WorkSpace"), dir / "home/.local/share/Harvik/Options/WorkSpace");
    EXPECT_EQ(p.overviewCacheDir(), dir / "home/.cache/Harvik/overviews");
}

// Only absolute values are taken. "relative/data" and then an empty value both fall back to the
// default under HOME.
TEST_F(AppPathsTest, XdgVariablesWhenAbsolute) {
    vars["XDG_CONFIG_HOME"] = (dir / "cfg").string();
    vars["XDG_DATA_HOME"] = "relative/data";
    vars["XDG_CACHE_HOME"] = (dir / "cache").string();
    const AppPaths p = resolveAppPaths(exeDir, env());
    EXPECT_EQ(p.configDir, dir / "cfg/Harvik");
    EXPECT_EQ(p.cacheDir, dir / "cache/Harvik");
    EXPECT_EQ(p.dataDir, dir / "home/.local/share/Harvik");
    vars["XDG_DATA_HOME"] = "";
    EXPECT_EQ(resolveAppPaths(exeDir, env()).dataDir, dir / "home/.local/share/Harvik");
}

// A regular Harvik.ini beside the executable puts config and data in that folder and the cache in
// its Cache subfolder.
TEST_F(AppPathsTest, PortableWhenHarvikIniIsBesideTheExecutable) {
    test::writeFile(exeDir / "Harvik.ini", "");
    const AppPaths p = resolveAppPaths(exeDir, env());
    EXPECT_TRUE(p.portable);
    EXPECT_EQ(p.configDir, exeDir);
    EXPECT_EQ(p.dataDir, exeDir);
    EXPECT_EQ(p.iniFile(), exeDir / "Harvik.ini");
    EXPECT_EQ(p.cacheDir, exeDir / "Cache");
}

TEST_F(AppPathsTest, AFolderNamedHarvikIniIsNotPortableMode) {
    fs::create_directory(exeDir / "Harvik.ini");
    EXPECT_FALSE(resolveAppPaths(exeDir, env()).portable);
}

// The default is share/harvik next to the bin folder's parent, even when it does not exist.
// HARVIK_FACTORY_DIR replaces it only while that installed folder is absent.
TEST_F(AppPathsTest, FactoryFolder) {
    const fs::path installed = dir / "opt/harvik/share/harvik";
    EXPECT_EQ(resolveAppPaths(exeDir, env()).factoryDir, installed);

    vars["HARVIK_FACTORY_DIR"] = (dir / "factory").string();
    EXPECT_EQ(resolveAppPaths(exeDir, env()).factoryDir, dir / "factory");

    fs::create_directories(installed);
    EXPECT_EQ(resolveAppPaths(exeDir, env()).factoryDir, installed);
}

TEST_F(AppPathsTest, EnsureDirectoriesCreatesBoth) {
    const AppPaths p = resolveAppPaths(exeDir, env());
    ASSERT_TRUE(ensureDirectories(p));
    EXPECT_TRUE(fs::is_directory(p.configDir));
    EXPECT_TRUE(fs::is_directory(p.dataDir));
    // A second call on existing folders must still succeed.
    ASSERT_TRUE(ensureDirectories(p));
}

// A file occupies HOME, so .config cannot be made, and the error must name the folder.
TEST_F(AppPathsTest, EnsureDirectoriesReportsTheFolder) {
    test::writeFile(dir / "home", "a file where the home folder should be");
    const Status s = ensureDirectories(resolveAppPaths(exeDir, env()));
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find(".config/Harvik"), std::string::npos) << s.error();
}

// The lookup is made before setenv and still sees later changes, so it reads the environment at
// each call.
TEST_F(AppPathsTest, ProcessEnvironmentReadsVariables) {
    const EnvLookup lookup = processEnvironment();
    ::setenv("HARVIK_TEST_VARIABLE", "value", 1);
    EXPECT_EQ(lookup("HARVIK_TEST_VARIABLE"), "value");
    ::unsetenv("HARVIK_TEST_VARIABLE");
    EXPECT_EQ(lookup("HARVIK_TEST_VARIABLE"), std::nullopt);
}

class FolderSetting : public ::testing::Test {
protected:
    TempDir dir;
    fs::path defaultFolder = dir / "Options";
};

TEST_F(FolderSetting, ExistingStoredFolderIsKept) {
    fs::create_directory(dir / "mine");
    EXPECT_EQ(resolveFolderSetting((dir / "mine").string(), defaultFolder), dir / "mine");
    EXPECT_FALSE(fs::exists(defaultFolder));
}

// An absent value, an empty value, a missing folder, a regular file, a relative path and a
// Windows-style path all yield the default. It is removed before each case so its creation is
// checked every time.
TEST_F(FolderSetting, OtherwiseTheDefaultIsCreated) {
    test::writeFile(dir / "plain", "");
    const std::optional<std::string> cases[] = {
        std::nullopt,           "", (dir / "gone").string(), (dir / "plain").string(), "relative",
        "C:\\Harvik\\Options\\"};
    for (const auto& stored : cases) {
        fs::remove(defaultFolder);
        EXPECT_EQ(resolveFolderSetting(stored, defaultFolder), defaultFolder)
            << stored.value_or("-");
        EXPECT_TRUE(fs::is_directory(defaultFolder)) << stored.value_or("-");
    }
}

TEST_F(FolderSetting, RelativeStoredFolderIsRefused) {
    // Relative to the working folder it would exist; it must not be taken.
    const fs::path previous = fs::current_path();
    // The working folder is restored before any assertion, so a failure cannot leave it changed
    // for later tests.
    fs::current_path(dir.path());
    fs::create_directory("here");
    const fs::path chosen = resolveFolderSetting(std::string("here"), defaultFolder);
    fs::current_path(previous);
    EXPECT_EQ(chosen, defaultFolder);
}

// Only the last level is created. With Options missing, the path is returned but not made; once
// Options exists, WorkSpace is created.
TEST_F(FolderSetting, DefaultIsCreatedOneLevelOnly) {
    const fs::path nested = dir / "Options/WorkSpace";
    EXPECT_EQ(resolveFolderSetting(std::nullopt, nested), nested);
    EXPECT_FALSE(fs::exists(nested));
    fs::create_directory(dir / "Options");
    EXPECT_EQ(resolveFolderSetting(std::nullopt, nested), nested);
    EXPECT_TRUE(fs::is_directory(nested));
}

} // namespace
} // namespace harvik
