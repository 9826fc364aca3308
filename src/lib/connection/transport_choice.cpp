/*
 * Picks the device transport: the command line over the setting, then a USB probe with the
 * simulator as fallback.
 */
#include "connection/transport_choice.h"

#include "device/usb_transport.h"
#include "sim/make_simulated_device.h"

namespace harvik::connection {

app::DeviceChoice effectiveDeviceChoice(std::optional<app::DeviceChoice> commandLine,
                                        const std::string& setting) {
    if (commandLine)
        return *commandLine;
    // Only the exact text sim selects the simulator.
    return setting == "sim" ? app::DeviceChoice::Simulator : app::DeviceChoice::Usb;
}

Result<TransportChoice> chooseTransport(app::DeviceChoice choice, const std::string& scenario) {
    // Choosing USB returns it unprobed; choosing the simulator still tries USB with open(1) and
    // builds the simulator only after that fails.
    auto usb = std::make_unique<device::UsbTransport>();
    // The USB transport stays attached after this probe, so the device start finds it open.
    if (choice == app::DeviceChoice::Usb || usb->open(1))
        return TransportChoice{std::move(usb), false};
    usb->close();
    sim::SimOptions options;
    options.scenario = scenario;
    auto simulated = sim::makeSimulatedDevice(options);
    if (!simulated)
        return simulated.failure();
    return TransportChoice{std::move(simulated.value()), true};
}

} // namespace harvik::connection
