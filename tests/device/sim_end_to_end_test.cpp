// The driver and the start commands against the simulated device: device start, calibration
// variants, and captures whose trigger lands where the start command says it will.
#include "device/device_session.h"
#include "device/start_commands.h"
#include "sim/make_simulated_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace harvik::device {
namespace {

// Runs the device session and the start-command builders end to end against a simulated device.
// makeSim builds a fast-timing simulator with a fixed serial number, a given hardware revision and
// a given calibration variant. generatorStopSent scans that simulator's command log afterwards.
// Every test calls session.start() before touching the link; the capture tests then send a built
// start command through the link, read the device's answer and read sample memory. The capture and
// stream tests end with a link reset.
std::unique_ptr<sim::SimulatedDevice> makeSim(std::uint8_t revision,
                                              sim::CalibrationVariant variant) {
    sim::SimOptions options;
    options.timing = sim::Timing::Fast;
    options.hardwareRevision = revision;
    options.serialNumber = 4242;
    options.obdScanner = true;
    options.calibration = variant;
    auto made = sim::makeSimulatedDevice(options);
    // A failed build is only a non-fatal failure here; the caller's ASSERT_TRUE on the null
    // pointer is what stops the test.
    if (!made)
        ADD_FAILURE() << made.error();
    return made ? std::move(*made) : nullptr;
}

bool generatorStopSent(const sim::SimulatedDevice& dev) {
    const auto log = dev.commandLog();
    // Only accepted commands count, so a logged but rejected command with this class and code
    // leaves the result false.
    return std::any_of(log.begin(), log.end(), [](const sim::LoggedCommand& c) {
        return c.frameClass == 4 && c.code == 31 && c.accepted;
    });
}

TEST(SimEndToEndTest, StartReadsTheIdentityAndStopsTheGeneratorOnNewerHardware) {
    // Revision 20 lies below the threshold of 30 that the last checks expect, and 31 lies above
    // it, so both sides of the generator-stop rule run.
    for (std::uint8_t revision : {std::uint8_t{20}, std::uint8_t{31}}) {
        SCOPED_TRACE(int{revision});
        auto dev = makeSim(revision, sim::CalibrationVariant::Valid);
        ASSERT_TRUE(dev);
        DeviceSession session(*dev, [](int) {});
        const DeviceStartReport report = session.start();
        ASSERT_TRUE(report.open.ok()) << report.open.error();
        EXPECT_FALSE(report.calibrationMissing);
        const DeviceIdentity id = session.identity();
        EXPECT_EQ(id.product, "Harvik");
        EXPECT_EQ(id.serialNumber, 4242u);
        EXPECT_EQ(id.hardwareRevision, revision);
        EXPECT_TRUE(id.obdScanner);
        EXPECT_TRUE(id.calibrationDate.has_value());
        // The stop command is expected exactly when the revision is 30 or more.
        EXPECT_EQ(generatorStopSent(*dev), revision >= 30);
        // The about fields carry the serial number as decimal text, so 4242 becomes "4242".
        EXPECT_EQ(session.aboutFields().serialNumber, "4242");
        session.stop();
        // Stopping the session is expected to detach the simulated device.
        EXPECT_FALSE(dev->attached());
    }
}

TEST(SimEndToEndTest, ErasedOrUnreadableBlockGivesTheDefaults) {
    for (auto variant : {sim::CalibrationVariant::Erased, sim::CalibrationVariant::Unreadable}) {
        auto dev = makeSim(31, variant);
        ASSERT_TRUE(dev);
        DeviceSession session(*dev, [](int) {});
        const DeviceStartReport report = session.start();
        EXPECT_TRUE(report.open.ok());
        EXPECT_TRUE(report.calibrationMissing);
        // Without a readable block the defaults report revision 20 even though the simulator is
        // built as 31, which matches no generator stop being sent.
        EXPECT_EQ(session.calibration().hardwareRevision, 20);
        EXPECT_FALSE(generatorStopSent(*dev));
    }
}

// Where the record starts in sample memory, from the trigger address the device answers.
std::uint32_t recordStart(const std::array<std::uint8_t, 3>& answer, const OscAcqSettings& s) {
    // The first answer byte is the low byte of w and the second is its high byte.
    std::uint16_t w = static_cast<std::uint16_t>(answer[0] | answer[1] << 8);
    // The third byte replaces the high byte only when the two disagree and the low byte is below
    // 252; from 252 up, the high byte from the first two bytes is kept.
    if ((w >> 8) != answer[2] && (w & 0xFF) < 252)
        w = static_cast<std::uint16_t>((w & 0xFF) | answer[2] << 8);
    // A negative difference wraps into the 64 KiB space. For example, w = 100 with StartOffset 202
    // gives 65434, and the mask 0xFFFE leaves it at 65434.
    return ((w - s.StartOffset) % 65536) & s.AddressMask;
}

// One capture scenario: the channels to enable, the requested rate and the record length; name
// labels the case.
struct CaptureCase {
    const char* name;
    std::vector<int> channels;
    double rate;
    std::uint32_t length;

    // Printing only the name keeps gtest's parameter output to the case label.
    friend void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }
};

class SimCaptureTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(SimCaptureTest, TriggerCrossingLandsAtThePreTriggerSample) {
    const CaptureCase& c = GetParam();
    auto dev = makeSim(30, sim::CalibrationVariant::Valid);
    ASSERT_TRUE(dev);
    DeviceSession session(*dev, [](int) {});
    ASSERT_TRUE(session.start().open.ok());
    DeviceLink& link = session.link();

    OscAcqSettings s;
    for (int ch : c.channels) {
        s.Enabled[ch] = 1;
        // Every enabled channel uses range 4, the range at which the trigger level below is
        // converted.
        s.Range[ch] = 4;
    }
    s.Rate = c.rate;
    s.Length = c.length;
    // A rising level trigger with 1000 pre-trigger samples on the first listed channel; the checks
    // at the end look for the crossing exactly at that sample.
    s.PreTrigger = 1000;
    s.TriggerKind = 1;
    s.Edge = 1;
    s.TriggerChannel = static_cast<std::int8_t>(c.channels.front());
    s.TriggerLevel =
        VoltsToCode(session.calibration(), 4, c.channels.front(), 0.5, ConverterPath::First, true);
    const auto command =
        buildOscStartCommand(s, session.calibration(), link.stateCache().logicWord(), false);
    // Only command[3] + 3 bytes of the built array are sent, so the oscilloscope and probe
    // commands keep their length in byte 3; the stream test uses byte 1 + 1 instead.
    ASSERT_TRUE(link.command(std::span(command).first(command[3] + 3u)).ok());
    std::array<std::uint8_t, 3> answer{};
    const auto answered = link.readAnswer(answer, 5000);
    ASSERT_TRUE(answered.ok()) << answered.error();
    // The answer must be exactly three bytes; recordStart turns them into the record's first
    // address.
    ASSERT_EQ(*answered, 3u);

    std::vector<std::uint8_t> record(s.TotalBytes);
    // TotalBytes are read from the trigger-derived start in ring mode, unlike the probe's bounded
    // read from address 0.
    const Status read = link.readMemory(record, recordStart(answer, s), MemoryReadMode::Ring);
    ASSERT_TRUE(read.ok()) << read.error();
    // Path-1 codes of the trigger channel (position 0; every other word with double rate).
    const std::size_t stride = s.DoubleRate ? 2 : s.GroupSize;
    // Each word is two bytes, high byte first, so sample k's code sits at bytes 2 * stride * k and
    // the byte after it.
    const auto code = [&](std::int64_t sample) {
        const std::size_t word = stride * static_cast<std::size_t>(sample);
        return record[2 * word] << 8 | record[2 * word + 1];
    };
    // With double rate, path-1 samples come every other word, so the trigger index halves: 1000
    // becomes 500.
    const std::int64_t trigger = s.DoubleRate ? s.PreTrigger / 2 : s.PreTrigger;
    EXPECT_LE(code(trigger - 1), s.TriggerLevel);
    // The sample before the trigger is at or below the level and the trigger sample is above it,
    // which is what a rising crossing requires.
    EXPECT_GT(code(trigger), s.TriggerLevel);
    link.reset(10);
}

// Channel counts 1, 2, 3, 5 and 8, plus one channel at 2000000, which lies above the double-rate
// threshold the start-command tests use.
INSTANTIATE_TEST_SUITE_P(Channels, SimCaptureTest,
                         ::testing::Values(CaptureCase{"one", {0}, 100000, 50000},
                                           CaptureCase{"two", {0, 3}, 100000, 50000},
                                           CaptureCase{"three", {0, 1, 2}, 50000, 20000},
                                           CaptureCase{"five", {0, 1, 2, 3, 4}, 50000, 10000},
                                           CaptureCase{
                                               "eight", {0, 1, 2, 3, 4, 5, 6, 7}, 50000, 8000},
                                           CaptureCase{"double rate", {0}, 2000000, 100000}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // gtest parameter names allow only letters, digits and underscores,
                             // so "double rate" becomes double_rate.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(SimEndToEndTest, StreamDeliversWholeBlocksUntilReset) {
    auto dev = makeSim(30, sim::CalibrationVariant::Valid);
    ASSERT_TRUE(dev);
    DeviceSession session(*dev, [](int) {});
    ASSERT_TRUE(session.start().open.ok());
    DeviceLink& link = session.link();
    StreamAcqSettings s;
    s.Enabled = {1, 0, 1, 0, 0, 0, 0, 0};
    s.Rate = 50000;
    s.Interval = 1000;
    s.LogicWord = 0x0002;
    const auto command = buildStreamStartCommand(s, session.calibration(), false);
    // The stream command keeps its length in byte 1, and command[1] + 1 bytes are sent.
    ASSERT_TRUE(link.command(std::span(command).first(command[1] + 1u)).ok());
    std::vector<std::uint8_t> block(s.BlockBytes);
    // Each of three reads must return a full BlockBytes block, not a partial one.
    for (int i = 0; i < 3; ++i) {
        const auto received = link.readAnswer(block, 2000);
        ASSERT_TRUE(received.ok()) << received.error();
        EXPECT_EQ(*received, block.size());
    }
    link.reset(10);
    // The reset is expected to end streaming on the simulator.
    EXPECT_FALSE(dev->streaming());
}

TEST(SimEndToEndTest, ProbeCaptureReadsBack) {
    auto dev = makeSim(30, sim::CalibrationVariant::Valid);
    ASSERT_TRUE(dev);
    DeviceSession session(*dev, [](int) {});
    ASSERT_TRUE(session.start().open.ok());
    DeviceLink& link = session.link();
    ProbeAcqSettings s;
    s.Range = 3;
    s.Rate = 20000;
    s.Count = 4000;
    const auto command = buildProbeStartCommand(s, session.calibration(), 0);
    ASSERT_TRUE(link.command(std::span(command).first(command[3] + 3u)).ok());
    std::array<std::uint8_t, 2> answer{};
    // The probe's answer is two bytes, and only the read's success is checked.
    ASSERT_TRUE(link.readAnswer(answer, 5000).ok());
    std::vector<std::uint8_t> samples(s.TotalBytes);
    EXPECT_TRUE(link.readMemory(samples, 0, MemoryReadMode::Bounded).ok());
}

} // namespace
} // namespace harvik::device
