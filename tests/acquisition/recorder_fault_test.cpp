// Recorder runs that end abnormally: each ends with its own message and keeps every byte that
// came from the device and fits the file, exactly as the simulator sent it.

#include "stream_check.h"

namespace harvik::acquisition {
namespace {

// Channels 0 and 3 on range 5 at 20000 samples per second, with 100 pre-trigger samples; by
// default there is no trigger and both level codes are 0.
StreamAcqSettings twoChannels(std::uint8_t triggerKind = 0, std::uint16_t level = 0) {
    StreamAcqSettings s;
    s.Enabled[0] = s.Enabled[3] = 1;
    s.Range[0] = s.Range[3] = 5;
    s.Rate = 20000;
    s.Interval = 5000;
    s.PreTrigger = 100;
    s.Edge = 1;
    s.TriggerKind = triggerKind;
    s.Level1 = s.Level2 = level;
    return s;
}

// Each test gets a fresh simulated rig and a swap path inside the rig's temporary folder.
class RecorderFault : public ::testing::Test {
protected:
    // Builds a recorder with the given tuning for this one call, runs it until `target` bytes are
    // written or it ends by itself, and returns a copy of its summary before the recorder is
    // destroyed.
    StreamSummary run(RecorderTuning tuning, StreamAcqSettings settings, std::uint64_t target) {
        StreamRecorder recorder(rig.session->link(), std::move(tuning));
        return recordUntil(recorder, settings, rig, swap, target);
    }
    // Joins caption and text with '|' for substring checks; a run with no end message, as after a
    // plain stop, gives an empty string.
    std::string message(const StreamSummary& s) const {
        const auto m = streamEndMessage(s.end, s.readError, s.writeError, s.streamResult, swap);
        return m ? m->caption + "|" + m->text : "";
    }

    SimRig rig;
    // This member is initialised from rig.folder, so it depends on rig being declared above it.
    std::filesystem::path swap = rig.folder / "Swap.swp";
};

TEST_F(RecorderFault, DisconnectEndsTheRunAndKeepsEverythingReceived) {
    rig.device->injectFault(sim::Fault::Disconnect, 20);
    // A target of 2^40 bytes is never reached, so only the injected fault can end this run.
    const StreamSummary s = run(smallRing(), twoChannels(), std::uint64_t{1} << 40);
    EXPECT_EQ(s.end, StreamEnd::ReadFailed);
    EXPECT_EQ(s.readError, static_cast<int>(sim::SimStatus::NoDevice));
    EXPECT_EQ(s.streamResult, s.readError);
    EXPECT_EQ(s.settings.RecordedBytes, s.receivedBytes) << "every byte received is in the file";
    // The disconnect is injected after 20 reads, and each of those 20 whole blocks must have
    // reached the file.
    EXPECT_EQ(s.settings.RecordedBytes, 20 * s.settings.BlockBytes);
    // The device's status code appears in the message as its unsigned 32-bit hex form.
    EXPECT_NE(message(s).find("(код ошибки FFFFFFFC)"), std::string::npos) << message(s);
    expectGeneratedStream(rig, s, swap);
}

// The simulator's settings pull the cable one second after the start and plug it back at three:
// the run ends keeping every byte of that second; once the device is back, the same session
// records again without a restart.
TEST(RecorderUnplug, PlannedUnplugKeepsTheBytesAndTheReplugRecordsAgain) {
    SimRig rig("idle4,unplug=1,replug=3");
    const auto swap = rig.folder / "Swap.swp";
    StreamAcqSettings settings = twoChannels();
    StreamRecorder first(rig.session->link(), smallRing());
    // recordUntil takes the settings by reference, and the run writes its counts into them.
    const StreamSummary lost = recordUntil(first, settings, rig, swap, std::uint64_t{1} << 40);
    EXPECT_EQ(lost.end, StreamEnd::ReadFailed);
    EXPECT_EQ(lost.readError, static_cast<int>(sim::SimStatus::NoDevice));
    EXPECT_EQ(lost.settings.RecordedBytes, lost.receivedBytes);
    // At 20000 samples per second, one second is 20000 samples; the run must keep nearly all of
    // the second before the unplug and no more than it.
    EXPECT_GT(lost.settings.RecordedSamples, 19000u) << "nearly a second at 20 kHz";
    EXPECT_LE(lost.settings.RecordedSamples, 20000u);
    expectGeneratedStream(rig, lost, swap);

    // After the unplug the link reports itself detached, and the same link object is opened again
    // instead of starting a new session.
    EXPECT_FALSE(rig.session->link().attached());
    ASSERT_TRUE(rig.session->link().open(3000).ok()) << "the device is back at 3 s";
    // The first run wrote its counts into `settings`, so a fresh copy is built before the second
    // run.
    settings = twoChannels();
    StreamRecorder second(rig.session->link(), smallRing());
    // A second swap file keeps the first run's file from being overwritten before it is checked.
    const auto swap2 = rig.folder / "Swap2.swp";
    const StreamSummary again = recordUntil(second, settings, rig, swap2, 100000);
    EXPECT_EQ(again.end, StreamEnd::Stopped);
    expectGeneratedStream(rig, again, swap2);
}

TEST_F(RecorderFault, ShortReadsMoveTheRingByTheBytesReceived) {
    // Three short reads are queued, with the arguments 1, 0 and 3.
    for (int after : {1, 0, 3})
        rig.device->injectFault(sim::Fault::ShortRead, after);
    const StreamSummary s = run(smallRing(), twoChannels(), 300000);
    EXPECT_EQ(s.end, StreamEnd::Stopped);
    // If the ring moved by the requested length rather than by the bytes actually received, the
    // stream check would find lost or repeated bytes.
    expectGeneratedStream(rig, s, swap);
}

TEST_F(RecorderFault, StalledWriterEndsAsAnOverrunWithoutStoringOverwrittenBytes) {
    RecorderTuning tuning = smallRing();
    // A 256 KiB ring, where the reader waits only 50 ms for room, fills during the writer's first
    // 300 ms stall.
    tuning.ringBytes = 256 * 1024;
    tuning.overrunWaitMs = 50;
    // A plain bool is enough because only the writer thread touches it.
    bool stalled = false; // writer thread only
    tuning.beforeFileWrite = [&stalled] {
        if (!std::exchange(stalled, true))
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    const StreamSummary s = run(std::move(tuning), twoChannels(), std::uint64_t{1} << 40);
    EXPECT_EQ(s.end, StreamEnd::Overrun);
    // An overrun ends with the write-failure code in writeError.
    EXPECT_EQ(s.writeError, kStreamWriteFailed);
    // How full the ring was at the last write depends on thread timing; it never holds more
    // than its size (overwritten bytes would show in the stream check below).
    EXPECT_LE(s.peakAvailable, 256u * 1024) << "never more than the ring holds";
    EXPECT_NE(message(s).find("не успевала"), std::string::npos) << message(s);
    expectGeneratedStream(rig, s, swap);
}

TEST_F(RecorderFault, SizeCapEndsWithItsOwnMessage) {
    RecorderTuning tuning = smallRing();
    // With a 100000-byte cap the file holds exactly 100000 bytes.
    tuning.sizeCap = 100000;
    const StreamSummary s = run(std::move(tuning), twoChannels(), std::uint64_t{1} << 40);
    EXPECT_EQ(s.end, StreamEnd::SizeCap);
    // The cap ends the run with the write-failure result, yet the message must name the size limit
    // and not a lack of free disk space.
    EXPECT_EQ(s.streamResult, kStreamWriteFailed);
    EXPECT_EQ(s.settings.RecordedBytes, 100000u);
    const std::string text = message(s);
    EXPECT_NE(text.find("предельного размера"), std::string::npos) << text;
    EXPECT_EQ(text.find("недостаточно свободного"), std::string::npos) << text;
    expectGeneratedStream(rig, s, swap);
}

TEST_F(RecorderFault, TriggerThatNeverComesWritesNothing) {
    StreamRecorder recorder(rig.session->link(), smallRing());
    // Trigger kind 1 with a level the signal never reaches keeps the recorder searching.
    StreamAcqSettings settings = twoChannels(1, 0xFFF0);
    StreamCallbacks callbacks;
    ASSERT_EQ(recorder.start(settings, rig.session->calibration(), swap, false, callbacks),
              kStreamOk);
    // Blocks came and the trigger is still searched for.
    ASSERT_TRUE(eventually([&] { return recorder.bytesFromDevice() > 0; }));
    EXPECT_TRUE(recorder.searching());
    recorder.stop();
    recorder.wait();
    const StreamSummary& s = recorder.summary();
    EXPECT_EQ(s.streamResult, kStreamOk);
    EXPECT_EQ(s.end, StreamEnd::Stopped);
    // Nothing read before the trigger is stored, so the swap file stays empty.
    EXPECT_EQ(s.settings.RecordedBytes, 0u);
    EXPECT_EQ(test::readBytes(swap).size(), 0u);
}

TEST_F(RecorderFault, NothingReceivedGivesCodeEight) {
    // A stall injected with argument 0 means no block ever arrives, and the run ends with the
    // nothing-received result.
    rig.device->injectFault(sim::Fault::Stall, 0);
    const StreamSummary s = run(smallRing(), twoChannels(), std::uint64_t{1} << 40);
    EXPECT_EQ(s.streamResult, kStreamNothingReceived);
    EXPECT_EQ(s.settings.RecordedBytes, 0u);
    EXPECT_NE(message(s).find("FFFFFFF7"), std::string::npos) << message(s);
}

TEST_F(RecorderFault, DeviceStateCacheTakesTheCommandsWords) {
    StreamAcqSettings settings = twoChannels();
    run(smallRing(), settings, 100000);
    const auto& cache = rig.session->link().stateCache();
    // The cached range word holds range 5 of channel 0 at bit 0 and range 5 of channel 3 at bit 9.
    EXPECT_EQ(cache.rangeWord(), (5u << 0) | (5u << 9));
}

TEST_F(RecorderFault, UnwritableFileFailsTheStart) {
    StreamRecorder recorder(rig.session->link(), smallRing());
    StreamAcqSettings settings = twoChannels();
    // The "missing" folder is never created, so the swap file cannot be opened.
    const int started = recorder.start(settings, rig.session->calibration(),
                                       rig.folder / "missing" / "Swap.swp", false, {});
    EXPECT_EQ(started, kStreamFileNotCreated);
    EXPECT_FALSE(recorder.running());
    // The start message is built from the returned code, and its text names the failed file
    // creation.
    EXPECT_NE(streamStartMessage(started, swap).text.find("Не удалось создать файл"),
              std::string::npos);
}

} // namespace
} // namespace harvik::acquisition
