#pragma once
// The program's command line: recording names to open, the service switch "-DEBUG" (any letter
// case), the device choice "--device usb|sim" and the simulated engine "--scenario NAME".

#include "util/result.h"

#include <optional>
#include <string>
#include <vector>

namespace harvik::app {

enum class DeviceChoice { Usb, Simulator };

struct CommandLine {
    bool debug = false;
    std::optional<DeviceChoice> device; // empty: the [Main] Device setting decides
    std::string scenario = "idle4";     // the engine the simulated device plays
    std::vector<std::string> recordings;
};

Result<CommandLine> parseCommandLine(const std::vector<std::string>& args);

} // namespace harvik::app
