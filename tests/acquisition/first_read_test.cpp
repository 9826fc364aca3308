// The extra wait of a recorder run's first bulk read follows the device capabilities and the
// start command's input L bits.

#include "acquisition/stream_recorder.h"

#include <gtest/gtest.h>

namespace harvik::acquisition {
namespace {

// A stream start command with only the bits the wait looks at: bit 0 of the logic word (byte 18,
// L threshold above 0 V) and bits 6-7 of the first mux byte (byte 10, pulse detector).
device::StreamStartCommand commandWith(bool thresholdAboveZero, std::uint8_t firstMux) {
    device::StreamStartCommand command{};
    command[18] = thresholdAboveZero ? 0x01 : 0x00;
    command[10] = firstMux;
    return command;
}

TEST(FirstStreamRead, WaitsLongerOnlyWhereTheDeviceStartsSlowly) {
    struct Case {
        std::uint8_t revision;
        bool thresholdAboveZero;
        std::uint8_t firstMux;
        int extraMs;
    };
    const Case cases[] = {
        {30, true, 0xC0, 1000}, {30, true, 0xFF, 1000}, {30, false, 0xC0, 0}, {30, true, 0x80, 0},
        {30, true, 0x40, 0},    {20, true, 0xC0, 0},    {29, true, 0xC0, 0},  {31, true, 0xC0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int{c.revision} << " " << c.thresholdAboveZero << " " << int{c.firstMux});
        EXPECT_EQ(firstReadExtraMs(commandWith(c.thresholdAboveZero, c.firstMux),
                                   device::capabilitiesFor(c.revision)),
                  c.extraMs);
    }
}

TEST(FirstStreamRead, TakesTheWaitFromTheCapabilities) {
    device::DeviceCapabilities caps = device::capabilitiesFor(31);
    caps.slowStreamStartMs = 250;
    EXPECT_EQ(firstReadExtraMs(commandWith(true, 0xC0), caps), 250);
    EXPECT_EQ(firstReadExtraMs(commandWith(false, 0xC0), caps), 0);
}

} // namespace
} // namespace harvik::acquisition
