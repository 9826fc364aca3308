/*
 * Creates the configuration and data folders, then each working folder under the data folder. It
 * stops at the first failure and reports the path and the system message.
 */
#include "app/working_folders.h"

namespace harvik::app {

Status createWorkingFolders(const AppPaths& paths) {
    if (auto status = ensureDirectories(paths); !status)
        return status;
    for (const char* folder : kWorkingFolders) {
        std::error_code ec;
        std::filesystem::create_directories(paths.dataPath(folder), ec);
        if (ec)
            return Error::file("cannot create folder " + paths.dataPath(folder).string() + ": " +
                               ec.message());
    }
    return {};
}

} // namespace harvik::app
