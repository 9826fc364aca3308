#pragma once
// The engine tester as the main window sees it: started once after the first show, stopped at
// exit, and asked for the About window's fields. A device that goes away and comes back (USB
// hotplug, or the simulator's unplug and replug) is taken back without a restart: its
// calibration is read again, and the presence handler hears of both on the user-interface thread.

#include "app/command_line.h"
#include "device/device_session.h"
#include "device/transport.h"

#include <QObject>
#include <QString>

#include <functional>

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
    // Told false when the device goes away and true when it is back and ready; set before start.
    void setPresenceHandler(std::function<void(bool present)> handler) {
        presence_ = std::move(handler);
    }

    std::vector<std::pair<QString, QString>> aboutFields();
    device::DeviceSession* session() { return session_.get(); }
    bool simulated() const { return simulated_; }

private:
    void deviceLeft();
    void deviceReturned();

    QObject relay_; // carries the transport's attach and detach to the user-interface thread
    std::function<void(bool present)> presence_;
    bool lost_ = false;
    std::unique_ptr<device::Transport> transport_;
    std::unique_ptr<device::DeviceSession> session_;
    bool simulated_ = false;
};

} // namespace harvik::gui
