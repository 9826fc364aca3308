/*
 * Tests the fixed-size binary records of sensors, probes, categories and options by reading fields
 * back at byte offsets with little-endian helpers. They also check that decoding a shorter span,
 * as older record versions have, zeroes the missing fields, and that bytes past the record are
 * ignored. Picture and list references are always written as zero.
 */
#include "sensors/records.h"

#include "sample_catalogues.h"

#include <gtest/gtest.h>

#include <bit>

namespace harvik::sensors {
namespace {

std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to uint32 before shifting because an int promoted from a byte of
    // 0x80 or more would overflow at 24 bits.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Assembles eight little-endian bytes and reinterprets them as a double with bit_cast.
double f64At(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v |= std::uint64_t{b[at + i]} << (8 * i);
    return std::bit_cast<double>(v);
}

// Reads a count byte at `at` and that many following characters, so a short string holds 0 to 255
// characters.
std::string shortStringAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                       b.begin() + static_cast<std::ptrdiff_t>(at) + 1 + b[at]);
}

template <class T>
std::vector<std::uint8_t> encoded(const T& entry, void (*encode)(ByteWriter&, const T&)) {
    ByteWriter out;
    encode(out, entry);
    return std::move(out).take();
}

// With n = 3, shown is false so byte 394 is 0, and the exponent 3 × 0 − 3 = −3 survives the int32
// cast. Linear is written as 1 at byte 396.
TEST(SensorRecord, FieldsSitAtTheirOffsets) {
    Sensor s = test::sampleSensor(7, 3);
    s.name = "Name";
    s.unit = "kPa";
    const auto b = encoded(s, encodeSensor);
    ASSERT_EQ(b.size(), kSensorRecordSize);
    EXPECT_EQ(shortStringAt(b, 0), "Name");
    EXPECT_EQ(u32At(b, 357), 0u) << "picture reference";
    EXPECT_EQ(shortStringAt(b, 361), s.id);
    EXPECT_EQ(b[394], 0) << "not shown";
    EXPECT_EQ(b[395], 7);
    EXPECT_EQ(b[396], 1);
    EXPECT_EQ(f64At(b, 397), s.y1);
    EXPECT_EQ(f64At(b, 405), s.y2);
    EXPECT_EQ(f64At(b, 413), s.x1);
    EXPECT_EQ(f64At(b, 421), s.x2);
    EXPECT_EQ(static_cast<std::int32_t>(u32At(b, 429)), s.exponent);
    EXPECT_EQ(shortStringAt(b, 433), "kPa");
    EXPECT_EQ(b[444], 0);
    EXPECT_EQ(f64At(b, 445), s.timeShiftMs);
}

// Re-encoding the decoded sensor gives the original bytes, so the 0xAB reference is neither kept
// nor written back.
TEST(SensorRecord, PictureReferenceInTheBytesIsIgnored) {
    auto b = encoded(test::sampleSensor(1, 1), encodeSensor);
    for (std::size_t i = 357; i < 361; ++i)
        b[i] = 0xAB;
    Sensor decoded;
    decodeSensor(b, decoded);
    EXPECT_EQ(encoded(decoded, encodeSensor), encoded(test::sampleSensor(1, 1), encodeSensor));
}

TEST(SensorRecord, ShortBlockLeavesTheTailZeroAndLongBlockIsCut) {
    const Sensor original = test::sampleSensor(1, 5);
    auto b = encoded(original, encodeSensor);

    Sensor older;
    older.timeShiftMs = 99;
    // The 445-byte prefix stops just before the time-shift double, and decoding resets the preset
    // 99 to 0 rather than keeping it.
    decodeSensor(std::span(b).first(445), older); // version 1: no time shift
    EXPECT_EQ(older.timeShiftMs, 0);
    EXPECT_EQ(older.unit, original.unit);

    b.insert(b.end(), 20, 0xEE);
    Sensor longer;
    decodeSensor(b, longer);
    // Picture bytes are not in the record, so the picture is copied before the comparison.
    longer.picture = original.picture;
    EXPECT_EQ(longer, original);
}

// With n = 1 the probe is shown, so byte 394 is 1. The 411-byte prefix drops the pulse-detector
// byte, which overwrites the preset true with false.
TEST(ProbeRecord, FieldsSitAtTheirOffsets) {
    const Probe p = test::sampleProbe(1);
    const auto b = encoded(p, encodeProbe);
    ASSERT_EQ(b.size(), kProbeRecordSize);
    EXPECT_EQ(u32At(b, 357), 0u);
    EXPECT_EQ(shortStringAt(b, 361), p.id);
    EXPECT_EQ(b[394], 1);
    EXPECT_EQ(f64At(b, 395), p.rangeVolts);
    EXPECT_EQ(f64At(b, 403), p.thresholdVolts);
    EXPECT_EQ(b[411], 1);

    Probe older;
    older.pulseDetector = true;
    decodeProbe(std::span(b).first(411), older);
    EXPECT_FALSE(older.pulseDetector);
    EXPECT_EQ(older.thresholdVolts, p.thresholdVolts);
}

TEST(CategoryRecords, FieldsSitAtTheirOffsets) {
    SensorCategory sc;
    sc.name = "Ток";
    sc.number = 42;
    sc.shown = false;
    sc.sensors.push_back(Sensor{});
    const auto b = encoded(sc, encodeSensorCategory);
    ASSERT_EQ(b.size(), kSensorCategoryRecordSize);
    EXPECT_EQ(b[361], 42);
    EXPECT_EQ(b[362], 0);
    // The reference is zero even though the category holds a sensor.
    EXPECT_EQ(u32At(b, 363), 0u) << "list reference";

    OptionCategory oc;
    oc.shown = true;
    const auto o = encoded(oc, encodeOptionCategory);
    ASSERT_EQ(o.size(), kOptionCategoryRecordSize);
    EXPECT_EQ(o[361], 1);
    EXPECT_EQ(u32At(o, 362), 0u);
}

// Bit n goes to byte 367 + n / 8 at bit n % 8. Bits 0 and 4 give 0x11 at 367, bit 9 gives 0x02 at
// 368, and bit 255 gives 0x80 at 367 + 31 = 398.
TEST(OptionRecord, WindowSetIsOneBitPerWindowNumber) {
    Option option;
    option.settingsFile = "x.ini";
    option.activeWindow = 3;
    option.windows.set(0);
    option.windows.set(4);
    option.windows.set(9);
    option.windows.set(255);
    const auto b = encoded(option, encodeOption);
    ASSERT_EQ(b.size(), kOptionRecordSize);
    EXPECT_EQ(u32At(b, 362), 0u) << "the file name travels after the record";
    EXPECT_EQ(b[366], 3);
    EXPECT_EQ(b[367], 0x11);
    EXPECT_EQ(b[368], 0x02);
    EXPECT_EQ(b[398], 0x80);

    Option decoded;
    decodeOption(b, decoded);
    EXPECT_EQ(decoded.windows, option.windows);
    EXPECT_EQ(decoded.activeWindow, 3);

    Option older;
    older.activeWindow = 7;
    decodeOption(std::span(b).first(366), older); // version 1 ends before the window fields
    EXPECT_EQ(older.activeWindow, 0);
    EXPECT_TRUE(older.windows.none());
}

} // namespace
} // namespace harvik::sensors
