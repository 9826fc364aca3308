#pragma once
// Which transport reaches the engine tester: the USB device, or the simulated device when the
// user asked for it (command line "--device sim" or the setting [Main] Device=sim). A real
// device is always preferred when one answers.

#include "app/command_line.h"
#include "device/transport.h"
#include "util/result.h"

#include <memory>
#include <optional>
#include <string>

namespace harvik::connection {

struct TransportChoice {
    std::unique_ptr<device::Transport> transport;
    bool simulated = false;
};

// The command line wins over the setting ("usb" or "sim"; anything else means usb).
app::DeviceChoice effectiveDeviceChoice(std::optional<app::DeviceChoice> commandLine,
                                        const std::string& setting);

// For the simulator, `scenario` names the engine it plays (see the simulator's scenarios).
// Fails only for an unknown scenario.
[[nodiscard]] Result<TransportChoice> chooseTransport(app::DeviceChoice choice,
                                                      const std::string& scenario);

} // namespace harvik::connection
