/*
 * Splits a comma-separated settings string into transport-fault settings and engine settings,
 * parses each group with its own parser, and fails on the first error. A SimulatedDevice is then
 * built from the engine scenario and the options, and the fault plan is handed to it afterwards.
 */
#include "sim/make_simulated_device.h"

#include "sim/scenario.h"
#include "sim/setting_text.h"

namespace harvik::sim {

Result<SimulatorSpec> parseSimulatorSpec(std::string_view spec) {
    std::string engine;
    std::vector<std::string_view> faultSettings;
    for (std::string_view part : split(spec, ',')) {
        // The key is the text before '='. A part with no '=' is tested whole, so the scenario name
        // goes to the engine unless it is itself a fault key.
        if (isTransportFaultKey(part.substr(0, part.find('=')))) {
            faultSettings.push_back(part);
            continue;
        }
        // Engine parts are rejoined in their original order, so "idle4,unplug=3.5,rpm=1200" gives
        // "idle4,rpm=1200".
        if (!engine.empty())
            engine += ',';
        engine += part;
    }
    auto scenario = parseScenario(engine);
    if (!scenario)
        return scenario.failure();
    auto faults = parseTransportFaults(faultSettings);
    if (!faults)
        return faults.failure();
    return SimulatorSpec{std::move(scenario.value()), std::move(faults.value())};
}

Result<std::unique_ptr<SimulatedDevice>> makeSimulatedDevice(const SimOptions& options) {
    auto spec = parseSimulatorSpec(options.scenario);
    if (!spec)
        return spec.failure();
    SimIdentity identity;
    identity.hardwareRevision = options.hardwareRevision;
    identity.serialNumber = options.serialNumber;
    identity.obdScanner = options.obdScanner;
    auto device = std::make_unique<SimulatedDevice>(std::move(spec->engine), options.timing,
                                                    SimCalibration::typical(), identity,
                                                    options.calibration, options.plugged);
    device->scheduleFaults(std::move(spec->faults));
    return device;
}

} // namespace harvik::sim
