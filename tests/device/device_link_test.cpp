// The driver and the device start/stop against a fake transport that records the setup packets.
#include "device/device_link.h"
#include "device/device_session.h"
#include "fake_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace harvik::device {
namespace {

using testing::FakeTransport;
using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;

// Each test gets a link over its own fake transport. The link's sleep function only records the
// requested milliseconds in sleeps_, so tests check pauses by value and never actually wait.
class DeviceLinkTest : public ::testing::Test {
protected:
    DeviceLinkTest() : link_(transport_, [this](int ms) { sleeps_.push_back(ms); }) {}
    // Opening makes the fake call plugIn, so every test starts attached. Without it, the fake
    // refuses control writes with status -4.
    void SetUp() override { ASSERT_TRUE(link_.open(1).ok()); }

    // transport_ and sleeps_ are declared before link_, so both already exist when link_'s
    // constructor receives them.
    FakeTransport transport_;
    std::vector<int> sleeps_;
    DeviceLink link_;
};

// A frame of five bytes or fewer travels entirely in the setup packet after request type 0x40:
// class 4, then length byte 2 (itself plus the code), then code 31. The data stage stays empty.
TEST_F(DeviceLinkTest, SendPutsTheWholeShortFrameInTheSetupPacket) {
    ASSERT_TRUE(link_.send(31, {}).ok());
    ASSERT_EQ(transport_.writes.size(), 1u);
    EXPECT_EQ(transport_.writes[0].setup, (SetupPacket{0x40, 4, 2, 31, 0, 0, 0, 0}));
    EXPECT_TRUE(transport_.writes[0].data.empty());
    EXPECT_EQ(transport_.writes[0].timeoutMs, 25);
}

// The frame is 7, the two-byte answer length 0x0003, length byte 2, then code 23. The bulk read
// fills the 3-byte buffer using the caller's 40 ms timeout.
TEST_F(DeviceLinkTest, QueryReadsExactlyTheAnswerLength) {
    transport_.queueAnswer({0x12, 0x34, 0x56});
    Bytes answer(3);
    ASSERT_TRUE(link_.query(23, {}, answer, 40).ok());
    EXPECT_EQ(transport_.writes[0].setup, (SetupPacket{0x40, 7, 0, 3, 2, 23, 0, 0}));
    EXPECT_THAT(answer, ElementsAre(0x12, 0x34, 0x56));
    EXPECT_THAT(transport_.readTimeouts, ElementsAre(40));
}

// Every failure of an exchange is a Device error; one the transport reported carries its text
// and its USB status, as code and in the message.
TEST_F(DeviceLinkTest, FailedExchangesAreDeviceErrorsWithTheirUsbStatus) {
    // failWrite is the 0-based control write that should fail, with -1 meaning none. answers are
    // queued bulk replies. code is the expected USB status, which is 0 when the transport reported
    // nothing.
    struct Case {
        const char* what;
        int failWrite;
        std::vector<Bytes> answers;
        std::string message;
        int code;
    };
    // The first case fails the query's only write. The second writes fine but finds no answer. The
    // third gets 1 byte for a 3-byte buffer, a failure the link reports itself.
    const Case cases[] = {
        {"command refused", 0, {}, "control transfer timed out (USB status -7)", -7},
        {"no answer", -1, {}, "bulk read timed out (USB status -7)", -7},
        {"short answer", -1, {{0x12}}, "short answer: 1 of 3 bytes received", 0},
    };
    for (const Case& c : cases) {
        // A fresh transport and link per case keep the failing index and queued answers out of the
        // next case.
        FakeTransport transport;
        DeviceLink link(transport, [](int) {});
        ASSERT_TRUE(link.open(1).ok());
        transport.failWriteNumber = c.failWrite;
        for (const Bytes& a : c.answers)
            transport.queueAnswer(a);
        Bytes answer(3);
        const Status status = link.query(23, {}, answer, 40);
        ASSERT_FALSE(status.ok()) << c.what;
        EXPECT_EQ(status.kind(), ErrorKind::Device) << c.what;
        EXPECT_EQ(status.error(), c.message) << c.what;
        EXPECT_EQ(status.failure().code, c.code) << c.what;
    }
}

// No answer is queued, so the first chunk's bulk read fails with the fake's status -7.
TEST_F(DeviceLinkTest, AFailedMemoryReadReportsTheUsbStatusOfItsChunk) {
    Bytes dest(100);
    const Status read = link_.readMemory(dest, 0, MemoryReadMode::RemainderFirst);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.kind(), ErrorKind::Device);
    EXPECT_NE(read.error().find("USB status -7"), std::string::npos) << read.error();
}

TEST_F(DeviceLinkTest, FramesThatCannotBeEncodedAreRefusedBeforeSending) {
    // 5 + 65536 bytes leave a 65536-byte data stage, one more than two length bytes hold.
    // Likewise, a 65537-byte answer cannot fit the query's two answer-length bytes, and an empty
    // answer is refused too.
    const Bytes huge(5 + 0x10000, 0);
    Bytes answer(0x10001);
    const Status refused[] = {
        link_.command(huge),
        link_.send(18, Bytes(254, 0)), // the length byte would wrap
        link_.query(21, {}, answer, 100),
        link_.query(21, {}, std::span<std::uint8_t>{}, 100),
    };
    for (const Status& s : refused) {
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.kind(), ErrorKind::Internal) << s.error(); // the program's mistake
    }
    EXPECT_TRUE(transport_.writes.empty());
}

TEST_F(DeviceLinkTest, WriteMemoryInAcknowledgedChunksWithWrappingAddress) {
    Bytes data(130);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 3; ++i)
        transport_.queueAnswer({0x01});
    std::vector<double> progress;
    ASSERT_TRUE(link_.writeMemory(data, 0xFFF0, [&](double f) { progress.push_back(f); }).ok());
    ASSERT_EQ(transport_.writes.size(), 3u);
    // 130 bytes go out as chunks of 64, 64 and 2. Each frame is 5, length byte 4 + chunk size (68,
    // then 6), 2, then the big-endian address; setup byte 6 gives the data-stage size.
    EXPECT_EQ(transport_.writes[0].setup, (SetupPacket{0x40, 5, 68, 2, 0xFF, 0xF0, 64, 0}));
    // The 16-bit address wraps: 0xFFF0 + 64 = 0x10030 is sent as 0x0030, and 0xFFF0 + 128 as
    // 0x0070.
    EXPECT_EQ(transport_.writes[1].setup, (SetupPacket{0x40, 5, 68, 2, 0x00, 0x30, 64, 0}));
    EXPECT_EQ(transport_.writes[2].setup, (SetupPacket{0x40, 5, 6, 2, 0x00, 0x70, 2, 0}));
    EXPECT_EQ(transport_.writes[1].data, Bytes(data.begin() + 64, data.begin() + 128));
    EXPECT_THAT(transport_.writes[2].data, ElementsAre(128, 129));
    // Progress is bytes written over the total, reported after each acknowledged chunk.
    EXPECT_THAT(progress, ElementsAre(64.0 / 130, 128.0 / 130, 1.0));
    EXPECT_THAT(transport_.readTimeouts, ElementsAre(25, 25, 25));
    EXPECT_THAT(transport_.log, ElementsAre("write", "read", "write", "read", "write", "read"));
}

// Nothing is queued, so the first acknowledgement read fails and the later chunks are never
// written.
TEST_F(DeviceLinkTest, WriteMemoryStopsAtAMissingAcknowledgement) {
    const Bytes data(100, 0xAA);
    EXPECT_FALSE(link_.writeMemory(data, 0).ok());
    EXPECT_EQ(transport_.writes.size(), 1u);
}

// Ring mode over 0x18000 bytes plans 64 KiB of page 0, then 32 KiB of page 1, both at offset
// 0x1234. Each chunk is read with a 200 ms timeout and placed right after the previous one in
// dest.
TEST_F(DeviceLinkTest, ReadMemoryPlacesEachChunk) {
    Bytes first(0x10000, 0x11);
    Bytes second(0x8000, 0x22);
    transport_.queueAnswer(first);
    transport_.queueAnswer(second);
    Bytes dest(0x18000);
    ASSERT_TRUE(link_.readMemory(dest, 0x1234, MemoryReadMode::Ring).ok());
    ASSERT_EQ(transport_.writes.size(), 2u);
    // 7, length, 7, 3, page, offset, length; 65536 travels as 0.
    EXPECT_EQ(transport_.writes[0].setup, (SetupPacket{0x40, 7, 0, 0, 7, 3, 5, 0}));
    EXPECT_THAT(transport_.writes[0].data, ElementsAre(0x00, 0x12, 0x34, 0x00, 0x00));
    EXPECT_EQ(transport_.writes[1].setup, (SetupPacket{0x40, 7, 0x80, 0x00, 7, 3, 5, 0}));
    EXPECT_THAT(transport_.writes[1].data, ElementsAre(0x01, 0x12, 0x34, 0x80, 0x00));
    EXPECT_THAT(transport_.readTimeouts, ElementsAre(200, 200));
    EXPECT_EQ(dest[0xFFFF], 0x11);
    EXPECT_EQ(dest[0x10000], 0x22);
    EXPECT_EQ(dest.back(), 0x22);
}

// RemainderFirst requests length mod 64 KiB first, here 200 bytes. The 100-byte answer is short,
// so the read fails before the second chunk.
TEST_F(DeviceLinkTest, ReadMemoryStopsAtTheFirstShortChunk) {
    transport_.queueAnswer(Bytes(100));
    transport_.queueAnswer(Bytes(0x10000));
    Bytes dest(0x10000 + 200);
    EXPECT_FALSE(link_.readMemory(dest, 0, MemoryReadMode::RemainderFirst).ok());
    EXPECT_EQ(transport_.writes.size(), 1u);
}

// The word goes out little-endian after 4, 6, 4: bytes 0x01 and 0xCE fill the setup packet, and
// 0xFA, 0x00 form a 2-byte data stage.
TEST_F(DeviceLinkTest, SetRangesUpdatesTheCacheOnlyWhenSent) {
    ASSERT_TRUE(link_.setRanges(0x00FACE01).ok());
    EXPECT_EQ(transport_.writes[0].setup, (SetupPacket{0x40, 4, 6, 4, 0x01, 0xCE, 2, 0}));
    EXPECT_THAT(transport_.writes[0].data, ElementsAre(0xFA, 0x00));
    EXPECT_EQ(link_.stateCache().rangeWord(), 0x00FACE01u);

    // Index 1 is the write this setRanges makes. After it fails, the cache must still hold the
    // last word the device accepted.
    transport_.failWriteNumber = 1;
    EXPECT_FALSE(link_.setRanges(0x1234).ok());
    EXPECT_EQ(link_.stateCache().rangeWord(), 0x00FACE01u);
}

// A three-byte auxPut pauses 52 ms after sending. The failed auxStop adds no pause.
TEST_F(DeviceLinkTest, AuxPausesOnlyAfterASuccessfulSend) {
    ASSERT_TRUE(link_.aux(auxPut(Bytes{1, 2, 3})).ok());
    EXPECT_THAT(sleeps_, ElementsAre(52));
    transport_.failWriteNumber = 1;
    EXPECT_FALSE(link_.aux(auxStop(50)).ok());
    EXPECT_THAT(sleeps_, ElementsAre(52));
}

TEST_F(DeviceLinkTest, AuxQueryReadsItsAnswerAfterThePause) {
    transport_.queueAnswer({9, 8});
    Bytes answer(2);
    // The test expects a 51 ms pause and a bulk read with the exchange's own 70 ms timeout.
    ASSERT_TRUE(link_.aux(auxQueryRaw(Bytes{5}, 2, 70), answer).ok());
    EXPECT_THAT(sleeps_, ElementsAre(51));
    EXPECT_THAT(transport_.readTimeouts, ElementsAre(70));
    EXPECT_THAT(answer, ElementsAre(9, 8));
    Bytes tooSmall(1);
    EXPECT_FALSE(link_.aux(auxQueryRaw(Bytes{5}, 2, 70), tooSmall).ok());
}

// auxLoad first writes 70 bytes at address 0 as acknowledged chunks of 64 and 6. Only then does it
// send the load frame 4, 8, 33, 0, 70, 4, 2, 0, 70, whose last four bytes form the data stage.
TEST_F(DeviceLinkTest, AuxLoadWritesMemoryThenPassesIt) {
    const Bytes data(70, 0x5A);
    transport_.queueAnswer({1});
    transport_.queueAnswer({1});
    ASSERT_TRUE(link_.auxLoad(data).ok());
    ASSERT_EQ(transport_.writes.size(), 3u);
    EXPECT_EQ(transport_.writes[0].setup, (SetupPacket{0x40, 5, 68, 2, 0, 0, 64, 0}));
    EXPECT_EQ(transport_.writes[1].setup, (SetupPacket{0x40, 5, 10, 2, 0, 64, 6, 0}));
    EXPECT_EQ(transport_.writes[2].setup, (SetupPacket{0x40, 4, 8, 33, 0, 70, 4, 0}));
    EXPECT_THAT(transport_.writes[2].data, ElementsAre(4, 2, 0, 70));
    EXPECT_EQ(transport_.writes[2].timeoutMs, 87); // round(140 / 3.8) + 50
    // The pause after the load equals its write timeout.
    EXPECT_THAT(sleeps_, ElementsAre(87));
}

// The cache is changed first so a clear is visible. The second open must leave it alone. plugIn
// then fires the handler the link registered, which clears the cache to 0 and 0xC000 and calls the
// observer once.
TEST_F(DeviceLinkTest, AttachClearsTheStateCache) {
    link_.stateCache().setRangeWord(0x777);
    link_.stateCache().setLogicWord(0x0003);
    int observed = 0;
    link_.setAttachObservers([&] { ++observed; }, {});
    ASSERT_TRUE(link_.open(1).ok()); // already attached: no new attach
    EXPECT_EQ(link_.stateCache().rangeWord(), 0x777u);
    transport_.plugIn();
    EXPECT_EQ(link_.stateCache().rangeWord(), 0u);
    EXPECT_EQ(link_.stateCache().logicWord(), 0xC000);
    EXPECT_EQ(observed, 1);
}

// ---- device start and stop ----

Bytes calibrationBlock(std::uint8_t revision, bool obd = true) {
    // Builds an encoded block from the defaults with a fixed key, date and serial, so only the
    // revision and the OBD flag vary.
    Calibration c = defaultCalibration();
    c.identityKey = "00112233445566778899AABBCCDDEEFF";
    c.calibrationDate = "01.02.2012";
    c.serialNumber = 4321;
    c.hardwareRevision = revision;
    c.obdScanner = obd;
    return encodeCalibrationBlock(c);
}

class DeviceSessionTest : public ::testing::Test {
protected:
    DeviceSessionTest() : session_(transport_, [this](int ms) { sleeps_.push_back(ms); }) {}

    FakeTransport transport_;
    std::vector<int> sleeps_;
    DeviceSession session_;
};

// After reading a revision 3.1 block, start sends the generator stop frame 4, 2, 31 and pauses 50
// ms. The identity then reflects the decoded block.
TEST_F(DeviceSessionTest, StartReadsTheBlockAndStopsTheGeneratorOnNewerHardware) {
    transport_.queueAnswer(calibrationBlock(31));
    const DeviceStartReport report = session_.start();
    EXPECT_TRUE(report.open.ok());
    EXPECT_FALSE(report.calibrationMissing);
    ASSERT_EQ(transport_.writes.size(), 2u);
    // Code 28 with length 0x0A12, answer 2578 bytes.
    EXPECT_EQ(transport_.writes[0].setup, (SetupPacket{0x40, 7, 0x0A, 0x12, 4, 28, 2, 0}));
    EXPECT_THAT(transport_.writes[0].data, ElementsAre(0x0A, 0x12));
    EXPECT_EQ(transport_.writes[0].timeoutMs, 25);
    EXPECT_THAT(transport_.readTimeouts, ElementsAre(25));
    EXPECT_EQ(transport_.writes[1].setup, (SetupPacket{0x40, 4, 2, 31, 0, 0, 0, 0}));
    EXPECT_THAT(sleeps_, ElementsAre(50));

    const DeviceIdentity id = session_.identity();
    EXPECT_TRUE(id.attached);
    EXPECT_EQ(id.product, "Harvik");
    EXPECT_EQ(id.serialNumber, 4321u);
    EXPECT_EQ(id.hardwareRevision, 31);
    EXPECT_TRUE(id.obdScanner);
    EXPECT_EQ(id.calibrationDate, "01.02.2012");
    EXPECT_EQ(id.identityKey, "00112233445566778899AABBCCDDEEFF");
}

// Revision 2.0 is below 3.0, so start only reads the block: one write and no pause.
TEST_F(DeviceSessionTest, OlderHardwareGetsNoGeneratorStop) {
    transport_.queueAnswer(calibrationBlock(20));
    (void)session_.start();
    EXPECT_EQ(transport_.writes.size(), 1u);
    EXPECT_TRUE(sleeps_.empty());
}

// The fake's open fails with -4, so nothing is written and the default calibration, revision 20,
// stays. The about fields stay empty rather than showing defaults.
TEST_F(DeviceSessionTest, WithoutADeviceTheDefaultsServe) {
    transport_.deviceAvailable = false;
    const DeviceStartReport report = session_.start();
    ASSERT_FALSE(report.open.ok());
    EXPECT_EQ(report.open.kind(), ErrorKind::Device);
    EXPECT_EQ(report.open.error(), "no device (USB status -4)");
    EXPECT_TRUE(report.calibrationMissing);
    EXPECT_TRUE(transport_.writes.empty());
    EXPECT_EQ(session_.calibration().hardwareRevision, 20);
    EXPECT_FALSE(session_.identity().calibrationDate.has_value());
    EXPECT_EQ(session_.aboutFields().hardwareRevision, "");
    EXPECT_EQ(session_.aboutFields().serialNumber, "");
}

// A full-length block of 0xFF counts as erased, so calibration is missing although the device
// opened.
TEST_F(DeviceSessionTest, ErasedBlockOnAnOpenDeviceGivesTheDefaults) {
    transport_.queueAnswer(Bytes(kCalibrationBlockBytes, 0xFF));
    const DeviceStartReport report = session_.start();
    EXPECT_TRUE(report.open.ok());
    EXPECT_TRUE(report.calibrationMissing);
    EXPECT_EQ(session_.calibration().serialNumber, 0u);
}

TEST_F(DeviceSessionTest, ShortBlockGivesTheDefaults) {
    Bytes block = calibrationBlock(31);
    block.resize(2000);
    transport_.queueAnswer(block);
    EXPECT_TRUE(session_.start().calibrationMissing);
    EXPECT_EQ(transport_.writes.size(), 1u); // revision 2.0: no generator stop
}

// start gets no answer and falls back to defaults. While the calibration is missing, each
// aboutFields call reads the block again; once one succeeds, the session keeps it.
TEST_F(DeviceSessionTest, AboutFieldsReadTheBlockAgainWhileItIsMissing) {
    (void)session_.start(); // no answer: defaults
    transport_.queueAnswer(calibrationBlock(31, false));
    const AboutFields about = session_.aboutFields();
    EXPECT_EQ(about.hardwareRevision, "3.1");
    EXPECT_EQ(about.serialNumber, "4321");
    EXPECT_EQ(about.obdScanner, "нет");
    EXPECT_FALSE(session_.calibrationMissing());
    const std::size_t writes = transport_.writes.size();
    EXPECT_EQ(session_.aboutFields().obdScanner, "нет");
    EXPECT_EQ(transport_.writes.size(), writes); // present now: not read again
}

// With revision 3.0, stop sends the generator stop, then resets with 10 and closes, in that order.
// The log is cleared so only stop's actions are compared.
TEST_F(DeviceSessionTest, StopStopsTheGeneratorThenResetsAndCloses) {
    transport_.queueAnswer(calibrationBlock(30));
    (void)session_.start();
    transport_.log.clear();
    session_.stop();
    EXPECT_THAT(transport_.log, ElementsAre("write", "reset 10", "close"));
    EXPECT_EQ(transport_.writes.back().setup, (SetupPacket{0x40, 4, 2, 31, 0, 0, 0, 0}));
}

TEST_F(DeviceSessionTest, StopOnOlderHardwareOnlyResetsAndCloses) {
    transport_.queueAnswer(calibrationBlock(25));
    (void)session_.start();
    transport_.log.clear();
    session_.stop();
    EXPECT_THAT(transport_.log, ElementsAre("reset 10", "close"));
}

// capabilities() returns the shared entry for the current revision: the default's before any read,
// 31's after a good block, and the default's again after an erased one.
TEST_F(DeviceSessionTest, CapabilitiesFollowTheRevisionOfTheBlockRead) {
    EXPECT_EQ(&session_.capabilities(), &capabilitiesFor(kDefaultHardwareRevision));
    transport_.queueAnswer(calibrationBlock(31));
    (void)session_.start();
    EXPECT_EQ(&session_.capabilities(), &capabilitiesFor(31));
    transport_.queueAnswer(Bytes(kCalibrationBlockBytes, 0xFF)); // erased: back to 2.0
    (void)session_.readCalibration();
    EXPECT_EQ(&session_.capabilities(), &capabilitiesFor(kDefaultHardwareRevision));
}

// The revision is kept in tenths, so 105 splits into 10 and 5.
TEST(HardwareRevisionTest, TenthsAsMajorDotMinor) {
    EXPECT_EQ(formatHardwareRevision(20), "2.0");
    EXPECT_EQ(formatHardwareRevision(31), "3.1");
    EXPECT_EQ(formatHardwareRevision(105), "10.5");
}

} // namespace
} // namespace harvik::device
