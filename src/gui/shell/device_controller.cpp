/*
 * Starts and tracks the device session. start chooses a transport, builds a session over it and
 * registers attach observers. The observers post deviceReturned and deviceLeft as queued calls
 * onto relay_, so the work runs later in relay_'s event loop rather than inside the link's
 * callback. lost_ ties the two together: it is set when the device leaves or failed to open, and
 * only then does an attach prepare the device again and report presence.
 */
#include "gui/shell/device_controller.h"

#include "connection/transport_choice.h"
#include "device/messages.h"

#include <QMessageBox>
#include <QMetaObject>

namespace harvik::gui {

void DeviceController::start(const StartOptions& options, QWidget* parent) {
    auto chosen = connection::chooseTransport(options.choice, options.scenario);
    // A failed choice shows its error text and leaves session_ unset, so stop and aboutFields then
    // do nothing.
    if (!chosen) {
        QMessageBox::critical(parent, QString::fromUtf8(device::kDeviceInitCaption),
                              QString::fromStdString(chosen.error()));
        return;
    }
    transport_ = std::move(chosen->transport);
    simulated_ = chosen->simulated;
    session_ = std::make_unique<device::DeviceSession>(*transport_);
    session_->link().setAttachObservers(
        [this] {
            QMetaObject::invokeMethod(
                &relay_, [this] { deviceReturned(); }, Qt::QueuedConnection);
        },
        [this] {
            QMetaObject::invokeMethod(
                &relay_, [this] { deviceLeft(); }, Qt::QueuedConnection);
        });
    const device::DeviceStartReport report = session_->start();
    lost_ = !report.open; // a device plugged in later is prepared as one that came back
    // The failure box appears only when messageNoInit asks for it and no data is being shown;
    // lost_ is set either way.
    if (!report.open && options.messageNoInit && !options.dataShown) {
        QMessageBox::critical(parent, QString::fromUtf8(device::kDeviceInitCaption),
                              QString::fromUtf8(device::kDeviceInitFailedText));
    }
}

void DeviceController::deviceLeft() {
    lost_ = true;
    session_->deviceLeft();
    if (presence_)
        presence_(false);
}

// The attach of the start itself comes here too; only a device that had gone is prepared again.
void DeviceController::deviceReturned() {
    // Ignored when the device was never lost, or when the link no longer reports it attached, e.g.
    // when the queued call arrives after it was unplugged again.
    if (!lost_ || !session_->link().attached())
        return;
    lost_ = false;
    session_->prepareAttached();
    if (presence_)
        presence_(true);
}

void DeviceController::stop() {
    if (session_)
        session_->stop();
}

std::vector<std::pair<QString, QString>> DeviceController::aboutFields() {
    if (!session_)
        return {};
    const device::AboutFields fields = session_->aboutFields();
    std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("Аппаратная версия:"), QString::fromStdString(fields.hardwareRevision)},
        {QStringLiteral("Серийный номер:"), QString::fromStdString(fields.serialNumber)},
        {QStringLiteral("OBD сканер:"), QString::fromStdString(fields.obdScanner)},
    };
    // A simulated transport adds one more row marking the device as the simulator.
    if (simulated_)
        rows.push_back({QStringLiteral("Устройство:"), QStringLiteral("имитатор")});
    return rows;
}

} // namespace harvik::gui
