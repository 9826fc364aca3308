#pragma once
// The engine tester as the main window sees it: started once after the first show, stopped at
// exit, and asked for the About window's fields.

#include "app/command_line.h"
#include "device/device_session.h"
#include "device/transport.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace harvik::gui {

class DeviceController {
public:
    struct StartOptions {
        app::DeviceChoice choice = app::DeviceChoice::Usb;
        std::string scenario;
        bool messageNoInit = true; // report a device that does not answer
        bool dataShown = false;    // no report while data are shown
    };

    // Device start: opens the device, reads the calibration, stops the generator on newer
    // hardware. A device that does not answer is reported in a message box when asked to.
    void start(const StartOptions& options, QWidget* parent);
    // Device stop at exit.
    void stop();

    std::vector<std::pair<QString, QString>> aboutFields();
    device::DeviceSession* session() { return session_.get(); }
    bool simulated() const { return simulated_; }

private:
    std::unique_ptr<device::Transport> transport_;
    std::unique_ptr<device::DeviceSession> session_;
    bool simulated_ = false;
};

} // namespace harvik::gui
