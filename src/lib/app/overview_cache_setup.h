#pragma once
// The overview cache of this user (decoding/overview_cache.h): its folder from the application
// paths, its size limit from [Main] OverviewCacheMB of Harvik.ini (1024 MB by default).

#include "decoding/overview_cache.h"
#include "util/app_paths.h"
#include "util/ini_file.h"

#include <cstdint>

namespace harvik::app {

inline constexpr const char* kOverviewCacheKey = "OverviewCacheMB";

// The limit in bytes; a value below 0 counts as 0 (nothing is kept).
std::uint64_t overviewCacheLimit(const IniFile& ini);

OverviewCache userOverviewCache(const AppPaths& paths, const IniFile& ini);

} // namespace harvik::app
