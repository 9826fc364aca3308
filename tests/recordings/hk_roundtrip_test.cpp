// Reading a file, moving it into the signal record and writing it again keeps every chunk:
// byte for byte where the record keeps it as it is, and field for field where the read modes
// decide.

#include "hk_test_files.h"
#include "recordings/hk_recording.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace harvik {
namespace {

using namespace harvik::testing;

// Combines the temporary directory with the recording kind: 0 oscilloscope, 1 frames, 2 recorder.
class RoundTrip : public test::TempDirTest, public ::testing::WithParamInterface<int> {
protected:
    Bytes original() const {
        const int kind = GetParam();
        return kind == 0 ? oscilloscopeFile() : kind == 1 ? frameFile() : recorderFile();
    }
};

TEST_P(RoundTrip, WritingWhatWasReadGivesTheSameChunks) {
    const auto source = dir / "in.hk";
    const auto target = dir / "out.hk";
    // Goes through the disk on both sides, so the path reader, applyTo and the path writer are all
    // exercised.
    test::writeBytes(source, original());
    auto loaded = readRecording(source);
    ASSERT_TRUE(loaded) << loaded.error();
    SignalRecord record;
    auto attachments = applyTo(record, std::move(*loaded));
    ASSERT_TRUE(attachments) << attachments.error();
    ASSERT_TRUE(writeRecording(target, record, *attachments));

    auto expected = splitChunks(original());
    // Offset 41 is the total run time double in the values chunk. It is not kept for oscilloscope
    // recordings, so the writer writes eight zero bytes there.
    if (GetParam() == 0) // an oscilloscope recording carries no total run time
        std::fill_n(expected[0].payload.begin() + 41, 8, 0);
    const auto written = splitChunks(test::readBytes(target));
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(written[i], expected[i]) << "chunk " << expected[i].id;
    // No temporary file is left next to the target after the write.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.hk.tmp"));
}

TEST_P(RoundTrip, AFullSaveMakesTheWrittenFileTheSource) {
    const auto source = dir / "in.hk";
    const auto target = dir / "out.hk";
    test::writeBytes(source, original());
    auto loaded = readRecording(source);
    ASSERT_TRUE(loaded);
    SignalRecord record;
    auto attachments = applyTo(record, std::move(*loaded));
    ASSERT_TRUE(attachments);
    // With unsaved data the write is a full save. Afterwards the flag is cleared and the target
    // becomes the record's source.
    record.setUnsavedData(true);
    ASSERT_TRUE(writeRecording(target, record, *attachments));
    EXPECT_FALSE(record.unsavedData());
    EXPECT_EQ(record.sourceFile(), target);
    // The source is removed, so anything still read from it later would fail. The reread and
    // showFrame prove the record now points at the new file.
    std::filesystem::remove(source);
    auto reread = readRecording(target);
    ASSERT_TRUE(reread) << reread.error();
    EXPECT_EQ(record.dataOffset(), reread->dataOffset);
    if (GetParam() == 1) {
        // Frame 3 (50 samples) is read from the file just written.
        ASSERT_TRUE(record.showFrame(3));
        EXPECT_EQ(record.sweep()->header.Length, 50u);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip, ::testing::Values(0, 1, 2));

TEST(HkRecords, DefinitionsComeFromTheCatalogueFirstAndOnceEach) {
    // a and b use the same sensor "X", missing names a sensor found nowhere, and l is input L with
    // probe "P".
    ChannelSettings a;
    a.channel = 0;
    a.sensorId = "X";
    ChannelSettings b = a;
    b.channel = 4;
    ChannelSettings missing = a;
    missing.channel = 5;
    missing.sensorId = "NOWHERE";
    ChannelSettings l;
    l.channel = kInputLChannel;
    l.sensorId = "P";
    sensors::SensorCatalogue catalogue;
    catalogue.categories.push_back({});
    sensors::Sensor fromCatalogue;
    fromCatalogue.id = "X";
    fromCatalogue.unit = "kPa";
    catalogue.categories[0].sensors.push_back(fromCatalogue);
    RecordedDefinitions recorded;
    recorded.sensors.push_back(fromCatalogue);
    recorded.sensors[0].unit = "bar";
    sensors::Probe probe;
    probe.id = "P";
    recorded.probes.push_back(probe);
    const std::vector<ChannelSettings> channels{a, b, missing, l};

    const auto d =
        definitionsFor(channels, RecordingKind::Recorder, {&catalogue, nullptr, &recorded});
    ASSERT_EQ(d.sensors.size(), 1u);
    EXPECT_EQ(d.sensors[0].unit, "kPa");
    ASSERT_EQ(d.probes.size(), 1u);
    // An oscilloscope recording takes no probes. Without a catalogue the recorded definition is
    // used, so the unit is "bar".
    EXPECT_TRUE(definitionsFor(channels, RecordingKind::Oscilloscope, {nullptr, nullptr, &recorded})
                    .probes.empty());
    EXPECT_EQ(definitionsFor(channels, RecordingKind::Oscilloscope, {nullptr, nullptr, &recorded})
                  .sensors[0]
                  .unit,
              "bar");
}

TEST(HkRecords, ReadModesDecideWhichChannelSettingsAreTaken) {
    auto loaded = readRecording(std::make_unique<MemoryByteSource>(oscilloscopeFile()), "r.hk");
    ASSERT_TRUE(loaded);
    SignalRecord record;
    ChannelSettings current;
    current.channel = 3;
    current.VisibleMarkerBox = true;
    current.Color = 0x123456;
    current.SeriesWidth = 5;
    current.markerBox.left = 0.4;
    current.markerBox.top = 0.6;
    current.signalBox.EnabledMove = false;
    // The record already has a channel 3. The file's channel 3 is matched to it and is its second
    // entry after applyTo.
    record.channels().push_back(current);
    record.values().Frec = 7;
    ApplyOptions options;
    options.modes.rmReadPrm = false;
    options.modes.rmAxisAddPrm = false;
    options.modes.rmOscRuler = false;
    auto attachments = applyTo(record, std::move(*loaded), options);
    ASSERT_TRUE(attachments);
    // With rmOscRuler off no ruler or ruler settings are taken, but the comment still is.
    EXPECT_FALSE(attachments->ruler);
    EXPECT_FALSE(attachments->rulerSettings);
    EXPECT_TRUE(attachments->comment);
    // Frec keeps the record's 7 while WinStr is taken from the file, so rmReadPrm off does not
    // cover every value.
    EXPECT_EQ(record.values().Frec, 7);
    EXPECT_EQ(record.values().WinStr, 0.25);
    // The channel list follows the file's three channels, not the record's one.
    ASSERT_EQ(record.channels().size(), 3u);
    const ChannelSettings& c = record.channels()[1];
    EXPECT_EQ(c.caption, "Channel 4");
    EXPECT_TRUE(c.VisibleMarkerBox);       // rmAxisAddPrm off: kept
    EXPECT_FALSE(c.signalBox.EnabledMove); // box flags kept too
    EXPECT_EQ(c.Color, 0x123456u);         // rmAxisSecPrm off: kept
    EXPECT_EQ(c.SeriesWidth, 5);
    // The stored marker box has left and top of -1, so the box keeps the record's position and
    // takes the stored width of 90.
    EXPECT_EQ(c.markerBox.left, 0.4); // stored -1: the box keeps its place
    EXPECT_EQ(c.markerBox.Width, 90); // but takes its stored size
    EXPECT_EQ(c.signalBox.left, 0.1);
    // An oscilloscope file leaves the record in the sweep state.
    EXPECT_EQ(record.state(), DataSourceState::Sweep);
}

TEST(HkRecords, ChannelDefinitionsAreMergedIntoTheCatalogue) {
    auto loaded = readRecording(std::make_unique<MemoryByteSource>(oscilloscopeFile()), "r.hk");
    ASSERT_TRUE(loaded);
    sensors::SensorCatalogue catalogue;
    SignalRecord record;
    ApplyOptions options;
    options.sensorCatalogue = &catalogue;
    // The sensor "S1" from the recorded definitions is added to the empty catalogue, and the
    // channel keeps its reference to it.
    ASSERT_TRUE(applyTo(record, std::move(*loaded), options));
    EXPECT_NE(catalogue.findSensor("S1"), nullptr);
    EXPECT_EQ(record.channels()[0].sensorId, "S1");
}

} // namespace
} // namespace harvik
