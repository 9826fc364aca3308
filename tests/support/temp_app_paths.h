#pragma once
// Application folders for one test: configuration, data and cache under a fresh temporary
// folder, as the XDG variables would place them, removed at the end.

#include "support/temp_dir.h"
#include "util/app_paths.h"

#include <optional>
#include <string>

namespace harvik::test {

struct TempAppPaths {
    TempAppPaths() {
        std::filesystem::create_directories(root / "bin");
        const auto config = root / "config", data = root / "data", cache = root / "cache";
        paths = resolveAppPaths(
            root / "bin", [config, data, cache](const char* name) -> std::optional<std::string> {
                if (std::string_view(name) == "XDG_CONFIG_HOME")
                    return config.string();
                if (std::string_view(name) == "XDG_DATA_HOME")
                    return data.string();
                if (std::string_view(name) == "XDG_CACHE_HOME")
                    return cache.string();
                return std::nullopt;
            });
    }

    TempDir root;
    AppPaths paths;
};

} // namespace harvik::test
