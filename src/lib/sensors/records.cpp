/*
 * Encodes and decodes the fixed-size binary records of sensor categories, sensors, probes, option
 * categories and options. Every record starts with the same header (name, hint, and four zero
 * bytes for a picture reference), followed by its own fields in a fixed order. The static_asserts
 * check that the bytes written add up to the declared record size. Each decoder first copies its
 * block into a zeroed record of that size and then reads the fields in writing order, so a short
 * block reads its missing fields as zero and a long one has its extra bytes ignored.
 */
#include "sensors/records.h"

#include "sensors/identifier.h"
#include "util/cp1251.h"

#include <algorithm>
#include <array>

namespace harvik::sensors {
namespace {

// Reference fields are written as zeros and skipped on reading, because an in-memory reference
// carries nothing into a file.
constexpr std::size_t kPictureReferenceSize = 4; // in-memory reference, zero in files
constexpr std::size_t kListReferenceSize = 4;    // in-memory reference, zero in files
constexpr std::size_t kWindowSetSize = 32;

// Copies a block into a zeroed record of size S: the missing tail stays zero, excess is ignored.
template <std::size_t S>
std::array<std::uint8_t, S> recordFromBlock(std::span<const std::uint8_t> block) {
    // For example, a 300-byte block for the 367-byte sensor category record leaves the last 67
    // bytes zero.
    std::array<std::uint8_t, S> record{};
    std::copy_n(block.begin(), std::min(block.size(), S), record.begin());
    return record;
}

void encodeHeader(ByteWriter& out, const std::string& name, const std::string& hint) {
    writeShortString(out, name, kNameCapacity);
    writeShortString(out, hint, kHintCapacity);
    // According to the static_asserts, the header takes 101 + 256 + 4 = 361 bytes.
    out.zeros(kPictureReferenceSize);
}

void decodeHeader(ByteReader& in, std::string& name, std::string& hint) {
    name = readShortString(in, kNameCapacity);
    hint = readShortString(in, kHintCapacity);
    in.skip(kPictureReferenceSize);
}

} // namespace

void encodeSensorCategory(ByteWriter& out, const SensorCategory& category) {
    encodeHeader(out, category.name, category.hint);
    out.u8(category.number);
    out.boolean(category.shown);
    // This trailing reference is not read back, since decodeSensorCategory stops after shown.
    out.zeros(kListReferenceSize);
    static_assert(101 + 256 + 4 + 1 + 1 + 4 == kSensorCategoryRecordSize);
}

void decodeSensorCategory(std::span<const std::uint8_t> block, SensorCategory& category) {
    const auto record = recordFromBlock<kSensorCategoryRecordSize>(block);
    ByteReader in(record);
    decodeHeader(in, category.name, category.hint);
    category.number = in.u8();
    category.shown = in.boolean();
}

void encodeSensor(ByteWriter& out, const Sensor& sensor) {
    encodeHeader(out, sensor.name, sensor.hint);
    // According to the assert below, the 32-character identifier field takes 33 bytes of the
    // record.
    writeShortString(out, sensor.id, kIdentifierLength);
    out.boolean(sensor.shown);
    out.u8(sensor.category);
    // The kind is stored as its underlying value in a single byte.
    out.u8(static_cast<std::uint8_t>(sensor.kind));
    // Both y values come before both x values in the record, unlike the x1, y1, x2, y2 order of
    // the calibration points.
    out.f64le(sensor.y1);
    out.f64le(sensor.y2);
    out.f64le(sensor.x1);
    out.f64le(sensor.x2);
    out.i32le(sensor.exponent);
    writeShortString(out, sensor.unit, kUnitCapacity);
    out.boolean(sensor.needsPower);
    out.f64le(sensor.timeShiftMs);
    static_assert(361 + 33 + 1 + 1 + 1 + 4 * 8 + 4 + 11 + 1 + 8 == kSensorRecordSize);
}

void decodeSensor(std::span<const std::uint8_t> block, Sensor& sensor) {
    const auto record = recordFromBlock<kSensorRecordSize>(block);
    ByteReader in(record);
    decodeHeader(in, sensor.name, sensor.hint);
    sensor.id = readShortString(in, kIdentifierLength);
    sensor.shown = in.boolean();
    sensor.category = in.u8();
    sensor.kind = static_cast<ConversionKind>(in.u8());
    sensor.y1 = in.f64le();
    sensor.y2 = in.f64le();
    sensor.x1 = in.f64le();
    sensor.x2 = in.f64le();
    sensor.exponent = in.i32le();
    sensor.unit = readShortString(in, kUnitCapacity);
    sensor.needsPower = in.boolean();
    sensor.timeShiftMs = in.f64le();
}

void encodeProbe(ByteWriter& out, const Probe& probe) {
    encodeHeader(out, probe.name, probe.hint);
    writeShortString(out, probe.id, kIdentifierLength);
    out.boolean(probe.shown);
    out.f64le(probe.rangeVolts);
    out.f64le(probe.thresholdVolts);
    out.boolean(probe.pulseDetector);
    static_assert(361 + 33 + 1 + 8 + 8 + 1 == kProbeRecordSize);
}

void decodeProbe(std::span<const std::uint8_t> block, Probe& probe) {
    const auto record = recordFromBlock<kProbeRecordSize>(block);
    ByteReader in(record);
    decodeHeader(in, probe.name, probe.hint);
    probe.id = readShortString(in, kIdentifierLength);
    probe.shown = in.boolean();
    probe.rangeVolts = in.f64le();
    probe.thresholdVolts = in.f64le();
    probe.pulseDetector = in.boolean();
}

void encodeOptionCategory(ByteWriter& out, const OptionCategory& category) {
    encodeHeader(out, category.name, category.hint);
    out.boolean(category.shown);
    out.zeros(kListReferenceSize);
    static_assert(361 + 1 + 4 == kOptionCategoryRecordSize);
}

void decodeOptionCategory(std::span<const std::uint8_t> block, OptionCategory& category) {
    const auto record = recordFromBlock<kOptionCategoryRecordSize>(block);
    ByteReader in(record);
    decodeHeader(in, category.name, category.hint);
    category.shown = in.boolean();
}

void encodeOption(ByteWriter& out, const Option& option) {
    encodeHeader(out, option.name, option.hint);
    out.boolean(option.shown);
    out.zeros(kListReferenceSize); // the settings file name follows the record as a text block
    out.u8(option.activeWindow);
    // The 256 window flags are packed eight to a byte, lowest bit first; with flags 0 and 3 set,
    // the first byte is 9.
    for (std::size_t byte = 0; byte < kWindowSetSize; ++byte) {
        std::uint8_t bits = 0;
        for (std::size_t bit = 0; bit < 8; ++bit)
            bits |= static_cast<std::uint8_t>(option.windows[byte * 8 + bit] << bit);
        out.u8(bits);
    }
    static_assert(361 + 1 + 4 + 1 + kWindowSetSize == kOptionRecordSize);
}

void decodeOption(std::span<const std::uint8_t> block, Option& option) {
    const auto record = recordFromBlock<kOptionRecordSize>(block);
    ByteReader in(record);
    decodeHeader(in, option.name, option.hint);
    option.shown = in.boolean();
    // Unlike in the category decoders, the reference must be skipped here, because the window
    // fields follow it.
    in.skip(kListReferenceSize);
    option.activeWindow = in.u8();
    for (std::size_t byte = 0; byte < kWindowSetSize; ++byte) {
        const std::uint8_t bits = in.u8();
        for (std::size_t bit = 0; bit < 8; ++bit)
            option.windows[byte * 8 + bit] = ((bits >> bit) & 1) != 0;
    }
}

} // namespace harvik::sensors
