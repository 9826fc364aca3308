#pragma once
// The working folders under the data folder, created at start-up.

#include "util/app_paths.h"
#include "util/result.h"

#include <array>

namespace harvik::app {

inline constexpr std::array kWorkingFolders = {
    "Options", "Options/WorkSpace", "Options/AxisPos", "Data", "Etalon", "Screen", "Remark",
};

// Creates the configuration and data folders and every working folder that is missing.
Status createWorkingFolders(const AppPaths& paths);

} // namespace harvik::app
