/*
 * Checks how the device choice is settled. A command-line choice beats the stored setting string,
 * and an empty or unrecognised setting falls back to USB. It then checks that chooseTransport
 * gives an openable simulated transport for the name idle4, fails for an unknown name, and gives a
 * non-simulated result when USB is asked for.
 */
#include "connection/transport_choice.h"

#include <gtest/gtest.h>

namespace harvik::connection {
namespace {

using app::DeviceChoice;

TEST(DeviceChoice, CommandLineWinsOverTheSetting) {
    struct Case {
        std::optional<DeviceChoice> commandLine;
        std::string setting;
        DeviceChoice expected;
    };
    // The bogus case shows that an unrecognised setting is treated like an empty one, not as an
    // error.
    for (const auto& c : {Case{std::nullopt, "", DeviceChoice::Usb},
                          Case{std::nullopt, "sim", DeviceChoice::Simulator},
                          Case{std::nullopt, "bogus", DeviceChoice::Usb},
                          Case{DeviceChoice::Usb, "sim", DeviceChoice::Usb},
                          Case{DeviceChoice::Simulator, "usb", DeviceChoice::Simulator}})
        EXPECT_EQ(effectiveDeviceChoice(c.commandLine, c.setting), c.expected) << c.setting;
}

TEST(DeviceChoice, SimulatorStandsInWhenNoTesterAnswers) {
    // This machine has no engine tester on USB, so asking for the simulator gets it.
    auto chosen = chooseTransport(DeviceChoice::Simulator, "idle4");
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_TRUE(chosen->simulated);
    EXPECT_TRUE(chosen->transport->open(1));
    EXPECT_FALSE(chooseTransport(DeviceChoice::Simulator, "no-such-engine"));

    // Only success and the simulated flag are checked for USB; nothing here opens that transport.
    auto usb = chooseTransport(DeviceChoice::Usb, "idle4");
    ASSERT_TRUE(usb);
    EXPECT_FALSE(usb->simulated);
}

} // namespace
} // namespace harvik::connection
