// The current recording's lifecycle: runs, opened and saved files, frame paging, and the
// reset that clears the data and deletes the swap file.

#include "frame_data.h"
#include "recordings/recording_kind.h"
#include "recordings/signal_record.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace harvik {
namespace {

using testing::appendFrame;
using testing::sampleFrame;

// Each row pairs a state with the one kind it belongs to, or with none. Each row is also checked
// against all three kinds, so stateMatchesKind must be true exactly for that row's kind. The value
// cast from 6 must map to no kind.
TEST(RecordingKindAndState, GoTogether) {
    using K = RecordingKind;
    using S = DataSourceState;
    const struct {
        S state;
        std::optional<K> kind;
    } table[] = {
        {S::None, std::nullopt},           {S::Sweep, K::Oscilloscope},
        {S::LiveFrames, K::Frames},        {S::FileFrames, K::Frames},
        {S::LiveStream, K::Recorder},      {S::FileStream, K::Recorder},
        {static_cast<S>(6), std::nullopt},
    };
    for (const auto& row : table) {
        EXPECT_EQ(kindOfState(row.state), row.kind) << int(row.state);
        for (K kind : {K::Oscilloscope, K::Frames, K::Recorder})
            EXPECT_EQ(stateMatchesKind(kind, row.state), row.kind == kind)
                << int(row.state) << " " << int(kind);
    }
    EXPECT_EQ(liveState(K::Oscilloscope), S::Sweep);
    EXPECT_EQ(liveState(K::Frames), S::LiveFrames);
    EXPECT_EQ(liveState(K::Recorder), S::LiveStream);
    // The oscilloscope has no separate file state; both its live and its file state are Sweep.
    EXPECT_EQ(fileState(K::Oscilloscope), S::Sweep);
    EXPECT_EQ(fileState(K::Frames), S::FileFrames);
    EXPECT_EQ(fileState(K::Recorder), S::FileStream);
    EXPECT_EQ(toRecordingKind(2), K::Recorder);
    EXPECT_FALSE(toRecordingKind(3));
}

// A byte source that tells when it is closed.
class WatchedSource : public ByteSource {
public:
    // Sets the caller's flag from its destructor, so a test can see when SignalRecord destroys the
    // source it owns. The flag is held by reference and must outlive the source.
    WatchedSource(std::vector<std::uint8_t> bytes, bool& closed)
        : inner_(std::move(bytes)), closed_(closed) {}
    ~WatchedSource() override { closed_ = true; }
    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        return inner_.readAt(offset, out);
    }
    std::uint64_t size() override { return inner_.size(); }

private:
    MemoryByteSource inner_;
    bool& closed_;
};

class SignalRecordTest : public test::TempDirTest {
protected:
    // Claims a slot in the test's own folder, so the record's swap path is dir / "Swap.swp" and no
    // two tests share a swap file.
    void SetUp() override {
        auto slot = SwapFileSlot::claim(dir);
        ASSERT_TRUE(slot) << slot.error();
        record.setSwapSlot(std::move(*slot));
    }

    // A live frame run that has written two frames to the swap file.
    void liveFrameRun() {
        record.beginRun(RecordingKind::Frames);
        frames = {sampleFrame(2, 30, 4), sampleFrame(5, 12, 8)};
        std::vector<std::uint8_t> area;
        for (const Sweep& f : frames)
            appendFrame(area, record.frames(), f);
        test::writeBytes(record.swapPath(), area);
        record.values().totalRunTime = 0.5;
        // The run holds unsaved data, which reset and savedInFull are checked to clear.
        record.setUnsavedData(true);
    }

    SignalRecord record;
    std::vector<Sweep> frames;
};

TEST_F(SignalRecordTest, RunStartsInTheLiveStateOfItsKind) {
    for (RecordingKind kind :
         {RecordingKind::Oscilloscope, RecordingKind::Frames, RecordingKind::Recorder}) {
        record.beginRun(kind);
        EXPECT_EQ(record.kind(), kind);
        EXPECT_EQ(record.state(), liveState(kind));
    }
}

TEST_F(SignalRecordTest, LiveFramesAreReadFromTheSwapFile) {
    liveFrameRun();
    // Frame numbers start at 1: showFrame(2) shows frames[1] and showFrame(1) shows frames[0].
    // sampleCount follows the shown frame's 12 samples.
    ASSERT_TRUE(record.showFrame(2));
    EXPECT_EQ(record.currentFrame(), 2u);
    ASSERT_TRUE(record.sweep());
    EXPECT_EQ(record.sweep()->header, frames[1].header);
    EXPECT_EQ(record.sweep()->samples, frames[1].samples);
    EXPECT_EQ(record.sampleCount(), 12u);
    ASSERT_TRUE(record.showFrame(1));
    EXPECT_EQ(record.sweep()->samples, frames[0].samples);
}

TEST_F(SignalRecordTest, FrameThatCannotBeReadLeavesNoSweep) {
    liveFrameRun();
    ASSERT_TRUE(record.showFrame(1));
    // Only two frames exist, so frame 3 fails, and the failed call also drops the sweep shown
    // before it.
    EXPECT_FALSE(record.showFrame(3));
    EXPECT_FALSE(record.sweep());
    std::filesystem::resize_file(record.swapPath(), 400); // frame 1 comes short now
    // Frame 1 was read successfully at the start of this test, so it now fails only because
    // showFrame reads the swap file again on each call.
    EXPECT_FALSE(record.showFrame(1));
    EXPECT_FALSE(record.sweep());
}

TEST_F(SignalRecordTest, ResetClearsTheDataAndDeletesTheSwapFile) {
    liveFrameRun();
    ASSERT_TRUE(record.showFrame(1));
    ChannelSettings secondary;
    secondary.channel = 5;
    secondary.caption = "Вторичка";
    record.channels().push_back(secondary);
    record.channelOn()[5] = true;
    record.values().Frec = 50000;
    ASSERT_TRUE(std::filesystem::exists(record.swapPath()));

    // The settings filled in above let the checks below tell data, which reset clears, from
    // settings, which it keeps.
    record.reset();
    EXPECT_EQ(record.state(), DataSourceState::None);
    EXPECT_FALSE(std::filesystem::exists(record.swapPath()));
    EXPECT_FALSE(record.sweep());
    EXPECT_EQ(record.frames().count(), 0u);
    EXPECT_EQ(record.currentFrame(), 0u);
    EXPECT_EQ(record.streamHeader(), StreamAcqSettings{});
    EXPECT_EQ(record.values().totalRunTime, 0);
    EXPECT_FALSE(record.unsavedData());
    EXPECT_TRUE(record.sourceFile().empty());
    EXPECT_EQ(record.dataOffset(), 0u);
    EXPECT_FALSE(record.dataSource());
    EXPECT_EQ(record.sampleCount(), 0u);
    // The oscilloscope's settings are not data.
    EXPECT_EQ(record.channels().size(), 1u);
    EXPECT_TRUE(record.channelOn()[5]);
    EXPECT_EQ(record.values().Frec, 50000);
    // The slot stays this instance's for the next run.
    EXPECT_EQ(record.swapPath(), dir / "Swap.swp");
}

TEST_F(SignalRecordTest, OpenedStreamKeepsItsSourceUntilReset) {
    bool closed = false;
    // reset first, so openedFile starts from state None and not from anything the fixture's slot
    // set up.
    record.reset();
    record.setStreamHeader(testing::validStreamHeader(2));
    record.openedFile(RecordingKind::Recorder, dir / "run.hk",
                      std::make_unique<WatchedSource>(std::vector<std::uint8_t>(64), closed), 1234);
    EXPECT_EQ(record.state(), DataSourceState::FileStream);
    EXPECT_EQ(record.sourceFile(), dir / "run.hk");
    EXPECT_EQ(record.dataOffset(), 1234u);
    // 2000 samples cannot fit in the source's 64 bytes, so this count comes from the stream header
    // set above.
    EXPECT_EQ(record.sampleCount(), 2000u);
    // dataSource lends the owned source and keeps ownership: it stays open until reset destroys it
    // and sets the flag.
    auto source = record.dataSource();
    ASSERT_TRUE(source);
    EXPECT_EQ((*source)->size(), 64u);

    record.reset();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(record.sourceFile().empty());
}

TEST_F(SignalRecordTest, OpenedFramesAreReadFromTheSourceAtItsDataOffset) {
    const std::vector<Sweep> fileFrames = {sampleFrame(1, 40, 1), sampleFrame(3, 8, 2)};
    // The 500 filler bytes sit in front of the frame area in place of a file header. Passing 500
    // as the data offset makes the table's offsets, which count from the area, land on the frames.
    std::vector<std::uint8_t> file(500, 0xAB);
    FrameTable table;
    std::vector<std::uint8_t> area;
    for (const Sweep& f : fileFrames)
        appendFrame(area, table, f);
    file.insert(file.end(), area.begin(), area.end());

    record.reset();
    // The frame table is copied in before opening; openedFile itself gets no table.
    record.frames() = table;
    record.openedFile(RecordingKind::Frames, dir / "frames.hk",
                      std::make_unique<MemoryByteSource>(file), 500);
    EXPECT_EQ(record.state(), DataSourceState::FileFrames);
    ASSERT_TRUE(record.showFrame(2));
    EXPECT_EQ(record.sweep()->samples, fileFrames[1].samples);
}

TEST_F(SignalRecordTest, OpenedSweepNeedsNoSource) {
    bool closed = false;
    record.reset();
    // showSweep supplies the sweep before opening. For an oscilloscope recording, openedFile
    // destroys the given source at once and records offset 0, not 99.
    record.showSweep(sampleFrame(2, 10, 0));
    record.openedFile(RecordingKind::Oscilloscope, dir / "one.hk",
                      std::make_unique<WatchedSource>(std::vector<std::uint8_t>{}, closed), 99);
    EXPECT_EQ(record.state(), DataSourceState::Sweep);
    EXPECT_TRUE(closed);
    EXPECT_EQ(record.dataOffset(), 0u);
    EXPECT_EQ(record.sourceFile(), dir / "one.hk");
    EXPECT_EQ(record.sampleCount(), 10u);
    EXPECT_FALSE(record.showFrame(1)); // a sweep has no frames
}

TEST_F(SignalRecordTest, FullSaveOfALiveRunMovesItToTheSavedFile) {
    liveFrameRun();
    bool closed = false;
    // Saving a live run in full moves it to its kind's file state. The swap file is deleted, the
    // frame table and the new source are kept, and the data counts as saved.
    record.savedInFull(dir / "saved.hk",
                       std::make_unique<WatchedSource>(std::vector<std::uint8_t>(10), closed), 300);
    EXPECT_EQ(record.state(), DataSourceState::FileFrames);
    EXPECT_FALSE(std::filesystem::exists(record.swapPath()));
    EXPECT_EQ(record.sourceFile(), dir / "saved.hk");
    EXPECT_EQ(record.dataOffset(), 300u);
    EXPECT_FALSE(record.unsavedData());
    EXPECT_EQ(record.frames().count(), 2u);
    EXPECT_FALSE(closed);
}

TEST_F(SignalRecordTest, FullSaveOfAFileRecordingSwitchesTheSource) {
    bool oldClosed = false;
    bool newClosed = false;
    record.reset();
    record.openedFile(RecordingKind::Recorder, dir / "old.hk",
                      std::make_unique<WatchedSource>(std::vector<std::uint8_t>{}, oldClosed), 10);
    // For a recording already in a file, the old source is destroyed and the new one kept, with
    // its own path and offset.
    record.savedInFull(dir / "new.hk",
                       std::make_unique<WatchedSource>(std::vector<std::uint8_t>{}, newClosed), 20);
    EXPECT_EQ(record.state(), DataSourceState::FileStream);
    EXPECT_TRUE(oldClosed);
    EXPECT_FALSE(newClosed);
    EXPECT_EQ(record.sourceFile(), dir / "new.hk");
    EXPECT_EQ(record.dataOffset(), 20u);
}

TEST_F(SignalRecordTest, LiveStreamIsReadFromTheSwapFile) {
    record.beginRun(RecordingKind::Recorder);
    // The 12 bytes go straight to the swap path. In a live state dataSource opens that file and
    // reads from offset 0.
    std::ofstream(record.swapPath()) << "stream bytes";
    auto source = record.dataSource();
    ASSERT_TRUE(source) << source.error();
    EXPECT_EQ((*source)->size(), 12u);
    EXPECT_EQ(record.dataOffset(), 0u);
}

TEST(SignalRecordWithoutSwap, LiveDataNeedASwapFile) {
    // No fixture and no setSwapSlot: the swap path is empty, so a live run gets an error instead
    // of a data source.
    SignalRecord record;
    record.beginRun(RecordingKind::Recorder);
    EXPECT_TRUE(record.swapPath().empty());
    EXPECT_FALSE(record.dataSource());
    record.reset(); // nothing to delete
    EXPECT_EQ(record.state(), DataSourceState::None);
}

} // namespace
} // namespace harvik
