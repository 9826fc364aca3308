#pragma once
// File name of a screenshot: title + " yy.mm.dd hh-nn-ss" + ".png". Two screenshots within the
// same second share a name, and the later one replaces the earlier.

#include <ctime>
#include <string>

namespace harvik::app {

std::string screenshotFileName(const std::string& title, const std::tm& localTime);

} // namespace harvik::app
