// The libusb transport on a machine without a Harvik device (or without USB access at all):
// every operation fails cleanly with a status text and nothing blocks.
#include "device/device_session.h"
#include "device/usb_transport.h"

#include <gtest/gtest.h>

#include <thread>

namespace harvik::device {
namespace {

// Exercises UsbTransport and DeviceSession with no device present. SetUp tries a short open and
// skips the test if a device answers; otherwise it keeps the failed open's status. The tests
// expect each transfer to fail with "device not attached" and zero bytes moved. Halt, reset and
// repeated close must simply return, and status must be kept per thread. A session start must fall
// back to the default calibration.
class UsbTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (transport_.open(20)) {
            transport_.close();
            GTEST_SKIP() << "a Harvik device is attached to this machine";
        }
        openStatus_ = transport_.lastStatus();
    }

    UsbTransport transport_;
    TransportStatus openStatus_;
};

TEST_F(UsbTransportTest, OpenFailsWithAStatusText) {
    EXPECT_NE(openStatus_.code, 0);
    EXPECT_FALSE(openStatus_.text.empty());
    EXPECT_FALSE(transport_.attached());
}

TEST_F(UsbTransportTest, TransfersFailWithoutTouchingTheLibrary) {
    std::size_t moved = 99;
    const std::uint8_t data[] = {1, 2, 3};
    // moved starts at 99 so the test can see a failed transfer reset it to 0.
    EXPECT_FALSE(transport_.controlWrite(SetupPacket{0x40, 4, 5, 18, 1, 2, 1, 0}, data, 25, moved));
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(transport_.lastStatus().text, "device not attached");
    std::uint8_t buffer[16];
    moved = 99;
    EXPECT_FALSE(transport_.bulkRead(buffer, 0, moved));
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(transport_.lastStatus().text, "device not attached");
}

TEST_F(UsbTransportTest, HaltResetAndCloseAreHarmlessWithoutADevice) {
    transport_.bulkHalt();
    transport_.resetDevice(0);
    transport_.close();
    transport_.close();
    EXPECT_FALSE(transport_.open(1));
    EXPECT_FALSE(transport_.attached());
}

TEST_F(UsbTransportTest, StatusIsKeptPerThread) {
    std::size_t moved = 0;
    EXPECT_FALSE(transport_.controlWrite(SetupPacket{}, {}, 25, moved));
    TransportStatus other{1, "unset"};
    // A new thread sees an empty status with code 0 rather than the failure text set on this
    // thread.
    std::thread([&] { other = transport_.lastStatus(); }).join();
    EXPECT_EQ(other.code, 0);
    EXPECT_TRUE(other.text.empty());
    EXPECT_EQ(transport_.lastStatus().text, "device not attached");
}

TEST_F(UsbTransportTest, CloseFromAnotherThreadWhileOpenWaits) {
    transport_.close();
    // An open with a 300 wait runs while another thread halts and closes; both joins must return.
    std::thread waiter([&] { (void)transport_.open(300); });
    std::thread closer([&] {
        transport_.bulkHalt();
        transport_.close();
    });
    closer.join();
    waiter.join();
    transport_.close();
    EXPECT_FALSE(transport_.attached());
}

TEST_F(UsbTransportTest, DeviceStartWorksOnWithTheDefaults) {
    DeviceSession session(transport_, [](int) {});
    const DeviceStartReport report = session.start();
    EXPECT_FALSE(report.open.ok());
    EXPECT_FALSE(report.open.error().empty());
    EXPECT_TRUE(report.calibrationMissing);
    // The default calibration reports revision 20, as in the simulated erased-block test.
    EXPECT_EQ(session.calibration().hardwareRevision, 20);
    session.stop();
}

} // namespace
} // namespace harvik::device
