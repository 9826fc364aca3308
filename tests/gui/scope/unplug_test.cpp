// The simulated tester unplugged in the middle of a recorder run and plugged back, as a person
// tries it with "--scenario idle4,unplug=…,replug=…": the run ends with the device read message,
// every byte up to the unplug stays in the recording, the About fields go blank while the device
// is gone and come back with it, and the next run works without a restart.

// Before Qt: the simulator's headers use the word Qt defines as a macro.
#include "sim/make_simulated_device.h"

#include "app/notifications.h"
#include "device/device_session.h"
#include "gui/scope/control_group.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/shell/device_controller.h"
#include "recordings/hk_recording.h"
#include "recordings/signal_record.h"
#include "sensors/catalogue_set.h"
#include "support/temp_app_paths.h"
#include "util/ini_file.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace harvik::gui {
namespace {

// Closes every message box that comes up and keeps its text.
class MessageCatcher {
public:
    MessageCatcher() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }
    std::vector<QString> texts;

private:
    QTimer timer_;
};

QString aboutValue(DeviceController& device, const QString& label) {
    for (const auto& [name, value] : device.aboutFields())
        if (name == label)
            return value;
    return {};
}

TEST(DeviceUnplug, RecorderRunKeepsItsBytesAndTheReturningDeviceRunsAgain) {
    test::TempAppPaths temp;
    SignalRecord record;
    auto slot = SwapFileSlot::claim(temp.paths.dataDir);
    ASSERT_TRUE(slot);
    record.setSwapSlot(std::move(*slot));
    sensors::CatalogueSet catalogues;
    app::NotificationBus bus;
    IniFile ini;

    DeviceController device;
    std::vector<bool> presence;
    device.setPresenceHandler([&](bool present) { presence.push_back(present); });
    device.start({app::DeviceChoice::Simulator, "idle4,unplug=3,replug=5", false, false}, nullptr);
    ASSERT_TRUE(device.simulated());
    const QString serial = QStringLiteral("Серийный номер:");
    EXPECT_EQ(aboutValue(device, serial), QStringLiteral("1001"));

    OscilloscopeContext context{record, catalogues, bus, ini, temp.paths};
    context.session = [&device] {
        return device.session();
    };
    context.askBeforeDiscarding = [] {
        return false;
    };
    OscilloscopeWindow window(std::move(context));
    ControlGroup& controls = window.controlGroup();
    MessageCatcher messages;

    controls.modeButton(RecordingKind::Recorder)->click();
    controls.runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.runControl().chartHasData(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.runControl().running(), 15000);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(messages.texts[0].startsWith(
        QStringLiteral("Не удалось произвести чтение данных из устройства (код ошибки FFFFFFFC)")))
        << messages.texts[0].toStdString();
    QTRY_COMPARE_WITH_TIMEOUT(presence, std::vector<bool>{false}, 5000);
    EXPECT_TRUE(aboutValue(device, serial).isEmpty()) << "no device, no identity";

    // What came before the unplug is the unsaved live recording, all of it in the swap file.
    const StreamAcqSettings kept = record.streamHeader();
    EXPECT_EQ(record.state(), DataSourceState::LiveStream);
    EXPECT_TRUE(record.unsavedData());
    EXPECT_GT(kept.RecordedSamples, 0u);
    EXPECT_EQ(std::filesystem::file_size(record.swapPath()), kept.RecordedBytes);
    const auto file = temp.root.path() / "lost.hk";
    ASSERT_TRUE(writeRecording(file, record, {}));
    auto loaded = readRecording(file);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->streamHeader.RecordedSamples, kept.RecordedSamples);

    QTRY_COMPARE_WITH_TIMEOUT(presence, (std::vector<bool>{false, true}), 10000);
    EXPECT_EQ(aboutValue(device, serial), QStringLiteral("1001"));

    controls.runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.runControl().chartHasData(), 15000);
    controls.runButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.runControl().running(), 15000);
    EXPECT_EQ(messages.texts.size(), 1u) << "the second run ends without a message";
    EXPECT_GT(record.streamHeader().RecordedSamples, 0u);
    device.stop();
}

} // namespace
} // namespace harvik::gui
