/*
 * Tests for the pack container: a version byte, the sensor, probe and option catalogues, then a
 * u32 file count with each file as a text-block name and a content block. encodePack deflates
 * exactly what serializePack produces, and decodePack and parsePack reverse the two steps. The
 * tests cover round trips, the exact plain layout, refusal of truncated, damaged or oversized
 * input with kReadErrorMessage, and the path wrapping done by readPackFile and writePackFile.
 */
#include "sensors/pack.h"

#include "sample_catalogues.h"
#include "sensors/catalogue_format.h"
#include "sensors/zlib_codec.h"

#include "sensors/messages.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace harvik::sensors {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Clears defaultSettingsFile because the option part is always written ending with an empty text
// block, so a filled field would decode as empty and break equality in the round trip tests.
Pack samplePack() {
    Pack pack;
    pack.sensors = test::sampleSensors();
    pack.probes = test::sampleProbes();
    pack.options = test::sampleOptions();
    pack.options.defaultSettingsFile.clear();
    // The three entries cover a non-ASCII name with CRLF content, an entry with empty name and
    // content, and a named file with empty content.
    pack.files = {
        {"Options\\WorkSpace\\Окружение0.ini", Bytes{'[', 'O', 's', 'c', ']', '\r', '\n'}},
        {"", {}}, // a settings file that did not exist
        {"Empty.ini", {}},
    };
    return pack;
}

// Each step's error text is streamed on failure, so a broken encode or decode reports why rather
// than only failing the equality.
TEST(Pack, RoundTrip) {
    const Pack pack = samplePack();
    const auto compressed = encodePack(pack);
    ASSERT_TRUE(compressed) << compressed.error();
    const auto decoded = decodePack(*compressed);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, pack);
}

TEST(Pack, IsAZlibStreamAtBestCompressionOfTheSpecifiedContent) {
    const Pack pack = samplePack();
    const Bytes compressed = encodePack(pack).value();
    ASSERT_GE(compressed.size(), 2u);
    EXPECT_EQ(compressed[0], 0x78) << "deflate with a 32 KiB window";
    EXPECT_EQ(compressed[1], 0xDA) << "maximum compression level";

    // The inflated stream: version 1, the three catalogue parts, then the files.
    Bytes plain(1 << 20);
    // uncompress reads plainSize as the 1 MiB capacity and writes back the inflated length, which
    // the resize then trims to.
    uLongf plainSize = plain.size();
    ASSERT_EQ(uncompress(plain.data(), &plainSize, compressed.data(), compressed.size()), Z_OK);
    plain.resize(plainSize);

    ByteWriter expected;
    expected.u8(1);
    ASSERT_TRUE(writeSensorCatalogue(expected, pack.sensors));
    ASSERT_TRUE(writeProbeCatalogue(expected, pack.probes));
    ASSERT_TRUE(writeOptionCatalogue(expected, pack.options));
    // File count 3, one per entry in samplePack, including the nameless one.
    expected.u32le(3);
    writeTextBlock(expected, pack.files[0].name);
    writeBlock(expected, pack.files[0].content);
    // The nameless entry is written as just a zero length, with no content block after it.
    expected.u32le(0);
    writeTextBlock(expected, "Empty.ini");
    // Empty.ini's empty content is a zero-length block.
    expected.u32le(0);
    EXPECT_EQ(plain, expected.data());
    // The same bytes come from serializePack, so compression adds nothing but the zlib wrapping.
    EXPECT_EQ(serializePack(pack).value(), expected.data());
}

TEST(Pack, OptionPartEndsWithAnEmptyTextBlock) {
    Pack pack = samplePack();
    pack.options.defaultSettingsFile = "Options\\Default.ini";
    const auto decoded = decodePack(encodePack(pack).value());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->options.defaultSettingsFile, "");
}

// Lengths run from 0 to one short of the full content, so no prefix, the empty one included, may
// parse as a smaller valid pack.
TEST(Pack, EveryTruncatedPrefixOfTheContentIsRefused) {
    const Bytes plain = serializePack(samplePack()).value();
    for (std::size_t length = 0; length < plain.size(); ++length) {
        const auto result = parsePack(std::span(plain).first(length));
        ASSERT_FALSE(result) << length;
        ASSERT_EQ(result.error(), kReadErrorMessage);
    }
}

// Lengths 0 to 2 cut inside or just after the two-byte zlib header, and the last cut removes the
// final byte of the trailing Adler-32 check. A flipped byte mid-stream is only checked for
// failure, not for its message.
TEST(Pack, TruncatedOrDamagedStreamsAreRefused) {
    const Bytes compressed = encodePack(samplePack()).value();
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{2},
                                     compressed.size() / 2, compressed.size() - 1}) {
        const auto result = decodePack(std::span(compressed).first(length));
        ASSERT_FALSE(result) << length;
        EXPECT_EQ(result.error(), kReadErrorMessage);
    }
    Bytes damaged = compressed;
    damaged[damaged.size() / 2] ^= 0xFF;
    EXPECT_FALSE(decodePack(damaged));
}

// After empty catalogues, the count claims 0xFFFFFFFF files while only four bytes follow it, far
// fewer than that many entries need.
TEST(Pack, FileCountBeyondTheBytesLeftIsRefusedBeforeAllocating) {
    ByteWriter plain;
    plain.u8(kPackVersion);
    ASSERT_TRUE(writeSensorCatalogue(plain, {}));
    ASSERT_TRUE(writeProbeCatalogue(plain, {}));
    ASSERT_TRUE(writeOptionCatalogue(plain, {}));
    plain.u32le(0xFFFFFFFF); // four thousand million files in a few bytes
    plain.u32le(0);
    EXPECT_FALSE(parsePack(plain.data()));
}

// A stream of `size` zero bytes, compressed to a few kilobytes.
Bytes zeroBomb(std::size_t size) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_SPEED), Z_OK);
    const Bytes zeros(1 << 20, 0);
    Bytes out;
    Bytes chunk(1 << 16);
    std::size_t left = size;
    // Each outer pass feeds up to 1 MiB of zeros and passes Z_FINISH with the last slice, e.g.
    // size 100000 is a single finishing pass.
    int flush = Z_NO_FLUSH;
    do {
        const std::size_t take = std::min(left, zeros.size());
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(take);
        // Output is drained 64 KiB at a time, and a completely filled chunk means deflate may
        // still hold output, so the loop repeats.
        do {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            deflate(&stream, flush);
            out.insert(out.end(), chunk.begin(), chunk.end() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// The limit is inclusive: 100000 inflated bytes pass a limit of 100000 and fail at 99999. The bomb
// must compress to under 1 % of kMaxPackBytes and still be refused by decodePack.
TEST(Pack, InflatingPastTheLimitIsRefused) {
    const Bytes small = zeroBomb(100'000);
    EXPECT_TRUE(inflateLimited(small, 100'000));
    EXPECT_FALSE(inflateLimited(small, 99'999));

    const Bytes bomb = zeroBomb(kMaxPackBytes + 1);
    ASSERT_LT(bomb.size(), kMaxPackBytes / 100) << "a small file that inflates past the limit";
    const auto result = decodePack(bomb);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kReadErrorMessage);
}

// A read failure appends the quoted path to kReadErrorMessage. Writing into a missing directory
// must fail with a message that starts with kWriteErrorMessage.
TEST(PackFile, WriteReadAndErrorsNameTheFile) {
    harvik::test::TempDir dir;
    const auto path = dir / "Набор.pck";
    ASSERT_TRUE(writePackFile(path, samplePack()));
    const auto read = readPackFile(path);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, samplePack());

    harvik::test::writeFile(dir / "bad.pck", "not a zlib stream");
    const auto bad = readPackFile(dir / "bad.pck");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(),
              std::string(kReadErrorMessage) + "\"" + (dir / "bad.pck").string() + "\"");

    const Status unwritable = writePackFile(dir / "missing" / "x.pck", samplePack());
    ASSERT_FALSE(unwritable);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(unwritable.error().rfind(kWriteErrorMessage, 0), 0u);
}

} // namespace
} // namespace harvik::sensors
