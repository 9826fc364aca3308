// The simulated device answering command frames: the calibration block and its variants, memory
// writes and reads, the auxiliary controller, and frames it must refuse.

#include "sim/make_simulated_device.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace harvik::sim {
namespace {

using wire::Bytes;

// Each device is forced to fast timing whatever the caller passes. Failures use EXPECT, not
// ASSERT, because gtest's ASSERT macros only work in functions returning void.
std::unique_ptr<SimulatedDevice> openDevice(SimOptions options = {}) {
    options.timing = Timing::Fast;
    auto made = makeSimulatedDevice(options);
    EXPECT_TRUE(made.ok());
    auto dev = std::move(made.value());
    EXPECT_TRUE(dev->open(1));
    return dev;
}

// Reads a length-prefixed string: the byte at `at` holds the count and the characters follow it.
// For example, b[256] = 32 gives the 32 characters at 257–288.
std::string shortString(const Bytes& b, std::size_t at) {
    return std::string(b.begin() + at + 1, b.begin() + at + 1 + b[at]);
}

TEST(SimFactory, UnknownScenarioIsAnError) {
    SimOptions options;
    options.scenario = "idle13";
    auto made = makeSimulatedDevice(options);
    ASSERT_FALSE(made.ok());
    // The error text must name the scenario it could not find.
    EXPECT_NE(made.error().find("idle13"), std::string::npos);
}

TEST(SimFactory, OpenAttachesAndAnnouncesIt) {
    auto made = makeSimulatedDevice({});
    ASSERT_TRUE(made.ok());
    SimulatedDevice& dev = *made.value();
    int attaches = 0;
    // The attach handler is set before open so the test can count the announcement; the second
    // handler is left empty.
    dev.setAttachHandlers([&] { ++attaches; }, {});
    EXPECT_FALSE(dev.attached());
    EXPECT_TRUE(dev.open(1));
    EXPECT_TRUE(dev.attached());
    EXPECT_EQ(attaches, 1);
    EXPECT_EQ(dev.lastStatus().code, 0);
}

TEST(CalibrationBlock, ValidBlockHasTheLaidOutFields) {
    SimOptions options;
    options.serialNumber = 0x01020304;
    options.hardwareRevision = 31;
    options.obdScanner = true;
    auto dev = openDevice(options);
    const Bytes b = wire::readCalibration(*dev);
    // The block is 2578 bytes. After the fixed fields, 64-double tables start at 304 (A), 816 (B),
    // 1328 (C) and 1840 (D), and 8-double tables start at 2352 (E) and 2416 (F).
    ASSERT_EQ(b.size(), 2578u);
    EXPECT_EQ(shortString(b, 0), "Harvik");
    EXPECT_EQ(b[256], 32);
    EXPECT_EQ(shortString(b, 256).size(), 32u);
    EXPECT_EQ(b[289], 10);
    EXPECT_EQ(b[289 + 3], '/');
    // The serial number 0x01020304 is stored least significant byte first.
    EXPECT_EQ((Bytes{b.begin() + 300, b.begin() + 304}), (Bytes{4, 3, 2, 1}));
    // Range 0 and range 7 rows of tables A (offset 304) and C (offset 1328), channel 1 and 8.
    EXPECT_EQ(wire::f64At(b, 304), -526.347371611983);
    EXPECT_EQ(wire::f64At(b, 304 + 8 * 63), -0.236130793504499);
    EXPECT_EQ(wire::f64At(b, 1328), 0.0163159771754636);
    EXPECT_EQ(wire::f64At(b, 1328 + 8 * 56), 1.7033495325473e-05);
    // Tables B and D lie within 0.3 % of A and C; E and F are input L's.
    for (int i = 0; i < 64; ++i) {
        EXPECT_NEAR(wire::f64At(b, 816 + 8 * i) / wire::f64At(b, 304 + 8 * i), 1.0, 0.003);
        EXPECT_NEAR(wire::f64At(b, 1840 + 8 * i) / wire::f64At(b, 1328 + 8 * i), 1.0, 0.003);
    }
    EXPECT_EQ(wire::f64At(b, 2352), -519.022609641174);
    EXPECT_EQ(wire::f64At(b, 2416 + 8 * 7), 1.69984906031676e-05);
    // Byte 2480 follows the scanner option, and byte 2481 holds the hardware revision set above.
    EXPECT_EQ(b[2480], 1);
    EXPECT_EQ(b[2481], 31);
    EXPECT_EQ(wire::f64At(b, 2482), 0.00781909346169272);
    EXPECT_EQ(wire::f64At(b, 2482 + 8 * 9), 1.91540918282448e-05);
    // Ten doubles from 2482 end at 2562, and the last 16 bytes up to 2578 must be zero.
    EXPECT_TRUE(std::all_of(b.begin() + 2562, b.end(), [](auto v) { return v == 0; }));
}

TEST(CalibrationBlock, ErasedBlockReadsAllOnes) {
    SimOptions options;
    options.calibration = CalibrationVariant::Erased;
    auto dev = openDevice(options);
    const Bytes b = wire::readCalibration(*dev);
    ASSERT_EQ(b.size(), 2578u);
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](auto v) { return v == 0xFF; }));
}

TEST(CalibrationBlock, UnreadableBlockIsNeverAnswered) {
    SimOptions options;
    options.calibration = CalibrationVariant::Unreadable;
    auto dev = openDevice(options);
    // The request itself is accepted; only its answer never comes.
    EXPECT_TRUE(wire::send(*dev, {7, 0x0A, 0x12, 4, 28, 0x0A, 0x12}));
    const double before = dev->deviceTime();
    // With fast timing the 25 ms read timeout advances the device clock by exactly 0.025 s instead
    // of waiting.
    EXPECT_TRUE(wire::read(*dev, 2578, 25).empty());
    EXPECT_EQ(dev->lastStatus().code, static_cast<int>(SimStatus::Timeout));
    EXPECT_NEAR(dev->deviceTime() - before, 0.025, 1e-9);
}

TEST(CommandFrames, FiveByteCommandsTravelInTheSetupPacketAlone) {
    auto dev = openDevice();
    EXPECT_TRUE(wire::send(*dev, {4, 2, 31}));            // generator stop: 3 bytes, no data stage
    EXPECT_TRUE(wire::send(*dev, {4, 6, 4, 1, 2, 3, 4})); // set ranges: a 2-byte data stage
    const auto log = dev->commandLog();
    ASSERT_EQ(log.size(), 2u);
    // The log keeps the frame's first byte as its class and the byte after the length as its code.
    // The bytes after the code are the arguments.
    EXPECT_EQ(log[0].frameClass, 4);
    EXPECT_EQ(log[0].code, 31);
    EXPECT_TRUE(log[0].args.empty());
    EXPECT_EQ(log[1].code, 4);
    EXPECT_EQ(log[1].args, (Bytes{1, 2, 3, 4}));
    EXPECT_TRUE(log[1].accepted);
}

TEST(CommandFrames, MalformedFramesStall) {
    auto dev = openDevice();
    struct Case {
        const char* what;
        device::SetupPacket setup;
        Bytes data;
    };
    const Case cases[] = {
        {"device-to-host request type", {0xC0, 4, 2, 31, 0, 0, 0, 0}, {}},
        {"length field beyond the data", {0x40, 4, 6, 4, 1, 2, 2, 0}, {3}},
        {"sub-frame longer than the command", {0x40, 4, 9, 4, 1, 2, 2, 0}, {3, 4}},
        {"unknown sub-frame code", {0x40, 4, 2, 99, 0, 0, 0, 0}, {}},
        {"calibration answer length differs", {0x40, 7, 0, 100, 4, 28, 2, 0}, {0x0A, 0x12}},
        {"memory read answer length differs", {0x40, 7, 0, 16, 7, 3, 5, 0}, {0, 0, 0, 0, 32}},
        {"scope start of the wrong length", {0x40, 7, 0, 3, 4, 11, 2, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // The count starts non-zero so the check proves that a refused write resets it.
        std::size_t sent = 7;
        EXPECT_FALSE(dev->controlWrite(c.setup, c.data, 25, sent)) << c.what;
        EXPECT_EQ(sent, 0u) << c.what;
        EXPECT_EQ(dev->lastStatus().code, static_cast<int>(SimStatus::Stall)) << c.what;
        EXPECT_FALSE(dev->lastStatus().text.empty());
    }
    const auto log = dev->commandLog();
    // Refused frames are still logged, one entry per case, and each is marked not accepted.
    ASSERT_EQ(log.size(), std::size(cases));
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](auto& l) { return l.accepted; }));
    EXPECT_TRUE(wire::read(*dev, 16, 10).empty()) << "a refused query has no answer";
}

TEST(SampleMemory, WritesAreAcknowledgedAndReadBack) {
    auto dev = openDevice();
    Bytes data(64);
    // The pattern is 3i + 1, wrapping modulo 256, so neighbouring bytes always differ.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(3 * i + 1);
    // 5, n+4, 2, address 0xFFE0 (wrapping past the page end), n bytes.
    Bytes cmd{5, 68, 2, 0xFF, 0xE0};
    cmd.insert(cmd.end(), data.begin(), data.end());
    ASSERT_TRUE(wire::send(*dev, cmd));
    EXPECT_EQ(wire::read(*dev, 1).size(), 1u);
    // The 64 bytes written at 0xFFE0 land as 32 bytes up to 0xFFFF and 32 bytes from address 0.
    // The two halves are read separately and joined.
    Bytes back = wire::readMemory(*dev, 0, 0xFFE0, 32);
    back.resize(64);
    const Bytes wrapped = wire::readMemory(*dev, 0, 0, 32);
    std::copy(wrapped.begin(), wrapped.end(), back.begin() + 32);
    EXPECT_EQ(back, data);
    // A whole page is asked for with a length field of 0.
    const Bytes page = wire::readMemory(*dev, 0, 0xFFE0, 65536);
    ASSERT_EQ(page.size(), 65536u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), page.begin()));
}

TEST(AuxController, LoadedDataReadsBackThroughTheController) {
    auto dev = openDevice();
    const Bytes table{9, 8, 7, 6, 5};
    Bytes write{5, 9, 2, 0, 0};
    write.insert(write.end(), table.begin(), table.end());
    // The write is acknowledged with one byte, which must be drained before the next command.
    ASSERT_TRUE(wire::send(*dev, write));
    ASSERT_EQ(wire::read(*dev, 1).size(), 1u);
    // 4, 8, 33, n, then the nested 4, 2, n.
    ASSERT_TRUE(wire::send(*dev, {4, 8, 33, 0, 5, 4, 2, 0, 5}));
    // 7, n, n+4 = 8, 34, n, nested 4, 3, n.
    ASSERT_TRUE(wire::send(*dev, {7, 0, 5, 8, 34, 0, 5, 4, 3, 0, 5}));
    // Query 34 answers with the five bytes written to memory. Command 33 sits between the write
    // and this query.
    EXPECT_EQ(wire::read(*dev, 5), table);
    const auto log = dev->commandLog();
    EXPECT_EQ(log.back().code, 34);
    EXPECT_EQ(log[log.size() - 2].code, 33);
}

TEST(AuxController, VehicleLineLoopsBackWhileTheBridgeIsOn) {
    auto dev = openDevice();
    // This send succeeds, yet its bytes never come back, because code 13 has not been sent yet.
    ASSERT_TRUE(wire::send(*dev, {4, 5, 18, 0x68, 0x6A, 0xF1})); // bridge off: bytes are lost
    ASSERT_TRUE(wire::send(*dev, {4, 2, 13}));
    EXPECT_TRUE(dev->bridgeOn());
    ASSERT_TRUE(wire::send(*dev, {4, 5, 18, 0x68, 0x6A, 0xF1}));
    // Code 23 answers 0, 3, 1 while the three looped-back bytes wait, and all zeros once they have
    // been read.
    ASSERT_TRUE(wire::send(*dev, {7, 0, 3, 2, 23}));
    EXPECT_EQ(wire::read(*dev, 3), (Bytes{0, 3, 1}));
    ASSERT_TRUE(wire::send(*dev, {7, 0, 3, 4, 21, 0, 3}));
    // Only the bytes sent after the bridge came on are returned.
    EXPECT_EQ(wire::read(*dev, 3), (Bytes{0x68, 0x6A, 0xF1}));
    ASSERT_TRUE(wire::send(*dev, {7, 0, 3, 2, 23}));
    EXPECT_EQ(wire::read(*dev, 3), (Bytes{0, 0, 0}));
    ASSERT_TRUE(wire::send(*dev, {4, 2, 15}));
    EXPECT_FALSE(dev->bridgeOn());
}

} // namespace
} // namespace harvik::sim
