// The calibration and identity block: reading, fallbacks, range choice and code conversion.
#include "device/calibration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <regex>

namespace harvik::device {
namespace {

// NaN and infinities written into the block to make entries unusable.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Offsets of the fields inside the block.
constexpr std::size_t kIdentityKeyAt = 256;
constexpr std::size_t kDateAt = 289;
constexpr std::size_t kSerialAt = 300;
// Table entries are 8-byte doubles indexed row × 8 + channel, so D[2][1] is entry 17 and C[7][7]
// is entry 63. The tests map A to offset1, C to gain1, D to gain2 and E to probeOffset.
constexpr std::size_t kTableAAt = 304;
constexpr std::size_t kTableCAt = 1328;
constexpr std::size_t kTableDAt = 1840;
constexpr std::size_t kTableEAt = 2352;
constexpr std::size_t kObdAt = 2480;
constexpr std::size_t kRevisionAt = 2481;

// Stores the double's IEEE bits low byte first.
void putDouble(std::vector<std::uint8_t>& block, std::size_t at, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        block[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// A device's own block: distinct values so that a fallback to the defaults shows.
Calibration deviceCalibration() {
    // Every field differs from the defaults, so any field that falls back to the defaults shows in
    // the comparisons. offset1[i] is −100 − i, so offset1[4] is −104.
    Calibration c = defaultCalibration();
    c.productName = "Harvik";
    c.identityKey = "0123456789ABCDEF0123456789ABCDEF";
    c.calibrationDate = "14.03.2011";
    c.serialNumber = 120345;
    for (std::size_t i = 0; i < c.offset1.size(); ++i) {
        c.offset1[i] = -100.0 - static_cast<double>(i);
        c.offset2[i] = -200.0 - static_cast<double>(i);
        c.gain1[i] = 0.001 * static_cast<double>(i + 1);
        c.gain2[i] = 0.002 * static_cast<double>(i + 1);
    }
    c.obdScanner = true;
    c.hardwareRevision = 31;
    return c;
}

TEST(DefaultCalibrationTest, HoldsTheBuiltInTablesAndIdentity) {
    const Calibration c = defaultCalibration();
    EXPECT_EQ(c.productName, "Harvik");
    EXPECT_EQ(c.serialNumber, 0u);
    EXPECT_EQ(c.hardwareRevision, 20);
    EXPECT_FALSE(c.obdScanner);
    EXPECT_TRUE(std::regex_match(c.identityKey, std::regex("[0-9A-F]{32}")));
    EXPECT_TRUE(std::regex_match(c.calibrationDate, std::regex(R"(\d\d\.\d\d\.\d{4})")));
    // Two calls to defaultCalibration give different identity keys.
    EXPECT_NE(defaultCalibration().identityKey, c.identityKey);

    EXPECT_DOUBLE_EQ(c.offset(ConverterPath::First, 0, 0), -526.347371611983);
    EXPECT_DOUBLE_EQ(c.offset(ConverterPath::First, 7, 4), -0.237412690567156);
    EXPECT_DOUBLE_EQ(c.gain(ConverterPath::First, 0, 7), 0.0161489587010237);
    EXPECT_DOUBLE_EQ(c.gain(ConverterPath::First, 7, 0), 1.7033495325473e-05);
    EXPECT_DOUBLE_EQ(c.probeOffset[3], -18.9680893211496);
    EXPECT_DOUBLE_EQ(c.probeGain[7], 1.69984906031676e-05);
    EXPECT_DOUBLE_EQ(c.generator[3], 6721.57709422018);
}

// Rows 1 to 6 of path 1 must lie within 3% of the typical values. Every row of path 2 must lie
// within 0.3% of path 1, and every gain must be positive.
TEST(DefaultCalibrationTest, RowsAndPathsStayNearTheTypicalValues) {
    const Calibration c = defaultCalibration();
    const double typicalOffset[] = {-208.0, -59.3, -19.6, -6.68, -2.39, -1.11};
    const double typicalGain[] = {6.46e-03, 1.84e-03, 6.09e-04, 2.07e-04, 7.4e-05, 3.44e-05};
    for (int ch = 0; ch < 8; ++ch) {
        for (int r = 1; r <= 6; ++r) {
            EXPECT_NEAR(c.offset(ConverterPath::First, r, ch), typicalOffset[r - 1],
                        std::abs(typicalOffset[r - 1]) * 0.03);
            EXPECT_NEAR(c.gain(ConverterPath::First, r, ch), typicalGain[r - 1],
                        typicalGain[r - 1] * 0.03);
        }
        for (int r = 0; r < 8; ++r) {
            const double a = c.offset(ConverterPath::First, r, ch);
            const double g = c.gain(ConverterPath::First, r, ch);
            EXPECT_NEAR(c.offset(ConverterPath::Second, r, ch), a, std::abs(a) * 0.003);
            EXPECT_NEAR(c.gain(ConverterPath::Second, r, ch), g, g * 0.003);
            EXPECT_GT(g, 0.0);
        }
    }
}

TEST(CalibrationBlockTest, DeviceBlockIsReadAsStored) {
    const Calibration stored = deviceCalibration();
    const auto block = encodeCalibrationBlock(stored);
    ASSERT_EQ(block.size(), kCalibrationBlockBytes);
    EXPECT_EQ(block[kRevisionAt], 31);
    EXPECT_EQ(block[kObdAt], 1);
    // The serial is stored low byte first, so its first byte is 120345 & 0xFF.
    EXPECT_EQ(block[kSerialAt], 120345 & 0xFF);

    const CalibrationRead read = parseCalibrationBlock(block);
    EXPECT_FALSE(read.defaultsUsed);
    EXPECT_EQ(read.repairedEntries, 0);
    const Calibration& c = read.calibration;
    EXPECT_EQ(c.productName, stored.productName);
    EXPECT_EQ(c.identityKey, stored.identityKey);
    EXPECT_EQ(c.calibrationDate, stored.calibrationDate);
    EXPECT_EQ(c.serialNumber, stored.serialNumber);
    EXPECT_EQ(c.offset1, stored.offset1);
    EXPECT_EQ(c.offset2, stored.offset2);
    EXPECT_EQ(c.gain1, stored.gain1);
    EXPECT_EQ(c.gain2, stored.gain2);
    EXPECT_EQ(c.probeOffset, stored.probeOffset);
    EXPECT_EQ(c.probeGain, stored.probeGain);
    EXPECT_EQ(c.generator, stored.generator);
    EXPECT_TRUE(c.obdScanner);
    EXPECT_EQ(c.hardwareRevision, 31);
}

TEST(CalibrationBlockTest, AnythingButTheExactSizeGivesTheDefaults) {
    auto block = encodeCalibrationBlock(deviceCalibration());
    for (std::size_t size :
         {std::size_t{0}, std::size_t{2577}, std::size_t{2579}, std::size_t{4096}}) {
        SCOPED_TRACE(size);
        // The same block is resized on each pass, so after size 0 the larger sizes hold only zero
        // bytes. Each size is still wrong, and each gives the defaults.
        block.resize(size, 0);
        const CalibrationRead read = parseCalibrationBlock(block);
        EXPECT_TRUE(read.defaultsUsed);
        EXPECT_EQ(read.calibration.serialNumber, 0u);
        EXPECT_EQ(read.calibration.hardwareRevision, 20);
        EXPECT_DOUBLE_EQ(read.calibration.gain1[0], 0.0163159771754636);
    }
}

// The whole block falls back in two cases: all bytes 0xFF, and a NaN as the first gain1 entry
// (table C, entry 0).
TEST(CalibrationBlockTest, ErasedBlockOrNaNFirstGainGivesTheDefaults) {
    const std::vector<std::uint8_t> erased(kCalibrationBlockBytes, 0xFF);
    EXPECT_TRUE(parseCalibrationBlock(erased).defaultsUsed);

    auto block = encodeCalibrationBlock(deviceCalibration());
    // Only entry 0 of table C is spoiled; a NaN at C[7][7] below repairs just that entry.
    putDouble(block, kTableCAt, kNaN);
    const CalibrationRead read = parseCalibrationBlock(block);
    EXPECT_TRUE(read.defaultsUsed);
    EXPECT_EQ(read.calibration.serialNumber, 0u);
    EXPECT_FALSE(read.calibration.obdScanner);
}

TEST(CalibrationBlockTest, UnusableEntriesTakeTheirDefaultsAndTheRestIsKept) {
    auto block = encodeCalibrationBlock(deviceCalibration());
    // NaN, a zero gain, −inf and +inf each count as unusable. Each such entry takes its default
    // and adds one to repairedEntries.
    putDouble(block, kTableAAt + 5 * 8, kNaN);  // A[0][5]
    putDouble(block, kTableDAt + 17 * 8, 0.0);  // D[2][1]: a zero gain
    putDouble(block, kTableEAt + 2 * 8, -kInf); // E[2]
    putDouble(block, kTableCAt + 63 * 8, kInf); // C[7][7]
    const CalibrationRead read = parseCalibrationBlock(block);
    const Calibration defaults = defaultCalibration();
    EXPECT_FALSE(read.defaultsUsed);
    EXPECT_EQ(read.repairedEntries, 4);
    const Calibration& c = read.calibration;
    EXPECT_DOUBLE_EQ(c.offset1[5], defaults.offset1[5]);
    EXPECT_DOUBLE_EQ(c.gain2[17], defaults.gain2[17]);
    EXPECT_DOUBLE_EQ(c.probeOffset[2], defaults.probeOffset[2]);
    EXPECT_DOUBLE_EQ(c.gain1[63], defaults.gain1[63]);
    // The untouched neighbour keeps the device value −100 − 4.
    EXPECT_DOUBLE_EQ(c.offset1[4], -104.0);
    EXPECT_EQ(c.serialNumber, 120345u);
    EXPECT_EQ(c.hardwareRevision, 31);
}

// Only the revision is replaced; the serial shows the rest of the block is kept.
TEST(CalibrationBlockTest, RevisionZeroOr255MeansTwoPointZero) {
    auto block = encodeCalibrationBlock(deviceCalibration());
    for (std::uint8_t stored : {std::uint8_t{0}, std::uint8_t{255}}) {
        block[kRevisionAt] = stored;
        const CalibrationRead read = parseCalibrationBlock(block);
        EXPECT_FALSE(read.defaultsUsed);
        EXPECT_EQ(read.calibration.hardwareRevision, 20);
        EXPECT_EQ(read.calibration.serialNumber, 120345u);
    }
}

// Each string field starts with a length byte. The key field spans 289 − 256 = 33 bytes (1 + 32)
// and the date field spans 300 − 289 = 11 bytes (1 + 10), so the lengths are clamped to 32 and 10.
TEST(CalibrationBlockTest, OverlongStringLengthsAreClampedToTheirFields) {
    auto block = encodeCalibrationBlock(deviceCalibration());
    block[kIdentityKeyAt] = 200;
    block[kDateAt] = 255;
    const CalibrationRead read = parseCalibrationBlock(block);
    EXPECT_EQ(read.calibration.identityKey, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(read.calibration.calibrationDate.size(), 10u);
    EXPECT_EQ(read.calibration.calibrationDate, "14.03.2011");
}

// revision picks the hardware, volts is the level to hold, and range is the expected row. Row 0 is
// the widest full scale and 7 the narrowest, as the 1000 V and 0 V cases show.
struct RangeCase {
    std::uint8_t revision;
    int channel;
    double volts;
    int range;
};

TEST(ChooseRangeTest, SmallestFullScaleThatHoldsTheLevel) {
    // The revision 20 and 30 rows differ on the same channel and level (2.0 V gives 7 on revision
    // 20, while 0.51 V already gives 6 on revision 30). A NaN level falls to range 0.
    const std::vector<RangeCase> cases = {
        {20, 0, 0.0, 7},  {20, 0, -3.0, 7},   {20, 0, 2.0, 7},    {20, 0, 2.01, 6},
        {20, 5, 79.0, 3}, {20, 0, 1000.0, 0}, {20, 0, 1500.0, 0}, {20, 8, 16.0, 5},
        {30, 0, 0.5, 7},  {30, 0, 0.51, 6},   {30, 4, 0.2, 7},    {30, 4, 0.3, 6},
        {30, 7, 0.21, 6}, {30, 8, 0.4, 7},    {30, 3, 50.0, 2},   {30, 0, 600.0, 0},
        {31, 0, kNaN, 0},
    };
    // One calibration is reused, and only hardwareRevision changes between cases.
    Calibration c = defaultCalibration();
    for (const RangeCase& rc : cases) {
        SCOPED_TRACE(::testing::Message() << "rev " << int{rc.revision} << " ch " << rc.channel
                                          << " " << rc.volts << " V");
        c.hardwareRevision = rc.revision;
        EXPECT_EQ(ChooseRange(c, rc.channel, rc.volts), rc.range);
    }
}

class CodeConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        c_ = defaultCalibration();
        // Entry 3 × 8 + 2 = 26 gets round numbers, so the expected codes can be worked by hand.
        const int at = 3 * 8 + 2; // range 3, channel 2
        c_.offset1[at] = -10.0;
        c_.gain1[at] = 0.001;
        c_.offset2[at] = -20.0;
        c_.gain2[at] = 0.002;
        c_.probeOffset[4] = -1.0;
        c_.probeGain[4] = 0.5;
    }
    Calibration c_;
};

// The absolute code is (volts − offset) / gain and the difference code is volts / gain. Path 1
// gives (5 + 10) / 0.001 = 15000 and 5 / 0.001 = 5000; path 2 gives (5 + 20) / 0.002 = 12500 and 5
// / 0.002 = 2500.
TEST_F(CodeConversionTest, AbsoluteAndDifferenceOnBothPaths) {
    EXPECT_EQ(VoltsToCode(c_, 3, 2, 5.0, ConverterPath::First, true), 15000);
    EXPECT_EQ(VoltsToCode(c_, 3, 2, 5.0, ConverterPath::First, false), 5000);
    EXPECT_EQ(VoltsToCode(c_, 3, 2, 5.0, ConverterPath::Second, true), 12500);
    EXPECT_EQ(VoltsToCode(c_, 3, 2, 5.0, ConverterPath::Second, false), 2500);
}

// The probe code is (volts + 1) / 0.5, so 0.25, 0.75 and 0.5 give 2.5, 3.5 and 3.
TEST_F(CodeConversionTest, RoundsHalfToEven) {
    EXPECT_EQ(VoltsToProbeCode(c_, 4, 0.25), 2); // 2.5
    EXPECT_EQ(VoltsToProbeCode(c_, 4, 0.75), 4); // 3.5
    EXPECT_EQ(VoltsToProbeCode(c_, 4, 0.5), 3);
}

// (56 + 10) / 0.001 = 66000 is held at 65535, and (55.535 + 10) / 0.001 = 65535 lands on it
// exactly.
TEST_F(CodeConversionTest, ClampsAtBothEndsInsteadOfWrapping) {
    EXPECT_EQ(VoltsToCode(c_, 3, 2, 56.0, ConverterPath::First, true), 65535); // 66000
    EXPECT_EQ(VoltsToCode(c_, 3, 2, 55.535, ConverterPath::First, true), 65535);
    // (−10.4 + 10) / 0.001 = −400 and the difference −0.1 / 0.001 = −100 are both held at 0. A NaN
    // level gives 0 as well.
    EXPECT_EQ(VoltsToCode(c_, 3, 2, -10.4, ConverterPath::First, true), 0);
    EXPECT_EQ(VoltsToCode(c_, 3, 2, -1000.0, ConverterPath::First, true), 0);
    EXPECT_EQ(VoltsToCode(c_, 3, 2, -0.1, ConverterPath::First, false), 0);
    EXPECT_EQ(VoltsToCode(c_, 3, 2, kNaN, ConverterPath::First, true), 0);
    EXPECT_EQ(VoltsToProbeCode(c_, 4, 1e9), 65535);
    EXPECT_EQ(VoltsToProbeCode(c_, 4, -2.0), 0);
}

// Zero volts through the default tables lands near the middle of the 16-bit scale, within 100
// codes.
TEST_F(CodeConversionTest, DefaultTablesPutZeroVoltsMidScale) {
    const Calibration defaults = defaultCalibration();
    const std::uint16_t code = VoltsToCode(defaults, 0, 0, 0.0, ConverterPath::First, true);
    EXPECT_NEAR(code, 32260, 100);
    EXPECT_NEAR(VoltsToProbeCode(defaults, 0, 0.0), 31300, 100);
}

} // namespace
} // namespace harvik::device
