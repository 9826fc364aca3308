#pragma once
// Building the simulated device from options, as the command-line tool and the tests do.

#include "sim/simulated_device.h"
#include "util/result.h"

#include <memory>
#include <string>

namespace harvik::sim {

struct SimOptions {
    // A scenario name with optional settings, e.g. "idle4" or "idle4,rpm=1200,misfire=3"
    // (see parseScenario and scenarioNames).
    std::string scenario = "idle4";
    Timing timing = Timing::RealTime;
    CalibrationVariant calibration = CalibrationVariant::Valid;
    std::uint8_t hardwareRevision = 30;
    std::uint32_t serialNumber = 1001;
    bool obdScanner = false;
    bool plugged = true; // false: no device until plug() is called
};

// Fails with the user's message for an unknown scenario or a bad setting in it.
[[nodiscard]] Result<std::unique_ptr<SimulatedDevice>>
makeSimulatedDevice(const SimOptions& options);

} // namespace harvik::sim
