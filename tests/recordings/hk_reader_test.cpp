// The reader against files built straight from the byte layout: every kind, every chunk at its
// offsets, the tolerated variations (short and long chunks, unknown chunks, older stream header
// versions) and the files it must refuse.

#include "hk_test_files.h"
#include "recordings/hk_format.h"
#include "recordings/hk_recording.h"
#include "recordings/messages.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>


namespace harvik {
namespace {

using namespace harvik::testing;

using HkReaderFiles = test::TempDirTest;
using test::writeBytes;

// The fixed name "rec.hk" is what the expected messages are built from, so
// unsupportedFormatMessage("rec.hk") and readFailedMessage("rec.hk") can be compared with the
// reader's errors as whole strings.
Result<LoadedRecording> readBytes(Bytes bytes) {
    return readRecording(std::make_unique<MemoryByteSource>(std::move(bytes)), "rec.hk");
}

TEST(HkReader, OscilloscopeFileGivesTheSweepValuesChannelsAndAttachments) {
    // The expected values below follow the builders: for example channels[1] is channelRecord(3,
    // ""), so its range is 5 + 3 = 8, its caption is "Channel 4", its doubles are {0, 100, 10,
    // -10, 0.5, 0, 1} + 3 and its colour is 0xFF8000 + 3.
    auto loaded = readBytes(oscilloscopeFile());
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->kind, RecordingKind::Oscilloscope);
    ASSERT_TRUE(loaded->sweep);
    EXPECT_EQ(loaded->sweep->header, validSweepHeader(3));
    EXPECT_EQ(loaded->sweep->samples, patternBytes(validSweepHeader(3).TotalBytes, 1));
    // After an oscilloscope read nothing is kept open: the samples are already in memory. Compare
    // the frame file, whose source stays set.
    EXPECT_EQ(loaded->source, nullptr);

    const RecordingValues& v = loaded->values;
    // Every value here is the one valuesPayload(0.0089, 1000) writes. For an oscilloscope file the
    // length field is read as RecordOsc.
    EXPECT_EQ(v.SigMin, -0.001);
    EXPECT_EQ(v.SigMax, 0.0089);
    EXPECT_EQ(v.SigLenRec, 0.5);
    EXPECT_EQ(v.WinStr, 0.25);
    EXPECT_EQ(v.WinLen, 0.5);
    EXPECT_EQ(v.ZoomIndex, 12);
    EXPECT_EQ(v.totalRunTime, 1.5e-5);
    EXPECT_EQ(v.Frec, 100000);
    EXPECT_EQ(v.RecordOsc, 1000u);
    EXPECT_EQ(v.PreTriggerOsc, 100);
    EXPECT_TRUE(v.Trigger);
    EXPECT_TRUE(v.TriggerEdge);
    EXPECT_FALSE(v.TriggerType);
    EXPECT_EQ(v.TriggerCh, 3);
    EXPECT_EQ(v.TriggerAbsLev, 2.5);
    EXPECT_EQ(v.TriggerDifLev, "0.75");

    const ChannelTable& t = loaded->channels;
    EXPECT_EQ(t.activeTab, 2);
    EXPECT_EQ(t.channelOn,
              (ChannelSwitches{true, false, true, false, false, true, false, true, true}));
    ASSERT_EQ(t.channels.size(), 3u);
    const ChannelSettings& c = t.channels[1];
    EXPECT_EQ(c.channel, 3);
    EXPECT_EQ(c.caption, "Channel 4");
    EXPECT_EQ(c.range, 8.0);
    EXPECT_FALSE(c.inverted);
    EXPECT_EQ(c.signalBoxLevel, 1);
    EXPECT_EQ(c.StartPosition, 3.0);
    EXPECT_EQ(c.EndPosition, 103.0);
    EXPECT_EQ(c.Maximum, 13.0);
    EXPECT_EQ(c.Minimum, -7.0);
    EXPECT_EQ(c.Shift, 3.5);
    EXPECT_EQ(c.Scale, 4.0);
    EXPECT_EQ(c.AxisLayout, 1);
    EXPECT_TRUE(c.VisibleCaptionBox);
    EXPECT_FALSE(c.VisibleMarkerBox);
    EXPECT_EQ(c.SeriesWidth, 2);
    EXPECT_EQ(c.Color, 0xFF8003u);
    EXPECT_EQ(c.signalBoxOptions, 0x15);
    EXPECT_EQ(c.signalBox.left, 0.1);
    EXPECT_EQ(c.signalBox.Width, 120);
    EXPECT_EQ(c.signalBox.Anchors, 5);
    EXPECT_EQ(c.markerBox.left, -1.0);
    EXPECT_TRUE(c.captionShowsNumber);
    EXPECT_EQ(c.captionBox.top, 0.05);
    EXPECT_EQ(t.channels[0].sensorId, "S1");

    const RecordingAttachments& a = loaded->attachments;
    // Comes from definitionsPayload(false): one sensor, whose x2 is the fourth of the doubles {0,
    // 10, 0.5, 4.5}, and no probe.
    ASSERT_EQ(a.definitions.sensors.size(), 1u);
    EXPECT_EQ(a.definitions.sensors[0].id, "S1");
    EXPECT_EQ(a.definitions.sensors[0].unit, "bar");
    EXPECT_EQ(a.definitions.sensors[0].x2, 4.5);
    EXPECT_EQ(a.definitions.sensors[0].timeShiftMs, 0.25);
    EXPECT_TRUE(a.definitions.probes.empty());
    ASSERT_TRUE(a.ruler);
    // From rulerPayload. Its counts give 2 marks and 1 point, and valveTiming[i] is i * 0.5, so
    // entry 47 is 23.5.
    EXPECT_EQ(a.ruler->startPosition, 0.2);
    EXPECT_EQ(a.ruler->marks, (std::vector<double>{0.3, 0.4}));
    EXPECT_EQ(a.ruler->normalisedMarks, (std::vector<double>{0.35, 0.45}));
    ASSERT_EQ(a.ruler->points.size(), 1u);
    EXPECT_EQ(a.ruler->points[0].channel, -1);
    EXPECT_EQ(a.ruler->points[0].remark, "TDC");
    EXPECT_EQ(a.ruler->points[0].value, 3.25);
    EXPECT_EQ(a.ruler->CylinderOrder, "1-3-4-2");
    EXPECT_EQ(a.ruler->valveTiming[47], 23.5);
    ASSERT_TRUE(a.rulerTableBox);
    EXPECT_EQ(a.rulerTableBox->Width, 200);
    ASSERT_TRUE(a.rulerSettings);
    EXPECT_EQ(a.rulerSettings->teeth, 36);
    EXPECT_EQ(a.rulerSettings->imageBoxFlags, 3);
    ASSERT_TRUE(a.comment);
    EXPECT_EQ(a.comment->fontName, "Arial");
    EXPECT_EQ(a.comment->fontSize, 12);
    EXPECT_TRUE(a.comment->underline);
    EXPECT_EQ(a.comment->rtf, "{\\rtf1\\ansi Hello}");
    // Chunks 144, 176 and 192 are each built by viewPayload with the string "1-2".
    ASSERT_TRUE(a.secondaryView && a.efficacyView && a.comparisonView);
    EXPECT_EQ(a.secondaryView->cylinderOrder, "1-2");
    EXPECT_EQ(a.efficacyView->cylinderOrder, "1-2");
    EXPECT_EQ(a.comparisonView->cylinderOrder, "1-2");
}

TEST(HkReader, ChannelFlagsBelongToInputLAndChannelEight) {
    // recorderFile(5) adds a last record for channel 8 with flags 0x03 and threshold "1.5", and
    // channel 7 gets flags 0x18. The flags are expected on channel L and on channel 7
    // respectively.
    auto loaded = readBytes(recorderFile(5));
    ASSERT_TRUE(loaded) << loaded.error();
    const auto& channels = loaded->channels.channels;
    const ChannelSettings& l = channels.back();
    EXPECT_EQ(l.channel, kInputLChannel);
    EXPECT_TRUE(l.useAsAnalogue);
    EXPECT_TRUE(l.autoFirstCylinderMark);
    EXPECT_EQ(l.threshold, "1.5");
    const auto seventh = std::find_if(channels.begin(), channels.end(),
                                      [](const ChannelSettings& c) { return c.channel == 7; });
    // Channel 7 is present only if validStreamHeader(5) enables it, so this assertion guards the
    // checks that follow.
    ASSERT_NE(seventh, channels.end());
    EXPECT_TRUE(seventh->differentialInput);
    EXPECT_TRUE(seventh->amplifierX5);
    ASSERT_EQ(loaded->attachments.definitions.probes.size(), 1u);
    EXPECT_EQ(loaded->attachments.definitions.probes[0].id, "P1");
    // The probe's 2.5 is the second double of the "P1" entry in definitionsPayload(true).
    EXPECT_EQ(loaded->attachments.definitions.probes[0].thresholdVolts, 2.5);
}

TEST(HkReader, FrameFileKeepsTheAreaInTheFileAndReadsTheCurrentFrame) {
    const Bytes file = frameFile();
    auto loaded = readBytes(file);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->kind, RecordingKind::Frames);
    // The stored current frame 2 picks the second frame, the one with 200 samples (seed 11, two
    // bytes per sample, so 400 bytes). The number is therefore counted from one.
    EXPECT_EQ(loaded->frames.count(), 3u);
    EXPECT_EQ(loaded->currentFrame, 2u);
    ASSERT_TRUE(loaded->sweep);
    EXPECT_EQ(loaded->sweep->header.Length, 200u);
    EXPECT_EQ(loaded->sweep->samples, patternBytes(400, 11));
    // For frames the source stays open so that other frames can be read from the file later.
    ASSERT_NE(loaded->source, nullptr);
    // The frame area is the last chunk, so dataOffset is where it begins. Each frame has a
    // 315-byte header and two bytes per sample: 3 * 315 + 2 * 350 = 1645.
    EXPECT_EQ(file.size() - loaded->dataOffset, 3 * 315 + 2 * (100 + 200 + 50));
}

TEST(HkReader, CurrentFrameOutsideTheTableIsBroughtInside) {
    // The stored 9 is past the three frames, so it is clamped to the last one, whose length is 50.
    auto loaded = readBytes(frameFile(9));
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->currentFrame, 3u);
    EXPECT_EQ(loaded->sweep->header.Length, 50u);
}

TEST(HkReader, RecorderFileNotesWhereTheStreamBegins) {
    const Bytes file = recorderFile();
    auto loaded = readBytes(file);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->kind, RecordingKind::Recorder);
    EXPECT_EQ(loaded->streamHeader, validStreamHeader(3));
    const std::uint32_t bytes = validStreamHeader(3).RecordedBytes;
    // The stream chunk 114 is the last one and holds exactly RecordedBytes bytes, so the stream
    // starts that many bytes before the end of the file.
    EXPECT_EQ(loaded->dataOffset, file.size() - bytes);
    EXPECT_EQ(loaded->values.WindowRec, 1000u);
    EXPECT_EQ(loaded->values.PreTriggerRec, 100);
    // In a recorder file the length field of the values chunk is read as WindowRec, so RecordOsc
    // stays 0.
    EXPECT_EQ(loaded->values.RecordOsc, 0u);
}

TEST(HkReader, StreamHeaderVersionZeroLosesTheInputLDataFlag) {
    const std::uint16_t word = 0x0401 | kLogicWordAnalogue;
    // With stream header version 0 the analogue flag is cleared and the other bits (0x0401) are
    // kept. With version 1 the whole word is kept.
    auto old = readBytes(recorderFile(3, 0, word));
    ASSERT_TRUE(old) << old.error();
    EXPECT_EQ(old->streamHeader.LogicWord, 0x0401);
    auto current = readBytes(recorderFile(3, 1, word));
    ASSERT_TRUE(current) << current.error();
    EXPECT_EQ(current->streamHeader.LogicWord, word);
}

// A file with the values chunk replaced, and the chunk 200 inserted after the channels.
Bytes oscilloscopeWith(const Bytes& valuesChunk, bool unknownChunk) {
    // Chunk 0 is the values chunk. Inserting at index 2 puts the unknown chunk between channels
    // (80) and definitions (81).
    auto chunks = splitChunks(oscilloscopeFile());
    chunks[0].payload = valuesChunk;
    if (unknownChunk)
        chunks.insert(chunks.begin() + 2, ChunkBytes{200, 7, patternBytes(33, 4)});
    FileBuilder f;
    for (const ChunkBytes& c : chunks)
        f.chunk(c.id, c.version, c.payload);
    return f.bytes();
}

TEST(HkReader, ShortValuesChunkLeavesTheTriggerFieldsZero) {
    // The values chunk is 104 bytes: the trigger channel is at offset 68, the absolute level at
    // 69..76, the string's length byte at 77 and its ten characters at 78..87.
    Bytes values = valuesPayload(0.0089, 1000);
    values.resize(88);
    values[77] = 0; // the string's length byte lies within, its text is cut
    auto loaded = readBytes(oscilloscopeWith(values, false));
    ASSERT_TRUE(loaded) << loaded.error();
    // At 88 bytes the absolute level is still whole, so it is read as 2.5.
    EXPECT_EQ(loaded->values.TriggerAbsLev, 2.5);
    // At 68 bytes the chunk ends just before TriggerCh. The fields from there on are left zero or
    // empty, while PreTriggerOsc at 61..64 is still read.
    values.resize(68);
    loaded = readBytes(oscilloscopeWith(values, false));
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->values.TriggerAbsLev, 0.0);
    EXPECT_EQ(loaded->values.TriggerDifLev, "");
    EXPECT_EQ(loaded->values.TriggerCh, 0);
    EXPECT_EQ(loaded->values.PreTriggerOsc, 100);
}

TEST(HkReader, LongerChunksAndUnknownChunksAreSkipped) {
    Bytes values = valuesPayload(0.0089, 1000);
    // Bytes past the known 104 are ignored, so the 0xEE filler changes nothing.
    values.resize(120, 0xEE);
    auto loaded = readBytes(oscilloscopeWith(values, true));
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->values.TriggerDifLev, "0.75");
    EXPECT_EQ(loaded->channels.channels.size(), 3u);
    EXPECT_EQ(loaded->sweep->header, validSweepHeader(3));

    // Every other chunk grown by some bytes of a later version reads the same.
    FileBuilder grown;
    // Chunk 160 ends in the RTF text, which runs to the end of its chunk. Chunks 80 and 81 are
    // built from counted records. These three keep their size, and every other chunk, including
    // the samples, gets 13 extra bytes.
    for (ChunkBytes c : splitChunks(oscilloscopeFile())) {
        if (c.id != 160 && c.id != 80 && c.id != 81)
            c.payload.resize(c.payload.size() + 13, 0xAB);
        grown.chunk(c.id, c.version, c.payload);
    }
    auto again = readBytes(grown.bytes());
    ASSERT_TRUE(again) << again.error();
    auto plain = readBytes(oscilloscopeFile());
    EXPECT_EQ(again->attachments, plain->attachments);
    EXPECT_EQ(again->sweep->samples, plain->sweep->samples);
}

TEST(HkReader, RulerSideChunksCountOnlyAfterTheRuler) {
    // Chunk order: 0 values, 1 channels, 2 definitions, 3 ruler 129, 4 table box 130, 5 settings
    // 131, 6 to 9 views and comment, 10 header 96, 11 samples 112.
    auto chunks = splitChunks(oscilloscopeFile());
    const ChunkBytes settings = chunks[5];
    chunks.erase(chunks.begin() + 5);
    chunks.insert(chunks.begin() + 3, settings); // 131 before 129, 130 after it
    // The order becomes 81, 128, 131, 129, 130. The settings come before the ruler and are
    // dropped, the table box comes after it and is kept.
    chunks.insert(chunks.begin() + 3, ChunkBytes{128, 0, patternBytes(151, 3)});
    FileBuilder f;
    for (const ChunkBytes& c : chunks)
        f.chunk(c.id, c.version, c.payload);
    auto loaded = readBytes(f.bytes());
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_FALSE(loaded->attachments.rulerSettings);
    EXPECT_TRUE(loaded->attachments.rulerTableBox);
    EXPECT_TRUE(loaded->attachments.olderRuler.empty()); // a ruler chunk followed

    FileBuilder older;
    for (const ChunkBytes& c : splitChunks(oscilloscopeFile()))
        if (c.id == 129)
            older.chunk(128, 0, patternBytes(160, 3));
        else
            older.chunk(c.id, c.version, c.payload);
    loaded = readBytes(older.bytes());
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->attachments.olderRuler, patternBytes(151, 3));
    EXPECT_FALSE(loaded->attachments.ruler);
    // With no chunk 129 in the file, the table box chunk 130 is not taken either.
    EXPECT_FALSE(loaded->attachments.rulerTableBox);
}

// One file the reader must refuse and the exact message it must give.
struct RefusedCase {
    const char* name;
    Bytes file;
    std::string message;
};

Bytes withChunk(std::size_t index, ChunkBytes replacement) {
    // Index into the oscilloscope file's chunk list, not a chunk identifier.
    auto chunks = splitChunks(oscilloscopeFile());
    chunks[index] = std::move(replacement);
    FileBuilder f;
    for (const ChunkBytes& c : chunks)
        f.chunk(c.id, c.version, c.payload);
    return f.bytes();
}

Bytes without(const Bytes& file, std::uint16_t id) {
    // Drops every chunk with that identifier and keeps the rest in order.
    FileBuilder f;
    for (const ChunkBytes& c : splitChunks(file))
        if (c.id != id)
            f.chunk(c.id, c.version, c.payload);
    return f.bytes();
}

TEST(HkReader, RefusesFilesItCannotShowWithTheirMessages) {
    // Three messages: an unrecognised file, a structure that runs past its chunk, and a file with
    // no usable data.
    const std::string unsupported = unsupportedFormatMessage("rec.hk");
    const std::string damaged = readFailedMessage("rec.hk");
    const std::string noData(kProcessDataMessage);
    Bytes badMagic = oscilloscopeFile();
    badMagic[0] = 'X';
    OscAcqSettings badHeader = validSweepHeader(3);
    badHeader.GroupSize = 2;
    Bytes tooManyChannels = channelsPayload({channelRecord(1, "")});
    // The count byte says 2, but only one 261-byte record follows.
    tooManyChannels[0] = 2;
    Bytes tooManySensors = definitionsPayload(false);
    // Byte 1 is the probe count; it now says 1 although no probe data follows.
    tooManySensors[1] = 1;
    Bytes tooManyMarks = rulerPayload();
    // The mark count is at offset 34, after a byte, four doubles and another byte. Raising it to 3
    // makes the reader read past the chunk.
    tooManyMarks[34] = 3;
    const RefusedCase cases[] = {
        {"bad magic", badMagic, unsupported},
        {"first chunk 4", withChunk(0, {4, 0, valuesPayload(1, 1)}), unsupported},
        {"first chunk 257", withChunk(0, {257, 0, valuesPayload(1, 1)}), unsupported},
        {"second chunk not 80", withChunk(1, {81, 0, definitionsPayload(false)}), unsupported},
        {"only the magic", Bytes(kHkMagic.begin(), kHkMagic.end()), damaged},
        {"channel records past the chunk", withChunk(1, {80, 1, tooManyChannels}), damaged},
        {"sensor entries past the chunk", withChunk(2, {81, 0, tooManySensors}), damaged},
        {"marks past the chunk", withChunk(3, {129, 0, tooManyMarks}), damaged},
        {"no sweep header", without(oscilloscopeFile(), 96), noData},
        {"no samples", without(oscilloscopeFile(), 112), noData},
        {"no frame table", without(frameFile(), 97), noData},
        {"no stream", without(recorderFile(), 114), noData},
        {"invalid sweep header", withChunk(10, {96, 0, headerBytes(badHeader)}), noData},
        {"samples shorter than the header says", withChunk(11, {112, 0, patternBytes(10, 1)}),
         noData},
    };
    // Every refusal counts as a format error, not a file error, even when the message is the
    // damaged-file one.
    for (const RefusedCase& c : cases) {
        auto loaded = readBytes(c.file);
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(loaded.error(), c.message) << c.name;
        EXPECT_EQ(loaded.kind(), ErrorKind::Format) << c.name; // the content, not the disk
    }
}

// A file that is not there is the file's fault; a file whose bytes are wrong is the format's,
// whether it is read from disk or from memory.
TEST_F(HkReaderFiles, MissingFileIsAFileErrorAndMalformedOneAFormatError) {
    // The same bad-magic and magic-only files as above, this time read through the path overload.
    Bytes malformed = oscilloscopeFile();
    malformed[0] = 'X';
    writeBytes(dir / "bad.hk", malformed);
    writeBytes(dir / "cut.hk", Bytes(kHkMagic.begin(), kHkMagic.end()));
    const struct {
        const char* name;
        std::filesystem::path file;
        ErrorKind kind;
    } cases[] = {
        {"missing", dir / "missing.hk", ErrorKind::File},
        {"bad magic", dir / "bad.hk", ErrorKind::Format},
        {"only the magic", dir / "cut.hk", ErrorKind::Format},
    };
    for (const auto& c : cases) {
        auto loaded = readRecording(c.file);
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(loaded.kind(), c.kind) << c.name << ": " << loaded.error();
        // Every message names the path it was given.
        EXPECT_NE(loaded.error().find(c.file.string()), std::string::npos) << c.name;
    }
}

TEST(HkReader, FrameTableAndStreamMustFitTheirChunks) {
    // In the frame file, chunk 10 is the frame table (97) and chunk 11 is the area (113).
    auto chunks = splitChunks(frameFile());
    chunks[11].payload.resize(chunks[11].payload.size() - 1); // the area misses its last byte
    FileBuilder shortArea;
    for (const ChunkBytes& c : chunks)
        shortArea.chunk(c.id, c.version, c.payload);
    EXPECT_FALSE(readBytes(shortArea.bytes()));

    ByteWriter table;
    // Current frame 1 and two frames. The first ends at 515 = 315 + 200 (100 samples); the second
    // would take only 85 bytes, less than one header.
    table.u32le(1);
    table.u32le(2);
    table.u32le(515);
    table.u32le(600); // a frame shorter than its header
    chunks = splitChunks(frameFile());
    chunks[10].payload = std::move(table).take();
    FileBuilder tinyFrame;
    for (const ChunkBytes& c : chunks)
        tinyFrame.chunk(c.id, c.version, c.payload);
    EXPECT_FALSE(readBytes(tinyFrame.bytes()));

    StreamAcqSettings h = validStreamHeader(3);
    h.RecordedSamples = 2 * h.RecordedBytes; // more samples than the bytes hold
    chunks = splitChunks(recorderFile());
    // In the recorder file, chunk 10 is the stream header 98.
    chunks[10].payload = headerBytes(h);
    FileBuilder tooManySamples;
    for (const ChunkBytes& c : chunks)
        tooManySamples.chunk(c.id, c.version, c.payload);
    EXPECT_FALSE(readBytes(tooManySamples.bytes()));
}

// Every cut of a valid file, and every chunk length made larger than the file allows, is
// refused; nothing is left half-read.
class Truncation : public ::testing::TestWithParam<int> {};

Bytes fileOfKind(int kind) {
    // Parameter 0 is the oscilloscope file, 1 the frame file, anything else the recorder file.
    return kind == 0 ? oscilloscopeFile() : kind == 1 ? frameFile() : recorderFile();
}

TEST_P(Truncation, EveryShorterFileIsRefused) {
    const Bytes file = fileOfKind(GetParam());
    ASSERT_TRUE(readBytes(file));
    const auto chunks = splitChunks(file);
    // Cut at every chunk boundary and inside every header and small payload.
    std::vector<std::size_t> cuts;
    // Chunks start after the 8-byte magic. For the first chunk (104-byte payload) the cuts are
    // 8..55 and 119.
    std::size_t pos = 8;
    for (const ChunkBytes& c : chunks) {
        // Every byte of the 8-byte chunk header and up to 40 payload bytes. Cut i = 0 also ends
        // the file exactly at a chunk boundary.
        for (std::size_t i = 0; i < 8 + std::min<std::size_t>(c.payload.size(), 40); ++i)
            cuts.push_back(pos + i);
        cuts.push_back(pos + 8 + c.payload.size() - 1);
        pos += 8 + c.payload.size();
    }
    // Cuts inside the magic itself.
    for (std::size_t cut = 0; cut < 8; ++cut)
        cuts.push_back(cut);
    for (std::size_t cut : cuts) {
        auto loaded =
            readBytes(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(loaded) << "cut at " << cut;
    }
}

TEST_P(Truncation, EveryLengthBeyondTheFileIsRefused) {
    const Bytes file = fileOfKind(GetParam());
    std::size_t pos = 8;
    for (const ChunkBytes& c : splitChunks(file)) {
        Bytes corrupt = file;
        // One more than the bytes left after this chunk's header, for example file size 1000 and
        // pos 8 give 985. The loop also tries the largest possible length.
        const std::uint32_t beyond = static_cast<std::uint32_t>(file.size() - pos - 8 + 1);
        for (std::uint32_t length : {beyond, 0xFFFFFFFFu}) {
            // Rewrites the length field (bytes 4..7 of the chunk header) in little-endian order.
            // Only this chunk is corrupted, because corrupt is copied fresh for each chunk.
            for (int i = 0; i < 4; ++i)
                corrupt[pos + 4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
            auto loaded = readBytes(corrupt);
            ASSERT_FALSE(loaded) << "chunk " << c.id;
            EXPECT_EQ(loaded.error(), readFailedMessage("rec.hk")) << "chunk " << c.id;
        }
        pos += 8 + c.payload.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Truncation, ::testing::Values(0, 1, 2));

} // namespace
} // namespace harvik
