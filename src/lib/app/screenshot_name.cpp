/*
 * Builds a screenshot file name from the title, a two-digit date and time stamp taken from the tm
 * fields, and ".png".
 */
#include "app/screenshot_name.h"

#include <cstdio>

namespace harvik::app {

std::string screenshotFileName(const std::string& title, const std::tm& t) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, " %02d.%02d.%02d %02d-%02d-%02d", t.tm_year % 100,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return title + stamp + ".png";
}

} // namespace harvik::app
