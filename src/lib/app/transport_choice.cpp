/*
 * Picks the device source. The command line wins over the stored setting, and any setting but
 * "sim" means USB.
 */
#include "app/transport_choice.h"

#include "device/usb_transport.h"
#include "sim/make_simulated_device.h"

namespace harvik::app {

DeviceChoice effectiveDeviceChoice(std::optional<DeviceChoice> commandLine,
                                   const std::string& setting) {
    if (commandLine)
        return *commandLine;
    return setting == "sim" ? DeviceChoice::Simulator : DeviceChoice::Usb;
}

Result<TransportChoice> chooseTransport(DeviceChoice choice, const std::string& scenario) {
    auto usb = std::make_unique<device::UsbTransport>();
    // The USB transport stays attached after this probe, so the device start finds it open.
    if (choice == DeviceChoice::Usb || usb->open(1))
        return TransportChoice{std::move(usb), false};
    usb->close();
    sim::SimOptions options;
    options.scenario = scenario;
    auto simulated = sim::makeSimulatedDevice(options);
    // If the simulator cannot be built, its error is passed up and no transport is returned.
    if (!simulated)
        return Error{simulated.error()};
    return TransportChoice{std::move(simulated.value()), true};
}

} // namespace harvik::app
