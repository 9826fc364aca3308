/*
 * Builds the path of the automatic save: a Data folder under the data directory, created when
 * missing, with a unique time-stamped .hk name in it.
 */
#include "scope/auto_save.h"

#include "app/time_stamped_name.h"

#include <system_error>

namespace harvik::scope {

std::filesystem::path autoSavePath(const std::filesystem::path& dataDir, const std::tm& localTime) {
    const std::filesystem::path folder = dataDir / "Data";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return app::uniqueTimeStampedPath(folder, kApplicationTitle, localTime, ".hk");
}

} // namespace harvik::scope
