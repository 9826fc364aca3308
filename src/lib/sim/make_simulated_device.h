#pragma once
// Building the simulated device from options, as the command-line tool and the tests do.

#include "sim/simulated_device.h"
#include "sim/transport_faults.h"
#include "util/result.h"

#include <memory>
#include <string>
#include <string_view>

namespace harvik::sim {

struct SimOptions {
    // A scenario name with optional settings, e.g. "idle4" or "idle4,rpm=1200,misfire=3", and
    // optional transport faults, e.g. "idle4,unplug=3.5,replug=6" (see parseSimulatorSpec).
    std::string scenario = "idle4";
    Timing timing = Timing::RealTime;
    CalibrationVariant calibration = CalibrationVariant::Valid;
    std::uint8_t hardwareRevision = 30;
    std::uint32_t serialNumber = 1001;
    bool obdScanner = false;
    bool plugged = true; // false: no device until plug() is called
};

// The engine and the transport faults of one settings string.
struct SimulatorSpec {
    EngineScenario engine;
    TransportFaultPlan faults;
};

// Settings with a transport fault key (see isTransportFaultKey) make the fault plan; the name and
// the other settings make the engine scenario (see parseScenario).
[[nodiscard]] Result<SimulatorSpec> parseSimulatorSpec(std::string_view spec);

// Fails with the user's message for an unknown scenario or a bad setting in it.
[[nodiscard]] Result<std::unique_ptr<SimulatedDevice>>
makeSimulatedDevice(const SimOptions& options);

} // namespace harvik::sim
