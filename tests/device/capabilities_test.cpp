#include "device/capabilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace harvik::device {
namespace {

struct RevisionCase {
    std::uint8_t revision;
    std::array<double, kRangeCount> fullScale;
    double topFullScaleChannels5to8;
    bool channel8InputModes;
    bool auxiliaryController;
    int slowStreamStartMs;
    int firstSearchCode;
    bool polarityPasses;
};

constexpr std::array<double, kRangeCount> kOldScale = {1000, 500, 200, 80, 30, 16, 5, 2};
constexpr std::array<double, kRangeCount> kNewScale = {500, 200, 50, 16, 5, 2, 1, 0.5};

// Every revision the calibration block can report falls into one of three sets: before 3.0,
// 3.0 itself (the only one that starts a stream slowly), and the ones after it.
TEST(DeviceCapabilities, WhatEachRevisionOffers) {
    const RevisionCase cases[] = {
        {0, kOldScale, 2, false, false, 0, 5, false},
        {20, kOldScale, 2, false, false, 0, 5, false},
        {29, kOldScale, 2, false, false, 0, 5, false},
        {30, kNewScale, 0.2, true, true, 1000, 3, true},
        {31, kNewScale, 0.2, true, true, 0, 3, true},
        {40, kNewScale, 0.2, true, true, 0, 3, true},
        {255, kNewScale, 0.2, true, true, 0, 3, true},
    };
    for (const RevisionCase& c : cases) {
        SCOPED_TRACE(int{c.revision});
        const DeviceCapabilities& caps = capabilitiesFor(c.revision);
        EXPECT_EQ(caps.fullScale, c.fullScale);
        EXPECT_EQ(caps.topFullScaleChannels5to8, c.topFullScaleChannels5to8);
        EXPECT_EQ(caps.channel8InputModes, c.channel8InputModes);
        EXPECT_EQ(caps.auxiliaryController, c.auxiliaryController);
        EXPECT_EQ(caps.slowStreamStartMs, c.slowStreamStartMs);
        EXPECT_EQ(caps.inputLSearch.firstCode, c.firstSearchCode);
        EXPECT_EQ(caps.inputLSearch.polarityPasses, c.polarityPasses);
    }
}

TEST(DeviceCapabilities, RevisionsOfOneSetShareTheirCapabilities) {
    EXPECT_EQ(&capabilitiesFor(0), &capabilitiesFor(29));
    EXPECT_EQ(&capabilitiesFor(31), &capabilitiesFor(255));
    EXPECT_NE(&capabilitiesFor(29), &capabilitiesFor(30));
    EXPECT_NE(&capabilitiesFor(30), &capabilitiesFor(31));
}

// The range search relies on these orders: full scales fall with the code, every range really
// measures a little above its nominal full scale, and channels 5-8 reach no higher at the top.
TEST(DeviceCapabilities, RangeTablesAreOrdered) {
    for (std::uint8_t revision : {20, 30, 31}) {
        SCOPED_TRACE(int{revision});
        const DeviceCapabilities& caps = capabilitiesFor(revision);
        EXPECT_TRUE(std::ranges::is_sorted(caps.fullScale, std::greater<>{}));
        EXPECT_TRUE(std::ranges::is_sorted(caps.inputLSearch.fit, std::greater<>{}));
        for (int code = 0; code < kRangeCount; ++code) {
            EXPECT_GT(caps.inputLSearch.fit[code], caps.fullScale[code]) << code;
            EXPECT_LT(caps.inputLSearch.fit[code], 1.5 * caps.fullScale[code]) << code;
        }
        EXPECT_LE(caps.topFullScaleChannels5to8, caps.fullScale.back());
        EXPECT_GT(caps.inputLSearch.upperFactor, caps.inputLSearch.lowerFactor);
        EXPECT_GE(caps.inputLSearch.firstCode, 0);
        EXPECT_LT(caps.inputLSearch.firstCode, kRangeCount);
    }
}

} // namespace
} // namespace harvik::device
