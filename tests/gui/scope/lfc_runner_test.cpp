// The first-cylinder-mark set-up against the simulated tester, whose input L carries a 5 V pulse
// per turn of the first cylinder: it finds the mark and sets up the logic channel, and a cancel,
// a device pulled out or no device at all leave the channel setup as it was.

// Before Qt: the simulator's headers use the word Qt defines as a macro.
#include "sim/make_simulated_device.h"

#include "device/device_session.h"
#include "gui/scope/lfc_runner.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace harvik::gui {
namespace {

using app::Notification;

class LfcRunnerTest : public ::testing::Test {
protected:
    void attach(std::uint8_t revision, bool plugged = true) {
        sim::SimOptions options;
        options.timing = sim::Timing::Fast;
        options.hardwareRevision = revision;
        options.plugged = plugged;
        auto device = sim::makeSimulatedDevice(options);
        ASSERT_TRUE(device) << device.error();
        simulator = std::move(*device);
        session = std::make_unique<device::DeviceSession>(*simulator);
        EXPECT_EQ(static_cast<bool>(session->start().open), plugged);
    }

    // Runs the set-up with the notifications it broadcasts recorded.
    bool run(device::DeviceSession* s) {
        const app::Subscription listening = bus.subscribe(
            app::rank::Oscilloscope, [this](Notification code) { notifications.push_back(code); });
        return runFirstCylinderMarkSetup(&parent, channels, s, bus);
    }

    static scope::ChannelSetup startingSetup() {
        scope::ChannelSetup setup;
        setup.logic.on = true;
        setup.logic.probeId = "probe";
        setup.logic.caption = "Вход L";
        setup.logic.range = 1;
        setup.logic.threshold = 0.3;
        setup.analogue[2].range = 20;
        return setup;
    }

    static void expectSame(const scope::ChannelSetup& a, const scope::ChannelSetup& b) {
        EXPECT_EQ(a.logic, b.logic);
        EXPECT_EQ(a.analogue, b.analogue);
    }

    QWidget parent;
    app::NotificationBus bus;
    std::unique_ptr<sim::SimulatedDevice> simulator;
    std::unique_ptr<device::DeviceSession> session;
    scope::ChannelSetup channels = startingSetup();
    std::vector<Notification> notifications;
};

const std::vector<Notification> kProgressPair = {Notification::ProgressStarted,
                                                 Notification::ProgressEnded};

// The simulator's input L has the input ranges of revision 30 whatever revision it reports, so
// the search runs on a revision-30 device.
TEST_F(LfcRunnerTest, FindsTheMarkOnInputLAndSetsUpTheLogicChannel) {
    attach(30);
    ASSERT_TRUE(run(session.get()));

    const scope::LogicChannel& logic = channels.logic;
    EXPECT_EQ(logic.caption, scope::kAutoMarkCaption);
    EXPECT_TRUE(logic.probeId.empty());
    EXPECT_TRUE(logic.pulseDetector);
    EXPECT_TRUE(logic.analogueUse);
    // The 5 V range for the 5 V pulses, the threshold halfway up them.
    EXPECT_DOUBLE_EQ(logic.range, 5);
    EXPECT_DOUBLE_EQ(logic.threshold, 2.5);
    EXPECT_EQ(channels.analogue, startingSetup().analogue);
    EXPECT_EQ(notifications, kProgressPair);
    EXPECT_FALSE(parent.findChild<QProgressDialog*>());
}

TEST_F(LfcRunnerTest, InterruptedSetUpLeavesTheChannelsAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(QWidget& parent, sim::SimulatedDevice& device)> interrupt;
    };
    const Case cases[] = {
        {"cancel",
         [](QWidget& parent, sim::SimulatedDevice&) {
             auto* progress = parent.findChild<QProgressDialog*>();
             ASSERT_TRUE(progress);
             EXPECT_EQ(progress->labelText(), QString::fromUtf8(scope::kLfcProgressCaption));
             auto* cancel = progress->findChild<QPushButton*>();
             ASSERT_TRUE(cancel);
             EXPECT_EQ(cancel->text(), QString::fromUtf8(kLfcCancelText));
             cancel->click();
         }},
        {"device pulled out",
         [](QWidget&, sim::SimulatedDevice& device) {
             device.unplug();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        attach(30);
        channels = startingSetup();
        notifications.clear();
        // During the pause before the first capture is repeated.
        QTimer::singleShot(400, &parent, [this, &c] { c.interrupt(parent, *simulator); });
        EXPECT_FALSE(run(session.get()));
        expectSame(channels, startingSetup());
        EXPECT_EQ(notifications, kProgressPair);
    }
}

TEST_F(LfcRunnerTest, WithoutADeviceNothingHappens) {
    EXPECT_FALSE(run(nullptr));
    attach(30, false);
    EXPECT_FALSE(run(session.get()));
    expectSame(channels, startingSetup());
    EXPECT_TRUE(notifications.empty());
}

} // namespace
} // namespace harvik::gui
