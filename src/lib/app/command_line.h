#pragma once
// The program's command line: recording names to open, the service switch "-DEBUG" (any letter
// case) and the device choice "--device usb|sim".

#include "util/result.h"

#include <optional>
#include <string>
#include <vector>

namespace harvik::app {

enum class DeviceChoice { Usb, Simulator };

struct CommandLine {
    bool debug = false;
    std::optional<DeviceChoice> device; // empty: the [Main] Device setting decides
    std::vector<std::string> recordings;
};

Result<CommandLine> parseCommandLine(const std::vector<std::string>& args);

} // namespace harvik::app
