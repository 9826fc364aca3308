// The older two-channel format: records built from its layout become sweeps and packed
// streams with the fixed calibration, and damaged files are refused.

#include "hk_test_files.h"
#include "recordings/dat_reader.h"
#include "recordings/hk_format.h"
#include "recordings/hk_recording.h"
#include "recordings/messages.h"
#include "recordings/sweep.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harvik {
namespace {

using namespace harvik::testing;

// One record is a tag byte, then a little-endian length that also counts the tag and the length
// field, so 5 more than the body; a 56-byte body gives 61.
void record(ByteWriter& out, std::uint8_t tag, const Bytes& body) {
    out.u8(tag);
    out.u32le(static_cast<std::uint32_t>(body.size() + 5));
    out.bytes(body);
}

// A channel body is a little-endian count followed by that many doubles: 10 values take 4 + 80 =
// 84 bytes, 89 as a record.
Bytes channelBody(const std::vector<double>& values) {
    ByteWriter b;
    b.u32le(static_cast<std::uint32_t>(values.size()));
    for (double v : values)
        b.f64le(v);
    return std::move(b).take();
}

// Writes an older-format file from its fields: the header record, a block the reader skips,
// channel A, an unrelated record, channel B and an end byte. The recorder layout uses other tags
// (160 to 162 instead of 128 to 130) and longer runs of zeros. A channel left unset simply has no
// record.
struct DatFile {
    bool recorder = false;
    double period = 1e-4;
    std::uint16_t rangeA = 4;
    std::uint16_t rangeB = 12;
    double startA = -0.01;
    double startB = -0.02;
    std::optional<std::vector<double>> a;
    std::optional<std::vector<double>> b;
    bool endTag = true;

    Bytes bytes() const {
        ByteWriter body;
        // The sweep body is 1 + 8 + 4 + 2 + 2 + 16 + 8 + 8 + 7 = 56 bytes; the recorder body is
        // 72.
        body.u8(0);
        body.f64le(period);
        body.zeros(recorder ? 6 : 4);
        body.u16le(rangeA);
        body.u16le(rangeB);
        body.zeros(recorder ? 30 : 16);
        body.f64le(startA);
        body.f64le(startB);
        body.zeros(7); // fields this reader does not use
        ByteWriter out;
        record(out, recorder ? 160 : 128, body.data());
        // Twelve bytes in all: five zeros, a length of 3, then those three bytes, ending at 61 +
        // 12 = 73.
        out.zeros(5);
        out.u32le(3); // bytes to skip after the block
        out.zeros(3);
        if (a)
            record(out, recorder ? 161 : 129, channelBody(*a));
        // Placed between A and B, so the reader has to step over a record with an unknown tag to
        // reach B.
        record(out, 77, Bytes(10, 0xAA)); // a record of another kind
        if (b)
            record(out, recorder ? 162 : 130, channelBody(*b));
        if (endTag)
            out.u8(0);
        return std::move(out).take();
    }
};

std::vector<double> ramp(std::size_t n, double from, double step) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = from + step * static_cast<double>(i);
    return v;
}

// The name appears in error messages, as the unsupported-format checks show.
Result<LoadedRecording> readBytes(const Bytes& bytes) {
    return readRecording(std::make_unique<MemoryByteSource>(bytes), "old.dat");
}

// The code for a voltage is offset by 30 V, counted in 1 mV steps and rounded: -2 V gives 28000.
std::uint16_t expectedCode(double volts) {
    return static_cast<std::uint16_t>(std::nearbyint((volts + 30) / 0.001));
}

TEST(DatReader, OnlyChannelBGivesAOneChannelSweep) {
    DatFile f;
    f.b = ramp(1000, -2, 0.004);
    auto loaded = readBytes(f.bytes());
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(loaded->sweep);
    const OscAcqSettings& h = loaded->sweep->header;
    EXPECT_EQ(h.ActiveCount, 1);
    EXPECT_EQ(h.GroupSize, 1);
    EXPECT_EQ(h.Length, 1000u);
    EXPECT_EQ(h.Order[0], 1);
    EXPECT_EQ(h.Enabled[1], 1);
    // Rate is 1 / period: 1 / 1e-4 = 1e4.
    EXPECT_EQ(h.Rate, 1e4);
    // The pre-trigger is the start time in samples: 0.02 s before the trigger at 1e4 per second
    // gives 200.
    EXPECT_EQ(h.PreTrigger, 200);
    EXPECT_EQ(h.Range[1], 12);
    // 1000 samples of two bytes each.
    EXPECT_EQ(h.TotalBytes, 2000u);
    const auto volts = channelVolts(h, loaded->sweep->samples, 1);
    ASSERT_EQ(volts.size(), 1000u);
    for (std::size_t i = 0; i < volts.size(); i += 97)
        EXPECT_NEAR(volts[i], (*f.b)[i], 0.0005) << i;
    // Samples are stored high byte first.
    EXPECT_EQ(loaded->sweep->samples[0] * 256 + loaded->sweep->samples[1], expectedCode(-2));
    ASSERT_EQ(loaded->channels.channels.size(), 1u);
    const ChannelSettings& c = loaded->channels.channels[0];
    EXPECT_EQ(c.range, 4.0); // code 12: 12 - 8
    // Minimum is the negative of the range.
    EXPECT_EQ(c.Minimum, -4.0);
    EXPECT_EQ(c.Shift, 0.5);
    EXPECT_EQ(c.EndPosition, 100.0);
    EXPECT_EQ(c.AxisLayout, 1);
    EXPECT_EQ(loaded->values.Frec, 1e4);
}

TEST(DatReader, TwoChannelsInterleaveAndTheShorterIsPadded) {
    DatFile f;
    f.a = ramp(300, 1, 0.01);
    f.b = ramp(200, -1, -0.01);
    auto loaded = readBytes(f.bytes());
    ASSERT_TRUE(loaded) << loaded.error();
    const OscAcqSettings& h = loaded->sweep->header;
    EXPECT_EQ(h.ActiveCount, 2);
    // The sweep takes the longer channel's 300 samples.
    EXPECT_EQ(h.Length, 300u);
    EXPECT_EQ(h.PreTrigger, 200); // the earlier start of the two
    const auto a = channelVolts(h, loaded->sweep->samples, 0);
    const auto b = channelVolts(h, loaded->sweep->samples, 1);
    EXPECT_NEAR(a[299], (*f.a)[299], 0.0005);
    EXPECT_NEAR(b[199], (*f.b)[199], 0.0005);
    // Past its 200 values, channel B is padded, and the padding reads as 0 V.
    EXPECT_NEAR(b[250], 0.0, 0.0005);
    EXPECT_EQ(loaded->channels.channels[0].range, 0.5); // code 4: 5 / 10
    // One channel gave layout 1; two give 0.
    EXPECT_EQ(loaded->channels.channels[0].AxisLayout, 0);
}

TEST(DatReader, RecorderValuesArePackedIntoAStream) {
    for (bool two : {false, true}) {
        DatFile f;
        f.recorder = true;
        f.a = ramp(501, -5, 0.02);
        if (two)
            f.b = ramp(501, 3, -0.01);
        auto loaded = readBytes(f.bytes());
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(loaded->kind, RecordingKind::Recorder);
        const StreamAcqSettings& h = loaded->streamHeader;
        const std::uint32_t n = two ? 2 : 1;
        EXPECT_EQ(h.ActiveCount, n);
        // 501 values are expected to become 502 samples, an even count, so each channel fills 251
        // three-byte groups, hence 3 × n × 251 in the byte count.
        EXPECT_EQ(h.RecordedSamples, 502u);
        EXPECT_EQ(h.RecordedBytes, 3 * n * 251 + 2);
        EXPECT_EQ(h.Range[0], 4);
        ASSERT_NE(loaded->source, nullptr);
        Bytes stream(h.RecordedBytes);
        ASSERT_TRUE(readExactAt(*loaded->source, loaded->dataOffset, stream));
        // The loop stops one group before the end. Each step takes two codes, the first cut to its
        // top 12 bits and the second to its top 11, and compares them with the expected codes cut
        // the same way. With one channel the pair is values 2k and 2k + 1 of A; with two it is
        // A[k] and B[k].
        for (std::uint64_t k = 0; k + 1 < 251 * n; ++k) {
            const int path1 = stream[3 * k] * 256 + (stream[3 * k + 4] & 0x0F) * 16;
            const int path2 = (stream[3 * k + 2] * 256 + stream[3 * k + 4]) & 0xFFE0;
            const double v1 = two ? (*f.a)[k] : (*f.a)[2 * k];
            const double v2 = two ? (*f.b)[k] : (*f.a)[2 * k + 1];
            EXPECT_EQ(path1, expectedCode(v1) & 0xFFF0) << k;
            EXPECT_EQ(path2, expectedCode(v2) & 0xFFE0) << k;
        }
    }
}

TEST(DatReader, DamagedFilesAreRefused) {
    DatFile good;
    good.a = ramp(10, 0, 1);
    const Bytes bytes = good.bytes();
    ASSERT_TRUE(readBytes(bytes));
    DatFile noChannels;
    DatFile zeroPeriod = good;
    zeroPeriod.period = 0;
    DatFile noEnd = good;
    // The end byte is optional.
    noEnd.endTag = false;
    EXPECT_TRUE(readBytes(noEnd.bytes()));
    // A file with neither channel, and one with a zero period, are refused with the
    // data-processing message, not as an unknown format.
    EXPECT_EQ(readBytes(noChannels.bytes()).error(), kProcessDataMessage);
    EXPECT_EQ(readBytes(zeroPeriod.bytes()).error(), kProcessDataMessage);
    // The first record ends at 61, the skipped block at 73, channel A's record at 162: a cut
    // inside any of them is refused, a cut after a whole channel record is not.
    const auto cutAt = [&](std::size_t cut) {
        return readBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    };
    for (std::size_t cut = 1; cut < 162; ++cut)
        EXPECT_FALSE(cutAt(cut)) << cut;
    // 162 ends right after channel A's record, so A alone is read, even though the end byte and
    // the rest are cut off.
    EXPECT_TRUE(cutAt(162));
    // Byte 1 is the low byte of the first record's length: 61 becomes 255, while the whole file is
    // 178 bytes.
    Bytes overlong = bytes;
    overlong[1] = 0xFF; // first record longer than the file
    EXPECT_EQ(readBytes(overlong).error(), unsupportedFormatMessage("old.dat"));
    Bytes neither = bytes;
    // A first tag that is neither the sweep nor the recorder header makes the file an unknown
    // format.
    neither[0] = 7;
    EXPECT_EQ(readBytes(neither).error(), unsupportedFormatMessage("old.dat"));
}

// Gives each test its own temporary folder as dir.
class DatConvert : public test::TempDirTest {};

TEST_F(DatConvert, AnOlderRecordingSavesAsHk) {
    DatFile f;
    f.recorder = true;
    f.a = ramp(4000, -1, 0.0005);
    f.b = ramp(4000, 1, -0.0005);
    test::writeBytes(dir / "old.dat", f.bytes());
    auto loaded = readRecording(dir / "old.dat");
    ASSERT_TRUE(loaded) << loaded.error();
    const StreamAcqSettings header = loaded->streamHeader;
    SignalRecord rec;
    // applyTo takes the loaded recording into rec, which becomes a file-backed stream, and gives
    // back its attachments for the write.
    auto attachments = applyTo(rec, std::move(*loaded));
    ASSERT_TRUE(attachments);
    EXPECT_EQ(rec.state(), DataSourceState::FileStream);
    ASSERT_TRUE(writeRecording(dir / "new.hk", rec, *attachments));
    auto converted = readRecording(dir / "new.hk");
    ASSERT_TRUE(converted) << converted.error();
    // The stream header survives the trip to the new format unchanged.
    EXPECT_EQ(converted->streamHeader, header);
    EXPECT_EQ(converted->channels.channels.size(), 3u); // A, B and input L
}

} // namespace
} // namespace harvik
