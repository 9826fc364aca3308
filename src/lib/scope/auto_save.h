#pragma once
// Where the automatic save after a stop writes: Data/ in the data folder, "Harvik yy.mm.dd
// hh-nn-ss.hk", never the name of a file already there.

#include <ctime>
#include <filesystem>

namespace harvik::scope {

inline constexpr const char* kApplicationTitle = "Harvik";

// Creates Data/ when missing (a folder that cannot be made fails the save that follows, with
// its own message); two saves within one second get different names.
std::filesystem::path autoSavePath(const std::filesystem::path& dataDir, const std::tm& localTime);

} // namespace harvik::scope
