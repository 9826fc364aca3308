/*
 * Round-trips the three catalogue file kinds and the selections file through their decoders and
 * encoders, then feeds the decoders truncated, oversized and hand-built input. FileCase pairs a
 * file's bytes with a reencode function from reencoder, which decodes and then re-encodes, so one
 * loop can run over every kind. fileCases gets those bytes by encoding sample, empty and factory
 * catalogues. Hand-built files come from ByteWriter, with fileWithCount and selectionBytes
 * building the repeated layouts. The version-one test writes every field itself, so its check does
 * not depend on the encoder under test.
 */
#include "sensors/catalogue_format.h"

#include "sample_catalogues.h"
#include "sensors/factory_catalogue.h"
#include "sensors/messages.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

#include <functional>

namespace harvik::sensors {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One catalogue file kind: its bytes, and decode-then-encode of any bytes.
struct FileCase {
    const char* name;
    Bytes bytes;
    // Returns the re-encoded bytes or the decode failure, so one call can check both byte-exact
    // output and refusal.
    std::function<Result<Bytes>(std::span<const std::uint8_t>)> reencode;
};

template <class Catalogue>
std::function<Result<Bytes>(std::span<const std::uint8_t>)>
reencoder(Result<Catalogue> (*decode)(std::span<const std::uint8_t>),
          Result<Bytes> (*encode)(const Catalogue&)) {
    // The lambda captures the two function pointers by copy, so it stays valid after reencoder
    // returns.
    return [=](std::span<const std::uint8_t> bytes) -> Result<Bytes> {
        auto catalogue = decode(bytes);
        // A decode failure is passed on as it is, which lets the truncation test compare its
        // message with kReadErrorMessage.
        if (!catalogue)
            return catalogue.failure();
        return encode(*catalogue);
    };
}

std::vector<FileCase> fileCases() {
    const auto sensors = reencoder(decodeSensorFile, encodeSensorFile);
    const auto probes = reencoder(decodeProbeFile, encodeProbeFile);
    const auto options = reencoder(decodeOptionFile, encodeOptionFile);
    // Each value() must succeed for the cases to exist at all. The empty catalogues cover files
    // whose counts are zero.
    return {
        {"sensors", encodeSensorFile(test::sampleSensors()).value(), sensors},
        {"empty sensors", encodeSensorFile({}).value(), sensors},
        {"factory sensors", encodeSensorFile(factorySensors()).value(), sensors},
        {"probes", encodeProbeFile(test::sampleProbes()).value(), probes},
        {"empty probes", encodeProbeFile({}).value(), probes},
        {"options", encodeOptionFile(test::sampleOptions()).value(), options},
        {"empty options", encodeOptionFile({}).value(), options},
    };
}

TEST(CatalogueFiles, DecodeThenEncodeIsByteExact) {
    for (const FileCase& c : fileCases()) {
        // SCOPED_TRACE adds the case name to every failure reported in this iteration.
        SCOPED_TRACE(c.name);
        const auto again = c.reencode(c.bytes);
        ASSERT_TRUE(again) << again.error();
        // Byte equality means that nothing read from the file is lost or changed on the way back
        // out.
        EXPECT_EQ(*again, c.bytes);
    }
}

TEST(CatalogueFiles, DecodedCatalogueEqualsTheOneWritten) {
    // Compares the decoded values with the catalogues that were written, the other direction from
    // the byte-exact test.
    EXPECT_EQ(decodeSensorFile(encodeSensorFile(test::sampleSensors()).value()).value(),
              test::sampleSensors());
    EXPECT_EQ(decodeProbeFile(encodeProbeFile(test::sampleProbes()).value()).value(),
              test::sampleProbes());
    EXPECT_EQ(decodeOptionFile(encodeOptionFile(test::sampleOptions()).value()).value(),
              test::sampleOptions());
}

TEST(CatalogueFiles, EveryTruncatedPrefixIsRefused) {
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        // Every proper prefix must fail, from zero bytes up to one byte short of the file. The
        // full length is left out because it decodes.
        for (std::size_t length = 0; length < c.bytes.size(); ++length) {
            const auto result = c.reencode(std::span(c.bytes).first(length));
            ASSERT_FALSE(result) << "prefix of " << length << " bytes";
            // Each cut must give the same read-error message, not some other failure.
            ASSERT_EQ(result.error(), kReadErrorMessage);
        }
    }
}

TEST(CatalogueFiles, VersionsOtherThanOneAndTwoAreRefused) {
    for (const FileCase& c : fileCases()) {
        for (const std::uint8_t version : {0, 3, 255}) {
            Bytes bytes = c.bytes;
            // The version is the first byte, so overwriting bytes[0] alone turns a valid file into
            // one with version 0, 3 or 255.
            bytes[0] = version;
            EXPECT_FALSE(c.reencode(bytes)) << c.name << " version " << int(version);
        }
    }
}

// Bytes of a file whose first count (after the version byte) is `count`, followed by `tail`.
Bytes fileWithCount(std::uint32_t count, std::size_t tail) {
    ByteWriter out;
    // The current version is written, so any refusal can only come from the count or what follows
    // it.
    out.u8(kCatalogueVersion);
    out.u32le(count);
    out.zeros(tail);
    return std::move(out).take();
}

TEST(CatalogueFiles, CountsAboveTheLimitOrTheBytesLeftAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // 300 categories are refused on the count alone, even with 300 × 12 = 3600 bytes after them.
    // 200 entries cannot fit in 100 bytes. 0xFFFFFFFF is the largest count a u32 can hold.
    const Case cases[] = {
        {"300 categories", fileWithCount(300, 300 * 12)},
        {"count beyond the bytes left", fileWithCount(200, 100)},
        {"huge count", fileWithCount(0xFFFFFFFF, 16)},
    };
    // All three decoders read the version byte and then a leading count, so each one is given the
    // same bytes.
    for (const Case& c : cases) {
        EXPECT_FALSE(decodeSensorFile(c.bytes)) << c.what;
        EXPECT_FALSE(decodeProbeFile(c.bytes)) << c.what;
        EXPECT_FALSE(decodeOptionFile(c.bytes)) << c.what;
    }
}

TEST(CatalogueFiles, BlockLongerThanTheBytesLeftIsRefused) {
    ByteWriter out;
    out.u8(kCatalogueVersion);
    out.u32le(1);          // one probe
    out.u32le(0xFFFFFFF0); // its record block claims almost 4 GiB
    // Only kProbeRecordSize + 4 bytes follow, far fewer than the block length claims, so that
    // length must be checked against the bytes left.
    out.zeros(kProbeRecordSize + 4);
    EXPECT_FALSE(decodeProbeFile(out.data()));
}

// A category with 256 sensors, 256 probes and 256 option categories each go past what the encoders
// accept, so every encode fails.
TEST(CatalogueFiles, TooManyEntriesAreNotWritten) {
    SensorCatalogue sensors;
    sensors.categories.resize(1);
    sensors.categories[0].sensors.resize(256);
    EXPECT_FALSE(encodeSensorFile(sensors));
    ProbeCatalogue probes;
    probes.probes.resize(256);
    EXPECT_FALSE(encodeProbeFile(probes));
    OptionCatalogue options;
    options.categories.resize(256);
    EXPECT_FALSE(encodeOptionFile(options));
}

// A version-1 sensor file written field by field, independently of the catalogue writer.
TEST(CatalogueFiles, VersionOneSensorFileLoadsWithZeroShiftAndIsWrittenAsVersionTwo) {
    ByteWriter out;
    out.u8(1);
    out.u32le(1); // one category
    out.u32le(1); // with one sensor
    // Byte length of the category record block that follows.
    out.u32le(kSensorCategoryRecordSize);
    Bytes category(kSensorCategoryRecordSize, 0);
    // A short string is a length byte followed by its characters, so bytes 0 to 3 hold the
    // three-letter name "Ign".
    category[0] = 3;
    category[1] = 'I', category[2] = 'g', category[3] = 'n';
    // The test below expects the category number 4 read from this byte.
    category[361] = 4;
    category[362] = 1;
    // The decoded picture must come from the separate picture block below, not from this byte.
    category[357] = 0x55; // a stale picture reference
    out.bytes(category);
    // Category picture block: a u32 length of 2, then the two bytes the decoded picture must
    // equal.
    out.u32le(2);
    out.bytes(Bytes{'B', 'M'});
    // Byte length of the sensor record block, which is the version-one record size.
    out.u32le(445);
    ByteWriter sensor;
    // Each short string takes one length byte plus its full width. The record is therefore 101 +
    // 256 + 4 + 33 + 3 + 32 + 4 + 11 + 1 = 445 bytes, as asserted below.
    writeShortString(sensor, "Pickup", 100);
    writeShortString(sensor, "", 255);
    sensor.u32le(0xDEADBEEF);
    writeShortString(sensor, "00112233445566778899AABBCCDDEEFF", 32);
    sensor.u8(1);
    sensor.u8(4);
    sensor.u8(1);
    // The expectations below show that the second of these doubles is y2 and the fourth is x2.
    for (const double v : {0.0, 10.0, 0.5, 4.5})
        sensor.f64le(v);
    sensor.i32le(3);
    writeShortString(sensor, "V", 10);
    sensor.u8(1);
    ASSERT_EQ(sensor.size(), 445u);
    out.bytes(sensor.data());
    // Empty sensor picture block, so the decoded sensor has no picture.
    out.u32le(0);

    const auto decoded = decodeSensorFile(out.data());
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_EQ(decoded->categories.size(), 1u);
    const SensorCategory& c = decoded->categories[0];
    EXPECT_EQ(c.name, "Ign");
    EXPECT_EQ(c.number, 4);
    EXPECT_EQ(c.picture, (Bytes{'B', 'M'}));
    ASSERT_EQ(c.sensors.size(), 1u);
    const Sensor& s = c.sensors[0];
    EXPECT_EQ(s.name, "Pickup");
    EXPECT_EQ(s.id, "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(s.kind, ConversionKind::Linear);
    EXPECT_EQ(s.y2, 10.0);
    EXPECT_EQ(s.x2, 4.5);
    EXPECT_EQ(s.exponent, 3);
    EXPECT_EQ(s.unit, "V");
    EXPECT_TRUE(s.needsPower);
    // A version-one record has no time shift, so it loads as zero.
    EXPECT_EQ(s.timeShiftMs, 0);
    EXPECT_TRUE(s.picture.empty());

    const Bytes written = encodeSensorFile(*decoded).value();
    EXPECT_EQ(written[0], kCatalogueVersion);
    // The only change in size is the one sensor record growing from 445 bytes to
    // kSensorRecordSize.
    EXPECT_EQ(written.size(), out.size() + (kSensorRecordSize - 445));
}

// Writes count records with order numbers 0, 3, 6, … and identifiers "ID0", "ID1", …. Each record
// is padded with zeros from kSelectionRecordSize up to recordSize, so recordSize must be at least
// kSelectionRecordSize.
Bytes selectionBytes(std::size_t recordSize, std::size_t count) {
    ByteWriter out;
    for (std::size_t i = 0; i < count; ++i) {
        out.i32le(static_cast<std::int32_t>(i * 3));
        writeShortString(out, "ID" + std::to_string(i), 32);
        out.zeros(recordSize - kSelectionRecordSize);
    }
    return std::move(out).take();
}

TEST(SelectionsFile, RoundTripAndOlderRecords) {
    SelectionList list;
    list.set(0, "AAAA");
    // An empty identifier is still an entry, so three records are written.
    list.set(5, "");
    list.set(2, "0123456789ABCDEF0123456789ABCDEF");
    const Bytes bytes = encodeSelections(list);
    ASSERT_EQ(bytes.size(), 3 * kSelectionRecordSize);
    EXPECT_EQ(decodeSelections(bytes).value(), list);
    // Re-encoding the decoded list gives back the same bytes.
    EXPECT_EQ(encodeSelections(decodeSelections(bytes).value()), bytes);

    const auto older = decodeSelections(selectionBytes(kOlderSelectionRecordSize, 4));
    ASSERT_TRUE(older);
    ASSERT_EQ(older->entries.size(), 4u);
    // The order numbers are 0, 3, 6 and 9, so order 9 belongs to the fourth record, "ID3".
    EXPECT_EQ(older->idFor(9), "ID3");

    // 69 records of 37 bytes are also 37 records of 69: the current layout wins.
    const auto both = decodeSelections(selectionBytes(kSelectionRecordSize, 69));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->entries.size(), 69u);

    // An empty file decodes to an empty list.
    EXPECT_TRUE(decodeSelections({}));
    EXPECT_FALSE(decodeSelections(Bytes(40, 0)));
}

} // namespace
} // namespace harvik::sensors
