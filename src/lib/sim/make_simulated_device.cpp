#include "sim/make_simulated_device.h"

#include "sim/scenario.h"

namespace harvik::sim {

Result<std::unique_ptr<SimulatedDevice>> makeSimulatedDevice(const SimOptions& options) {
    auto scenario = parseScenario(options.scenario);
    if (!scenario)
        return Error{scenario.error()};
    SimIdentity identity;
    identity.hardwareRevision = options.hardwareRevision;
    identity.serialNumber = options.serialNumber;
    identity.obdScanner = options.obdScanner;
    return std::make_unique<SimulatedDevice>(std::move(scenario.value()), options.timing,
                                             SimCalibration::typical(), identity,
                                             options.calibration, options.plugged);
}

} // namespace harvik::sim
