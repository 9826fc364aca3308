// Saving: sections cut by the selection rules equal the slices of the whole recording, the
// open source file is replaced only whole and only through ".tmp", and failed or cancelled
// saves leave nothing behind.

#include "hk_test_files.h"
#include "recordings/hk_extent.h"
#include "recordings/hk_format.h"
#include "recordings/hk_recording.h"
#include "recordings/messages.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>

namespace harvik {
namespace {

using namespace harvik::testing;

// Codes of a plain stream in walk order: path 1 then path 2 of each pair (left-aligned).
std::vector<std::uint16_t> streamCodes(const Bytes& stream, std::uint64_t pairs) {
    // Each pair takes 3 bytes from 3*k, yet both codes also read byte 3*k+4, so the stream must
    // hold 3*pairs+2 bytes. Path 1 puts byte 3*k in the high byte and the low nibble of byte 3*k+4
    // in bits 4–7, so bytes 0x12 and 0x35 give 0x1250. Path 2 joins bytes 3*k+2 and 3*k+4 and
    // clears their low 5 bits.
    std::vector<std::uint16_t> codes;
    for (std::uint64_t k = 0; k < pairs; ++k) {
        codes.push_back(
            static_cast<std::uint16_t>(stream[3 * k] * 256 + (stream[3 * k + 4] & 0x0F) * 16));
        codes.push_back(
            static_cast<std::uint16_t>((stream[3 * k + 2] * 256 + stream[3 * k + 4]) & 0xFFE0));
    }
    return codes;
}

TEST(HkExtent, CutRangeClearsTheLowestBitOfBothEnds) {
    // SampleCut holds the first sample and the count. Here 0.0031·1000 = 3.1 gives sample 3,
    // cleared to 2, and the end at 500 leaves 498 samples. An end of 1001 below likewise drops to
    // 1000.
    EXPECT_EQ(*cutRange(1000, 0.0031, 0.5), (SampleCut{2, 498}));
    EXPECT_EQ(*cutRange(1000, 0, 1), (SampleCut{0, 1000}));
    EXPECT_EQ(*cutRange(1001, 0, 1), (SampleCut{0, 1000}));
    EXPECT_EQ(*cutRange(1000, -3, 7), (SampleCut{0, 1000})); // fractions kept within the record
    EXPECT_EQ(*cutRange(10, 0.25, 0.35), (SampleCut{2, 2})); // 2.5 and 3.5 round to 2 and 4
    // Each of these leaves no samples. 500 and 500.5 both land on 500, a start after the end is
    // refused rather than swapped, and zero to zero is empty.
    for (auto [start, end] : {std::pair{0.5, 0.5005}, std::pair{0.6, 0.4}, std::pair{0.0, 0.0}}) {
        auto cut = cutRange(1000, start, end);
        ASSERT_FALSE(cut);
        EXPECT_EQ(cut.error(), kSectionTooSmallMessage);
    }
}

TEST(HkExtent, CutValuesSpanTheSection) {
    RecordingValues v;
    v.SigMin = -1;
    v.SigMax = 9;
    v.SigLenRec = 0.5;
    v.WindowRec = 301;
    v.WinStr = 0.3;
    v.ZoomIndex = 15;
    // The cut starts at sample 100 and counts 1001 samples at a rate of 1000. The time axis
    // therefore runs from 0 to (1001 − 1) / 1000 = 1.0, and the run time of 1.001 is stored as a
    // fraction of a 86400-second day.
    const RecordingValues cut = cutValues(v, RecordingKind::Recorder, {100, 1001}, 1000);
    EXPECT_EQ(cut.SigMin, 0);
    EXPECT_EQ(cut.SigMax, 1.0);
    EXPECT_EQ(cut.SigLenRec, 0.5);
    EXPECT_EQ(cut.WinStr, 0);
    EXPECT_EQ(cut.WinLen, 0.3);
    EXPECT_EQ(cut.ZoomIndex, kZoomIndexOneToOne);
    EXPECT_EQ(cut.totalRunTime, 1.001 / 86400);
    // For an oscilloscope the window length covers the whole section: (11 − 1) / 10 = 1.0.
    EXPECT_EQ(cutValues(v, RecordingKind::Oscilloscope, {0, 11}, 10).WinLen, 1.0);

    RulerRecord ruler;
    ruler.startPosition = 0.5;
    ruler.marks = {0.3, 0.7};
    RecordingValues whole;
    whole.SigMax = 10;
    RecordingValues section;
    section.SigMax = 5;
    section.WinLen = 1;
    // Start and raw marks are kept and only the normalised marks move. The expected 0.9 equals
    // mark 0.7 on the whole span of 10, less the section start of 0.25 of that span, over the
    // section span of 5: (7 − 2.5) / 5.
    const RulerRecord moved = cutRuler(ruler, 0.25, whole, section);
    EXPECT_DOUBLE_EQ(moved.startPosition, 0.5);
    EXPECT_EQ(moved.marks, ruler.marks);
    ASSERT_EQ(moved.normalisedMarks.size(), 2u);
    EXPECT_DOUBLE_EQ(moved.normalisedMarks[1], 0.9);
}

TEST(HkExtent, StreamSectionOfEveryChannelCountEqualsTheSlice) {
    // The fixed seed keeps the 20 random selections per channel count the same on every run.
    std::mt19937 random(5);
    for (std::uint8_t n = 1; n <= 8; ++n) {
        StreamAcqSettings h = validStreamHeader(n);
        h.RecordedSamples = 600;
        // Each 3-byte pair holds two codes, so 600 samples on n channels take 300 pairs per
        // channel. The extra 2 bytes keep streamCodes' read of byte 3*k+4 inside the stream for
        // the last pair.
        h.RecordedBytes = static_cast<std::uint32_t>(3 * n * 300 + 2);
        const Bytes stream = patternBytes(h.RecordedBytes, n);
        const auto whole = streamCodes(stream, n * 300ull);
        for (int trial = 0; trial < 20; ++trial) {
            const double a = std::uniform_real_distribution<>(0, 0.9)(random);
            const double b = std::uniform_real_distribution<>(a, 1)(random);
            auto cut = cutRange(h.RecordedSamples, a, b);
            // Selections too small to cut are skipped, not counted as failures.
            if (!cut)
                continue;
            const StreamCut section = cutStream(h, *cut);
            ASSERT_LE(section.byteOffset + section.header.RecordedBytes, stream.size());
            const Bytes bytes(
                stream.begin() + static_cast<std::ptrdiff_t>(section.byteOffset),
                stream.begin() +
                    static_cast<std::ptrdiff_t>(section.byteOffset + section.header.RecordedBytes));
            // The whole list interleaves the n channels sample by sample in walk order. The
            // section's codes, count/2 pairs per channel, must therefore match it from index
            // n·first on.
            const auto codes = streamCodes(bytes, n * cut->count / 2);
            const auto from = whole.begin() + static_cast<std::ptrdiff_t>(n * cut->first);
            EXPECT_TRUE(std::equal(codes.begin(), codes.end(), from)) << int(n) << " " << trial;
            EXPECT_EQ(section.header.RecordedSamples, cut->count);
        }
    }
}

TEST(HkExtent, StreamSectionKeepsTheInputLSamplesOnTheirPairs) {
    for (std::uint16_t group : {1, 3, 7, 40}) {
        for (std::uint16_t phase : {0, 2, 5, 39}) {
            StreamAcqSettings h = validStreamHeader(3);
            // The group sits in bits 8–15 and the phase, taken mod 64 to fit, in bits 2–7, with
            // the analogue flag and bit 0 added. The 0xFF03 mask below checks that only the phase
            // bits change.
            h.LogicWord = static_cast<std::uint16_t>((group << 8) | (phase % 64) << 2 |
                                                     kLogicWordAnalogue | 1);
            for (std::uint64_t first : {0, 2, 4, 10, 26, 100}) {
                const StreamCut section = cutStream(h, {first, 100});
                const std::int64_t newPhase = (section.header.LogicWord >> 2) & 0x3F;
                EXPECT_EQ(section.header.LogicWord & 0xFF03, h.LogicWord & 0xFF03);
                EXPECT_LT(newPhase, std::max<std::int64_t>(group, 1));
                // A pair carries an L sample when it lies a whole number of groups from the phase.
                // The double remainder keeps the result non-negative when pair < p.
                const auto carriesL = [&](std::int64_t pair, std::int64_t p) {
                    return ((pair - p) % group + group) % group == 0;
                };
                // Section pair k must match original pair k+shift, one pair per skipped 3 bytes.
                // With group 7, phase 5 and a shift of 10, the new phase must be (5 − 10) mod 7 =
                // 2.
                const std::int64_t shift = static_cast<std::int64_t>(section.byteOffset / 3);
                for (std::int64_t k = 0; k < 50; ++k)
                    EXPECT_EQ(carriesL(k, newPhase), carriesL(k + shift, phase % 64));
            }
        }
    }
}

// Each test gets its own temporary directory as dir. record is the recording the writer saves
// from, and only open fills it, so every test except the empty-save one calls open first.
class HkWriter : public test::TempDirTest {
protected:
    // Opens bytes written to a file as the current recording.
    RecordingAttachments open(const std::filesystem::path& path, const Bytes& bytes) {
        test::writeBytes(path, bytes);
        auto loaded = readRecording(path);
        EXPECT_TRUE(loaded) << loaded.error();
        // applyTo moves the loaded recording into record and returns its attachments, the ruler
        // and comment, which writeRecording takes as a separate argument.
        auto attachments = applyTo(record, std::move(*loaded));
        EXPECT_TRUE(attachments);
        return *attachments;
    }

    SignalRecord record;
};

TEST_F(HkWriter, SelectionOfARecorderStreamStartsAtTheEvenSample) {
    const Bytes original = recorderFile(3);
    const auto source = dir / "in.hk";
    const auto attachments = open(source, original);
    WriteOptions options;
    options.extent = Extent::Selection;
    // Both bounds land on odd samples and lose their lowest bit, which gives 1000 samples from an
    // even start.
    options.selectionStart = 3.0 / 2000;
    options.selectionEnd = 1003.0 / 2000;
    const auto target = dir / "part.hk";
    ASSERT_TRUE(writeRecording(target, record, attachments, options));
    EXPECT_EQ(record.sourceFile(), source); // a section never changes the source

    auto part = readRecording(target);
    ASSERT_TRUE(part) << part.error();
    EXPECT_EQ(part->streamHeader.RecordedSamples, 1000u);
    // 4502 bytes are 3 channels × 500 pairs × 3 bytes, plus the 2 trailing bytes of the stream
    // layout.
    EXPECT_EQ(part->streamHeader.RecordedBytes, 4502u);
    EXPECT_EQ(part->values.SigMin, 0);
    EXPECT_EQ(part->values.SigMax, 999.0 / 100000);
    EXPECT_EQ(part->values.ZoomIndex, kZoomIndexOneToOne);
    const Bytes written = test::readBytes(target);
    // The even start skips one 3-byte pair on each of the 3 channels, so the copied stream must
    // equal the source stream from byte 9 onward.
    const Bytes stream = patternBytes(validStreamHeader(3).RecordedBytes, 7);
    EXPECT_TRUE(std::equal(written.begin() + static_cast<std::ptrdiff_t>(part->dataOffset),
                           written.end(), stream.begin() + 9));
    ASSERT_TRUE(part->attachments.ruler);
    // The section's ruler is recomputed for the new span, not copied.
    EXPECT_NE(part->attachments.ruler->startPosition, attachments.ruler->startPosition);
}

TEST_F(HkWriter, SectionOfASweepIsItsSlice) {
    const auto attachments = open(dir / "in.hk", oscilloscopeFile());
    const Sweep whole = *record.sweep();
    // WinStr 0.2501 and WinLen 0.5 choose the visible window. The expected slice starts at point
    // 250 and holds 500 points of 8 elements each, as TotalBytes 4000 = 500 × 8 shows.
    record.values().WinStr = 0.2501;
    record.values().WinLen = 0.5;
    WriteOptions options;
    options.extent = Extent::VisibleWindow;
    ASSERT_TRUE(writeRecording(dir / "window.hk", record, attachments, options));
    auto part = readRecording(dir / "window.hk");
    ASSERT_TRUE(part) << part.error();
    const Sweep& s = *part->sweep;
    EXPECT_EQ(s.header.Length, 500u);
    EXPECT_EQ(s.header.PreTrigger, 0);
    EXPECT_EQ(s.header.TotalBytes, 4000u);
    EXPECT_TRUE(std::equal(s.samples.begin(), s.samples.end(), whole.samples.begin() + 250 * 8));
}

TEST_F(HkWriter, SectionOfAFrameRecordingIsASweepOfTheFrameShown) {
    const auto attachments = open(dir / "in.hk", frameFile());
    WriteOptions options;
    options.extent = Extent::Selection;
    // With only the end set to 1, the selection covers the frame shown. The saved file becomes an
    // oscilloscope sweep holding exactly record's samples.
    options.selectionEnd = 1;
    ASSERT_TRUE(writeRecording(dir / "frame.hk", record, attachments, options));
    auto part = readRecording(dir / "frame.hk");
    ASSERT_TRUE(part) << part.error();
    EXPECT_EQ(part->kind, RecordingKind::Oscilloscope);
    EXPECT_EQ(part->sweep->samples, record.sweep()->samples);
}

TEST_F(HkWriter, TooSmallSectionFailsAndLeavesNoFile) {
    const auto attachments = open(dir / "in.hk", oscilloscopeFile());
    WriteOptions options;
    options.extent = Extent::Selection;
    options.selectionStart = 0.5;
    options.selectionEnd = 0.5005;
    // This is the same 0.5 to 0.5005 selection that cutRange refuses. The writer must fail before
    // creating either the target or its .tmp file.
    const Status saved = writeRecording(dir / "tiny.hk", record, attachments, options);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), kSectionTooSmallMessage);
    EXPECT_FALSE(std::filesystem::exists(dir / "tiny.hk"));
    EXPECT_FALSE(std::filesystem::exists(dir / "tiny.hk.tmp"));
}

TEST_F(HkWriter, SavingWholeOverTheOpenSourceReplacesItThroughTmp) {
    const auto source = dir / "rec.hk";
    auto attachments = open(source, recorderFile());
    attachments.comment->rtf = "{\\rtf1 changed}";
    bool sawTmp = false;
    WriteOptions options;
    // The callback runs during the copy, so it sees whether the data is going into rec.hk.tmp
    // rather than straight into the open source.
    options.progress = [&](std::uint64_t, std::uint64_t) {
        sawTmp = std::filesystem::exists(dir / "rec.hk.tmp");
        return true;
    };
    // The same file under another spelling of its name.
    ASSERT_TRUE(writeRecording(dir / "." / "rec.hk", record, attachments, options));
    EXPECT_TRUE(sawTmp);
    EXPECT_FALSE(std::filesystem::exists(dir / "rec.hk.tmp"));
    // Only rec.hk is left; the temporary file replaced it and nothing remains beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    auto reread = readRecording(source);
    ASSERT_TRUE(reread) << reread.error();
    EXPECT_EQ(reread->attachments.comment->rtf, "{\\rtf1 changed}");
    // The record reads its stream from the new file.
    auto data = record.dataSource();
    ASSERT_TRUE(data);
    Bytes first(16);
    // The offset is read from record after the save, so an offset kept from the old file would
    // show here as wrong bytes.
    ASSERT_TRUE(readExactAt(**data, record.dataOffset(), first));
    EXPECT_EQ(first, Bytes(patternBytes(16, 7)));
}

TEST_F(HkWriter, RefusesASectionIntoTheOpenSourceFile) {
    const auto source = dir / "rec.hk";
    const Bytes original = recorderFile();
    const auto attachments = open(source, original);
    // A hard link is a second name for the same file. The writer must therefore compare files, not
    // path strings, and the message names the path it was given.
    std::filesystem::create_hard_link(source, dir / "link.hk");
    WriteOptions options;
    options.extent = Extent::Selection;
    options.selectionEnd = 0.5;
    for (const auto& name : {source, dir / "link.hk"}) {
        const Status saved = writeRecording(name, record, attachments, options);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), sectionIntoOpenFileMessage(name));
    }
    // Neither refused save touched the source bytes.
    EXPECT_EQ(test::readBytes(source), original);
}

TEST_F(HkWriter, CancelledCopyFailsSilentlyAndKeepsTheOldFile) {
    const auto attachments = open(dir / "in.hk", recorderFile());
    const auto target = dir / "out.hk";
    test::writeBytes(target, Bytes{1, 2, 3});
    WriteOptions options;
    std::uint64_t seenTotal = 0;
    // Returning false on the first progress call cancels the copy; total is the stream's byte
    // count.
    options.progress = [&](std::uint64_t, std::uint64_t total) {
        seenTotal = total;
        return false;
    };
    const Status saved = writeRecording(target, record, attachments, options);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.kind(), ErrorKind::Cancelled);
    // A cancel is told apart by its kind and carries an empty message, so a caller can stay
    // silent.
    EXPECT_EQ(saved.error(), "");
    EXPECT_EQ(seenTotal, validStreamHeader(3).RecordedBytes);
    // The old target keeps its three bytes, no .tmp file remains, and record still points at its
    // first source.
    EXPECT_EQ(test::readBytes(target), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.hk.tmp"));
    EXPECT_EQ(record.sourceFile(), dir / "in.hk");
}

TEST_F(HkWriter, NothingToSaveWithoutData) {
    // record was never opened, so there is nothing to write and no file appears.
    const Status saved = writeRecording(dir / "x.hk", record, {});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), kNothingToSaveMessage);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.hk"));
}

TEST_F(HkWriter, UncreatableFileGivesTheCreateMessage) {
    open(dir / "in.hk", oscilloscopeFile());
    // The parent directory does not exist, so creation fails, and the message names the full
    // target path.
    const auto target = dir / "missing" / "x.hk";
    const Status saved = writeRecording(target, record, {});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), createFailedMessage(target));
}

} // namespace
} // namespace harvik
