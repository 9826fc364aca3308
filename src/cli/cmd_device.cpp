// harvik-cli device: starts the engine tester as the application does and prints its identity.
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "connection/transport_choice.h"
#include "device/device_session.h"
#include "device/messages.h"

#include <cstdio>

namespace harvik::cli {

int runDevice(const Args& args) {
    const std::string deviceName = args.option("device", "usb");
    // Any device name other than usb or sim fails before a transport is chosen.
    if (deviceName != "usb" && deviceName != "sim")
        return fail("--device takes usb or sim");

    // --scenario, idle4 by default, is passed for both device choices.
    auto chosen = connection::chooseTransport(deviceName == "sim" ? app::DeviceChoice::Simulator
                                                                  : app::DeviceChoice::Usb,
                                              args.option("scenario", "idle4"));
    if (!chosen)
        return fail(chosen.error());
    device::DeviceSession session(*chosen->transport);
    const device::DeviceStartReport report = session.start();
    // The session is stopped on a failed start too. The failure prints the fixed init-failed text,
    // then the open error on its own line.
    if (!report.open) {
        session.stop();
        return fail(std::string(device::kDeviceInitFailedText) + "\n" + report.open.error());
    }
    // The identity is held by value, so the session can be stopped before anything is printed.
    const device::DeviceIdentity id = session.identity();
    session.stop();

    const std::string revision = device::formatHardwareRevision(id.hardwareRevision);
    if (args.flag("json")) {
        JsonWriter json;
        json.beginObject();
        json.key("product").value(id.product);
        json.key("serial_number").value(std::uint64_t{id.serialNumber});
        json.key("hardware_revision").value(revision);
        json.key("calibration_date");
        // With no calibration date the JSON has null, while the text form shows a dash marked as
        // built-in calibration.
        if (id.calibrationDate)
            json.value(*id.calibrationDate);
        else
            json.null();
        // calibration_missing and simulated appear as their own keys only in the JSON form. The
        // text form marks simulation after the product.
        json.key("calibration_missing").value(id.calibrationMissing);
        json.key("obd_scanner").value(id.obdScanner);
        json.key("simulated").value(chosen->simulated);
        json.endObject();
        std::printf("%s\n", json.text().c_str());
        return 0;
    }
    std::printf("product: %s%s\n", id.product.c_str(), chosen->simulated ? " (simulated)" : "");
    std::printf("serial number: %u\n", static_cast<unsigned>(id.serialNumber));
    std::printf("hardware revision: %s\n", revision.c_str());
    std::printf("calibration date: %s\n",
                id.calibrationDate ? id.calibrationDate->c_str() : "- (built-in calibration)");
    std::printf("OBD scanner fitted: %s\n", id.obdScanner ? "yes" : "no");
    return 0;
}

} // namespace harvik::cli
