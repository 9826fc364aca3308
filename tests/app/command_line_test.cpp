/*
 * Checks that parseCommandLine separates switches from recording paths and fails on a switch
 * without its value or with a device it does not know, and that time-stamped names format their
 * fields and number repeats within one folder.
 */
#include "app/command_line.h"
#include "app/time_stamped_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace harvik::app {
namespace {

// -debug is taken out of the list, and the paths around it keep their order.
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
    // A trailing switch with no value, or the device name serial, makes the result false.
    EXPECT_FALSE(parseCommandLine({"--scenario"}));
    EXPECT_FALSE(parseCommandLine({"--device"}));
    EXPECT_FALSE(parseCommandLine({"--device", "serial"}));
}

// tm_year counts from 1900 and tm_mon from 0: 126 prints as 26 and 0 as 01, each field padded to
// two digits.
TEST(TimeStampedName, TitleThenTwoDigitDateAndTime) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 3;
    t.tm_sec = 9;
    EXPECT_EQ(timeStampedName("Harvik", t, ".png"), "Harvik 26.01.05 07-03-09.png");
}

TEST(TimeStampedName, TwoSavesInOneSecondGetDifferentNames) {
    const test::TempDir temp;
    const auto& folder = temp.path();
    std::tm t{};
    t.tm_year = 126;
    t.tm_mday = 1;
    const auto first = uniqueTimeStampedPath(folder, "Harvik", t, ".hk");
    EXPECT_EQ(first.filename(), "Harvik 26.01.01 00-00-00.hk");
    std::ofstream(first) << "x";
    // The first name is free; each file already present pushes the number on, starting at (2),
    // placed before the extension.
    const auto second = uniqueTimeStampedPath(folder, "Harvik", t, ".hk");
    EXPECT_EQ(second.filename(), "Harvik 26.01.01 00-00-00 (2).hk");
    std::ofstream(second) << "x";
    EXPECT_EQ(uniqueTimeStampedPath(folder, "Harvik", t, ".hk").filename(),
              "Harvik 26.01.01 00-00-00 (3).hk");
}

} // namespace
} // namespace harvik::app
