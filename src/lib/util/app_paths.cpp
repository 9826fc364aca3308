/*
 * Resolves where the program's files live. A writable Harvik.ini beside the executable selects
 * portable mode. Otherwise the XDG variables are used, falling back to the home folder from HOME,
 * then the user database, then the temporary folder. The factory folder prefers the installed
 * share folder. The remaining functions create folders, either reporting a failure or leaving it
 * to show when the folder is used.
 */
#include "util/app_paths.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace harvik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppFolder = "Harvik";

// Unset, empty and relative values all count as absent.
std::optional<fs::path> absoluteEnvPath(const EnvLookup& env, const char* name) {
    const auto value = env(name);
    if (!value || value->empty() || !fs::path(*value).is_absolute())
        return std::nullopt;
    return fs::path(*value);
}

fs::path homeFolder(const EnvLookup& env) {
    if (auto home = absoluteEnvPath(env, "HOME"))
        return *home;
    // If the buffer is too small for the user entry, getpwuid_r fails and the temporary folder is
    // used.
    std::vector<char> buf(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir != nullptr)
        return fs::path(found->pw_dir);
    return fs::temp_directory_path();
}

// Example: with XDG_CONFIG_HOME unset and HOME=/home/u, the result is /home/u/.config/Harvik.
fs::path xdgFolder(const EnvLookup& env, const char* variable, const fs::path& homeRelative) {
    if (auto base = absoluteEnvPath(env, variable))
        return *base / kAppFolder;
    return homeFolder(env) / homeRelative / kAppFolder;
}

bool isWritablePortableIni(const fs::path& executableDir) {
    const fs::path ini = executableDir / "Harvik.ini";
    // The error_code overload makes a missing or unreadable ini give false instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(ini, ec) && ::access(ini.c_str(), W_OK) == 0 &&
           ::access(executableDir.c_str(), W_OK) == 0;
}

} // namespace

EnvLookup processEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
    };
}

AppPaths resolveAppPaths(const fs::path& executableDir, const EnvLookup& env) {
    AppPaths paths;
    if (isWritablePortableIni(executableDir)) {
        paths.portable = true;
        paths.configDir = executableDir;
        paths.dataDir = executableDir;
        paths.cacheDir = executableDir / "Cache";
    } else {
        paths.configDir = xdgFolder(env, "XDG_CONFIG_HOME", ".config");
        paths.dataDir = xdgFolder(env, "XDG_DATA_HOME", fs::path(".local") / "share");
        paths.cacheDir = xdgFolder(env, "XDG_CACHE_HOME", ".cache");
    }
    const fs::path installed = (executableDir / ".." / "share" / "harvik").lexically_normal();
    std::error_code ec;
    const auto factoryEnv = env("HARVIK_FACTORY_DIR");
    // Example: for /opt/harvik/bin the installed path normalises to /opt/harvik/share/harvik.
    // HARVIK_FACTORY_DIR is used only when that folder is missing and the variable is non-empty.
    if (fs::is_directory(installed, ec) || !factoryEnv || factoryEnv->empty())
        paths.factoryDir = installed;
    else
        paths.factoryDir = *factoryEnv;
    return paths;
}

Status ensureDirectories(const AppPaths& paths) {
    // Stops at the first folder that cannot be created. The cache folder is not created here.
    for (const fs::path& dir : {paths.configDir, paths.dataDir}) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec)
            return Error::file("cannot create folder " + dir.string() + ": " + ec.message());
    }
    return {};
}

fs::path resolveFolderSetting(const std::optional<std::string>& stored,
                              const fs::path& defaultFolder) {
    std::error_code ec;
    // A relative or non-existing stored folder falls through to the default. The create_directory
    // error is deliberately left unchecked.
    if (stored && !stored->empty()) {
        const fs::path folder(*stored);
        if (folder.is_absolute() && fs::is_directory(folder, ec))
            return folder;
    }
    // A folder that cannot be created shows up when it is used; the setting still names it.
    fs::create_directory(defaultFolder, ec);
    return defaultFolder;
}

} // namespace harvik
