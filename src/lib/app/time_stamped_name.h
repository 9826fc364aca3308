#pragma once
// Names made from the time: title + " yy.mm.dd hh-nn-ss" + extension, for screenshots and for
// fast and automatic saves of recordings.

#include <ctime>
#include <filesystem>
#include <string>

namespace harvik::app {

// For example "Harvik 26.01.05 07-03-09.png".
std::string timeStampedName(const std::string& title, const std::tm& localTime,
                            const std::string& extension);

// The same name in folder; when a file of that name exists already (two saves within one
// second), " (2)", " (3)", ... is added before the extension so no earlier file is replaced.
std::filesystem::path uniqueTimeStampedPath(const std::filesystem::path& folder,
                                            const std::string& title, const std::tm& localTime,
                                            const std::string& extension);

} // namespace harvik::app
