#include "app/command_line.h"
#include "app/screenshot_name.h"
#include "app/transport_choice.h"

#include <gtest/gtest.h>

namespace harvik::app {
namespace {

TEST(CommandLine, DebugSwitchInAnyCaseIsSkippedAndFilesKeepTheirOrder) {
    const auto cl = parseCommandLine({"first.hk", "-debug", "second.hk"});
    ASSERT_TRUE(cl) << cl.error();
    EXPECT_TRUE(cl->debug);
    EXPECT_EQ(cl->recordings, (std::vector<std::string>{"first.hk", "second.hk"}));
    EXPECT_FALSE(cl->device);
}

TEST(CommandLine, DeviceChoice) {
    const auto sim = parseCommandLine({"--device", "sim"});
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->device, DeviceChoice::Simulator);
    EXPECT_TRUE(sim->recordings.empty());
    const auto scenario = parseCommandLine({"--scenario", "misfire4", "a.hk"});
    ASSERT_TRUE(scenario);
    EXPECT_EQ(scenario->scenario, "misfire4");
    EXPECT_EQ(scenario->recordings, std::vector<std::string>{"a.hk"});
    EXPECT_FALSE(parseCommandLine({"--scenario"}));
    EXPECT_FALSE(parseCommandLine({"--device"}));
    EXPECT_FALSE(parseCommandLine({"--device", "serial"}));
}

TEST(DeviceChoice, CommandLineWinsOverTheSetting) {
    struct Case {
        std::optional<DeviceChoice> commandLine;
        std::string setting;
        DeviceChoice expected;
    };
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

    auto usb = chooseTransport(DeviceChoice::Usb, "idle4");
    ASSERT_TRUE(usb);
    EXPECT_FALSE(usb->simulated);
}

TEST(ScreenshotName, TitleThenTwoDigitDateAndTime) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 3;
    t.tm_sec = 9;
    EXPECT_EQ(screenshotFileName("Harvik", t), "Harvik 26.01.05 07-03-09.png");
}

} // namespace
} // namespace harvik::app
