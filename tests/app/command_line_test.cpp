#include "app/command_line.h"
#include "app/screenshot_name.h"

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
    EXPECT_FALSE(parseCommandLine({"--device"}));
    EXPECT_FALSE(parseCommandLine({"--device", "serial"}));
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
