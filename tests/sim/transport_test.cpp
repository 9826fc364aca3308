// The simulated device as a transport: injected faults, unplugging, and halting or closing a
// read blocked in another thread.

#include "sim/make_simulated_device.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace harvik::sim {
namespace {

using wire::Bytes;

// Two channels at 10 kHz, plain stream (the byte layout is worked out in stream_test.cpp).
const Bytes kStreamStart{8, 23, 12, 0, 0xF6, 0x3C, 0xF1, 0x5F, 2,    64,   0x90, 0x90,
                         0, 0,  0,  0, 0,    0,    0x00, 0xC0, 0x05, 0x00, 0x00, 0x03};

// Default options apart from timing. value() is taken without a check.
std::unique_ptr<SimulatedDevice> openDevice(Timing timing = Timing::Fast) {
    SimOptions options;
    options.timing = timing;
    auto dev = std::move(makeSimulatedDevice(options).value());
    EXPECT_TRUE(dev->open(1));
    return dev;
}

int statusOf(const SimulatedDevice& dev) {
    return dev.lastStatus().code;
}
// Turns a SimStatus into the int that lastStatus().code holds, for comparison.
constexpr int code(SimStatus s) {
    return static_cast<int>(s);
}

// The first `n` stream bytes of an undisturbed device: fast devices started alike stream alike.
Bytes referenceStream(std::size_t n) {
    auto dev = openDevice();
    EXPECT_TRUE(wire::send(*dev, kStreamStart));
    return wire::read(*dev, n);
}

// Each test gets a device that is already open and streaming. received_ collects what the reads
// returned.
class StreamFaults : public ::testing::Test {
protected:
    void SetUp() override {
        dev_ = openDevice();
        ASSERT_TRUE(wire::send(*dev_, kStreamStart));
    }
    std::unique_ptr<SimulatedDevice> dev_;
    Bytes received_;
    // A failed read adds nothing, because wire::read returns empty.
    void readInto(std::size_t n) {
        const Bytes got = wire::read(*dev_, n);
        received_.insert(received_.end(), got.begin(), got.end());
    }
};

// The injected number is how many reads succeed before the fault. Read 1 returns 600, read 2
// returns 300, read 3 returns 600, for 1500 in all. These equal the reference's first 1500 bytes,
// so the bytes a short read leaves behind stay in the stream.
TEST_F(StreamFaults, ShortReadReturnsFewerBytesAndLosesNone) {
    dev_->injectFault(Fault::ShortRead, 1);
    readInto(600);
    EXPECT_EQ(received_.size(), 600u);
    readInto(600);
    EXPECT_EQ(received_.size(), 900u) << "the second read comes back half full";
    EXPECT_EQ(statusOf(*dev_), 0);
    readInto(600);
    EXPECT_EQ(received_, referenceStream(1500));
}

// The timed-out read uses up its whole 2000 ms limit of device time, exactly 2.0 s. The next 600
// bytes are the reference's first 600, so the failed read consumed nothing.
TEST_F(StreamFaults, TimeoutFailsOneReadAndLosesNothing) {
    dev_->injectFault(Fault::Timeout, 0);
    const double before = dev_->deviceTime();
    EXPECT_TRUE(wire::read(*dev_, 600, 2000).empty());
    EXPECT_EQ(statusOf(*dev_), code(SimStatus::Timeout));
    EXPECT_NEAR(dev_->deviceTime() - before, 2.0, 1e-9);
    readInto(600);
    EXPECT_EQ(received_, referenceStream(600));
}

// One 300-byte read succeeds, then every read fails with Stall. resetDevice clears the stall,
// stops the stream, and lets a command be answered again.
TEST_F(StreamFaults, StallFailsEveryReadUntilAReset) {
    dev_->injectFault(Fault::Stall, 1);
    readInto(300);
    EXPECT_EQ(received_.size(), 300u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(wire::read(*dev_, 300).empty());
        EXPECT_EQ(statusOf(*dev_), code(SimStatus::Stall));
    }
    dev_->resetDevice(10);
    EXPECT_FALSE(dev_->streaming()) << "a reset stops the stream";
    EXPECT_EQ(wire::readCalibration(*dev_).size(), 2578u);
}

// The handlers are set after SetUp opened the device, so the initial attach is not counted and the
// one attach comes from plug(). Two reads succeed, and the third meets the disconnect.
TEST_F(StreamFaults, DisconnectDetachesAndEverythingFailsUntilPluggedAgain) {
    int attaches = 0, detaches = 0;
    dev_->setAttachHandlers([&] { ++attaches; }, [&] { ++detaches; });
    dev_->injectFault(Fault::Disconnect, 2);
    readInto(300);
    readInto(300);
    EXPECT_TRUE(wire::read(*dev_, 300).empty());
    EXPECT_EQ(statusOf(*dev_), code(SimStatus::NoDevice));
    EXPECT_FALSE(dev_->attached());
    EXPECT_EQ(detaches, 1);
    // Control writes fail as well, and they set NoDevice too.
    EXPECT_FALSE(wire::send(*dev_, {4, 2, 31}));
    EXPECT_EQ(statusOf(*dev_), code(SimStatus::NoDevice));
    EXPECT_TRUE(wire::read(*dev_, 300).empty());
    EXPECT_FALSE(dev_->open(1)) << "nothing to attach while unplugged";
    dev_->plug();
    EXPECT_TRUE(dev_->attached());
    EXPECT_EQ(attaches, 1);
    EXPECT_FALSE(dev_->streaming()) << "a device plugged in again starts afresh";
    EXPECT_EQ(wire::readCalibration(*dev_).size(), 2578u);
}

// The device starts unplugged, so open fails with NoDevice. plug() then attaches it, and the
// attach handler runs once; the detach handler is left empty. close() detaches it again.
TEST(Transport, UnpluggedDeviceAttachesWhenPluggedWhileOpen) {
    SimOptions options;
    options.timing = Timing::Fast;
    options.plugged = false;
    auto dev = std::move(makeSimulatedDevice(options).value());
    int attaches = 0;
    dev->setAttachHandlers([&] { ++attaches; }, {});
    EXPECT_FALSE(dev->open(100));
    EXPECT_EQ(statusOf(*dev), code(SimStatus::NoDevice));
    EXPECT_FALSE(wire::send(*dev, {4, 2, 31}));
    dev->plug();
    EXPECT_TRUE(dev->attached());
    EXPECT_EQ(attaches, 1);
    dev->close();
    EXPECT_FALSE(dev->attached());
}

// A 10 ms read with no stream started times out in this thread. Another thread still sees status
// 0, and its successful send leaves this thread's Timeout in place.
TEST(Transport, StatusIsKeptPerThread) {
    auto dev = openDevice();
    EXPECT_TRUE(wire::read(*dev, 3, 10).empty());
    EXPECT_EQ(statusOf(*dev), code(SimStatus::Timeout));
    std::thread([&] {
        EXPECT_EQ(statusOf(*dev), 0);
        EXPECT_TRUE(wire::send(*dev, {4, 2, 31}));
    }).join();
    EXPECT_EQ(statusOf(*dev), code(SimStatus::Timeout));
}

struct BlockedRead {
    const char* what;
    Timing timing;
    bool captureWaiting; // a capture whose trigger never comes, or no command at all
    bool byClose;        // close() instead of bulkHalt()
};

class BlockedReads : public ::testing::TestWithParam<BlockedRead> {};

// Timeout 0 makes bulkRead wait with no limit, and the read must still be pending after 50 ms. A
// halt ends it with Cancelled and leaves the device attached; a close ends it with NoDevice and
// detaches it.
TEST_P(BlockedReads, AreEndedFromAnotherThread) {
    const BlockedRead& c = GetParam();
    auto dev = openDevice(c.timing);
    if (c.captureWaiting) { // one channel, falling to code 0: never
        ASSERT_TRUE(
            wire::send(*dev, {7,   0,    3,   30,   11,   0,    1,    1,    12,   183,  12,
                              183, 4,    232, 0xFF, 0x06, 0xFE, 0x8E, 0xFF, 0xFF, 0,    0,
                              0,   0xBF, 0,   0,    0,    0x00, 0xC0, 0x00, 0x00, 0x60, 0x00}));
    }
    // Only returned is read while the reader thread runs. ok and status are read after join(),
    // which orders those accesses.
    std::atomic<bool> returned = false;
    bool ok = true;
    int status = 0;
    std::thread reader([&] {
        Bytes answer(3);
        std::size_t received = 0;
        ok = dev->bulkRead(answer, 0, received);
        status = dev->lastStatus().code;
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned) << "the read waits without a time limit";
    if (c.byClose)
        dev->close();
    else
        dev->bulkHalt();
    reader.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(status, c.byClose ? code(SimStatus::NoDevice) : code(SimStatus::Cancelled));
    EXPECT_EQ(dev->attached(), !c.byClose);
}

// Close is tried only in the real-time idle case. Halt is tried with both timings while a capture
// waits, and in the fast idle case.
INSTANTIATE_TEST_SUITE_P(
    Transport, BlockedReads,
    ::testing::Values(BlockedRead{"fast, capture, halt", Timing::Fast, true, false},
                      BlockedRead{"real time, capture, halt", Timing::RealTime, true, false},
                      BlockedRead{"fast, idle, halt", Timing::Fast, false, false},
                      BlockedRead{"real time, idle, close", Timing::RealTime, false, true}));

} // namespace
} // namespace harvik::sim
