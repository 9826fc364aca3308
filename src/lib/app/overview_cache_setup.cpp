/*
 * Builds this user's overview cache from its folder in the application paths and the byte limit
 * read from Harvik.ini.
 */
#include "app/overview_cache_setup.h"

#include <algorithm>

namespace harvik::app {

std::uint64_t overviewCacheLimit(const IniFile& ini) {
    constexpr std::int64_t kBytesPerMB = 1 << 20;
    constexpr std::int64_t kDefaultMB = kDefaultOverviewCacheBytes / kBytesPerMB;
    constexpr std::int64_t kMaxMB = std::int64_t{1} << 40; // no overflow below
    const std::int64_t mb = ini.readInt("Main", kOverviewCacheKey, kDefaultMB);
    // The megabyte count is clamped to 0 .. 2^40 before multiplying by 2^20, so the product stays
    // below 2^61; e.g. 512 gives 536870912 bytes.
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(mb, 0, kMaxMB)) * kBytesPerMB;
}

OverviewCache userOverviewCache(const AppPaths& paths, const IniFile& ini) {
    return OverviewCache(paths.overviewCacheDir(), overviewCacheLimit(ini));
}

} // namespace harvik::app
