/*
 * Turns a local time into a two-digit date and time stamp and appends it to a title. The result is
 * either a plain name or a path in a folder, where numbering avoids files that already exist.
 */
#include "app/time_stamped_name.h"

#include <cstdio>

namespace harvik::app {
namespace {

std::string stamp(const std::tm& t) {
    char text[32];
    // tm_year % 100 keeps two year digits, and tm_mon counts from 0, hence the + 1.
    std::snprintf(text, sizeof text, " %02d.%02d.%02d %02d-%02d-%02d", t.tm_year % 100,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

} // namespace

std::string timeStampedName(const std::string& title, const std::tm& localTime,
                            const std::string& extension) {
    return title + stamp(localTime) + extension;
}

std::filesystem::path uniqueTimeStampedPath(const std::filesystem::path& folder,
                                            const std::string& title, const std::tm& localTime,
                                            const std::string& extension) {
    const std::string base = title + stamp(localTime);
    std::filesystem::path candidate = folder / (base + extension);
    // The plain name counts as the first try, so numbering starts at " (2)" and goes up until no
    // file of that name exists.
    for (int n = 2; std::filesystem::exists(candidate); ++n)
        candidate = folder / (base + " (" + std::to_string(n) + ")" + extension);
    return candidate;
}

} // namespace harvik::app
