#pragma once
// Where Harvik keeps its configuration, its working folders and the factory files.

#include "util/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace harvik {

// Reads an environment variable; tests pass their own.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup processEnvironment();

struct AppPaths {
    std::filesystem::path configDir;  // Harvik.ini and Desktop.cfg
    std::filesystem::path dataDir;    // Data/, Options/, Screen/, Remark/, Log/, Etalon/,
                                      // the catalogues and the swap file
    std::filesystem::path factoryDir; // read-only files installed with the program (may not exist)
    std::filesystem::path cacheDir;   // what can be made again (the overviews of recordings)
    bool portable = false;

    std::filesystem::path iniFile() const { return configDir / "Harvik.ini"; }
    std::filesystem::path layoutFile() const { return configDir / "Desktop.cfg"; }
    // dataDir / relative, e.g. "Data" or "Options/WorkSpace".
    std::filesystem::path dataPath(std::string_view relative) const { return dataDir / relative; }
    std::filesystem::path overviewCacheDir() const { return cacheDir / "overviews"; }
};

// Portable mode: a writable Harvik.ini in a writable folder beside the executable keeps
// everything there (configDir = dataDir = executableDir, cacheDir = executableDir/Cache).
// Otherwise XDG: configDir = $XDG_CONFIG_HOME/Harvik (default ~/.config/Harvik), dataDir =
// $XDG_DATA_HOME/Harvik (default ~/.local/share/Harvik), cacheDir = $XDG_CACHE_HOME/Harvik
// (default ~/.cache/Harvik). Relative XDG values are ignored, as
// the XDG rules demand; without a usable $HOME the home folder comes from the user database.
// factoryDir = executableDir/../share/harvik when that folder exists, else $HARVIK_FACTORY_DIR
// when set, else executableDir/../share/harvik anyway.
AppPaths resolveAppPaths(const std::filesystem::path& executableDir, const EnvLookup& env);

// Creates configDir and dataDir with their parents.
[[nodiscard]] Status ensureDirectories(const AppPaths& paths);

// A folder setting: the stored folder when it is an existing folder given by an absolute path,
// otherwise the default folder, which is created (one level: its parent must exist) each time
// it is chosen. A relative stored path is refused because it would depend on the working folder.
std::filesystem::path resolveFolderSetting(const std::optional<std::string>& stored,
                                           const std::filesystem::path& defaultFolder);

} // namespace harvik
