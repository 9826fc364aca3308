// WAV export: one float channel per column at the given rate, the values as they are, read
// back through libsndfile; an unfinished file never appears.

#include "export/wav_writer.h"
#include "export_test_support.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>

namespace harvik::exporting {
namespace {

using namespace harvik::exporting::testing;
using test::readFile;

using WavWriterTest = test::TempDirTest;

struct SoundFile {
    SF_INFO info{};
    std::vector<double> frames; // interleaved
};

// If the file cannot be opened, the result keeps zeroed info and no frames; otherwise every frame
// is read as interleaved doubles.
SoundFile readSound(const std::filesystem::path& path) {
    SoundFile sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (file == nullptr)
        return sound;
    sound.frames.resize(static_cast<std::size_t>(sound.info.frames * sound.info.channels));
    sf_readf_double(file, sound.frames.data(), sound.info.frames);
    sf_close(file);
    return sound;
}

// Values a float holds exactly, far outside -1 ... 1: nothing is scaled or clipped.
const Rows kRows = {{0.5, -30000.25, 1}, {-1.5, 12.125, 0}, {0, 1e6, 255}, {3, -0.0625, 1}};

TEST_F(WavWriterTest, HoldsEveryColumnAsAFloatChannelAtTheRate) {
    const auto target = dir / "out.wav";
    auto writer = makeWavWriter(target, 3, 44100);
    ASSERT_TRUE(writer) << writer.error();
    // Blocks of 3 split the four rows into 3 + 1.
    ASSERT_TRUE(writeRows(**writer, kRows, 3));
    // The target does not exist until finish.
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_TRUE((*writer)->finish());

    const SoundFile sound = readSound(target);
    // A float WAV keeps the values unscaled, so they can be compared exactly below.
    EXPECT_EQ(sound.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(sound.info.channels, 3);
    EXPECT_EQ(sound.info.samplerate, 44100);
    ASSERT_EQ(sound.info.frames, static_cast<sf_count_t>(kRows.size()));
    for (std::size_t r = 0; r < kRows.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(sound.frames[r * 3 + c], kRows[r][c]) << r << "," << c;
    // Only out.wav is left, with no temporary beside it.
    EXPECT_EQ(test::filesIn(dir).size(), 1u);
}

TEST_F(WavWriterTest, AnUnfinishedFileLeavesTheOldOneAndNoTemporary) {
    const auto target = dir / "out.wav";
    std::ofstream(target) << "old";
    {
        auto writer = makeWavWriter(target, 3, 1000);
        ASSERT_TRUE(writer);
        // The writer is destroyed at the end of this scope without finish.
        ASSERT_TRUE(writeRows(**writer, kRows, 2));
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(test::filesIn(dir).size(), 1u);
}

TEST_F(WavWriterTest, RefusesNoChannelsARateBelowOneAndAMissingFolder) {
    // Zero channels, a rate of 0 and a missing folder are each refused, and no file is created.
    EXPECT_FALSE(makeWavWriter(dir / "a.wav", 0, 1000));
    EXPECT_FALSE(makeWavWriter(dir / "b.wav", 1, 0));
    EXPECT_FALSE(makeWavWriter(dir / "missing" / "c.wav", 1, 1000));
    EXPECT_TRUE(test::filesIn(dir).empty());
}

TEST_F(WavWriterTest, RefusesABlockOfTheWrongShape) {
    auto writer = makeWavWriter(dir / "out.wav", 2, 1000);
    ASSERT_TRUE(writer);
    const std::vector<double> values = {1, 2, 3};
    // Three values cannot form whole rows of two channels.
    EXPECT_FALSE((*writer)->write({values, 1}));
}

} // namespace
} // namespace harvik::exporting
