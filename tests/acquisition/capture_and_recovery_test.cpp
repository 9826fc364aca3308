// Sweep captures (a stop during the answer wait, a failed read-back) and the recovery of an
// interrupted recorder run from its swap file and sidecar.

#include "acquisition/recovery.h"
#include "acquisition/sidecar.h"
#include "acquisition/sweep_capture.h"
#include "recordings/hk_recording.h"
#include "stream_check.h"
#include "support/files.h"

namespace harvik::acquisition {
namespace {

// Builds a one-channel scope setup: channel 0 on range 5, 100000 samples per second, 5000 samples
// of which 500 precede the trigger, with trigger kind 1 on channel 0. The caller picks the level
// code; the tests pass the 0.5 V code, a level the signal never reaches, or 0 with the trigger
// kind then cleared.
OscAcqSettings scopeSettings(std::uint16_t level) {
    OscAcqSettings s;
    s.Enabled[0] = 1;
    s.Range[0] = 5;
    s.Rate = 100000;
    s.Length = 5000;
    s.PreTrigger = 500;
    s.Edge = 1;
    s.TriggerKind = 1;
    s.TriggerChannel = 0;
    s.TriggerLevel = level;
    return s;
}

// Collects what a capture's completion handler delivers, so a test can check both how many times
// it fired and what it got.
struct Completion {
    std::atomic<int> calls{0};
    SweepResult result; // written by the worker before calls is raised
    // The handler captures `this`, so the Completion must outlive the capture's worker; each test
    // keeps it alive until after wait() or stop().
    std::function<void(SweepResult)> handler() {
        return [this](SweepResult r) {
            // The result is stored before the atomic increment, so a thread that reads calls as 1
            // also sees the stored result.
            result = std::move(r);
            ++calls;
        };
    }
};

TEST(SweepCaptureTest, TriggeredSweepArrivesWithItsSamples) {
    SimRig rig;
    SweepCapture capture(rig.session->link());
    // The trigger level is the converter code for 0.5 V on range 5 of channel 0, through the first
    // converter path.
    OscAcqSettings settings = scopeSettings(device::VoltsToCode(
        rig.session->calibration(), 5, 0, 0.5, device::ConverterPath::First, true));
    Completion done;
    ASSERT_TRUE(capture.startScope(settings, rig.session->calibration(), false, done.handler()));
    capture.wait();
    ASSERT_EQ(done.calls, 1);
    ASSERT_TRUE(done.result.status) << done.result.status.error();
    const Sweep& sweep = done.result.sweep;
    EXPECT_EQ(sweep.header, settings);
    ASSERT_EQ(sweep.samples.size(), settings.TotalBytes);
    // Converts sample j of channel 0 to volts; it dereferences the optional unchecked, so j must
    // stay inside the sweep.
    const auto volts = [&](std::uint64_t j) {
        return *sweepVolts(sweep.header, sweep.samples, 0, j);
    };
    // With a 0.1 V margin around the 0.5 V level, the last pre-trigger sample (index 499) must be
    // at or below 0.6 V and sample 500 above 0.4 V, so the crossing lands at the pre-trigger
    // position.
    EXPECT_LE(volts(settings.PreTrigger - 1), 0.6);
    EXPECT_GT(volts(settings.PreTrigger), 0.4);
}

TEST(SweepCaptureTest, StopDuringTheAnswerWaitEndsAsCancelled) {
    SimRig rig;
    SweepCapture capture(rig.session->link());
    // A level code this near the top of the range keeps the capture waiting for the device's
    // answer, so the stop below always arrives during that wait.
    OscAcqSettings settings = scopeSettings(0xFFF0); // never crossed
    Completion done;
    ASSERT_TRUE(capture.startScope(settings, rig.session->calibration(), false, done.handler()));
    // The pause gives the worker time to send the start and enter the answer wait before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The checks that follow have no wait() between them and the stop, so stop() must already have
    // ended the run and called the handler once.
    capture.stop();
    EXPECT_FALSE(capture.running());
    ASSERT_EQ(done.calls, 1);
    EXPECT_EQ(done.result.status.kind(), ErrorKind::Cancelled) << "a stop is no failure";
}

TEST(SweepCaptureTest, FailedReadBackIsReportedNeverShown) {
    SimRig rig;
    SweepCapture capture(rig.session->link());
    OscAcqSettings settings = scopeSettings(0);
    // A free-running sweep needs no trigger, so the run reaches the read-back that the injected
    // fault breaks.
    settings.TriggerKind = 0;
    rig.device->injectFault(sim::Fault::ShortRead, 1); // the first read-back chunk
    Completion done;
    ASSERT_TRUE(capture.startScope(settings, rig.session->calibration(), false, done.handler()));
    capture.wait();
    ASSERT_EQ(done.calls, 1);
    ASSERT_FALSE(done.result.status);
    EXPECT_EQ(done.result.status.kind(), ErrorKind::Device);
    EXPECT_FALSE(done.result.status.error().empty());
    // On a failed read-back the sweep carries no samples, so no partial data reaches the display.
    EXPECT_TRUE(done.result.sweep.samples.empty());
}

TEST(RecoveryTest, InterruptedRunIsRecoveredFromWhatReachedTheDisk) {
    SimRig rig;
    const auto swap = rig.folder / "Swap.swp";
    const auto snapshot = rig.folder / "crashed";
    std::filesystem::create_directories(snapshot);
    StreamRecorder recorder(rig.session->link(), smallRing());
    StreamAcqSettings settings;
    settings.Enabled[1] = settings.Enabled[2] = settings.Enabled[4] = 1;
    settings.Rate = 20000;
    settings.Interval = 5000;
    StreamCallbacks callbacks;
    std::atomic<bool> copied{false};
    // newData can fire many times; exchange() lets only the first call past 200000 written bytes
    // take the copy.
    callbacks.newData = [&](std::uint64_t written, std::uint64_t) {
        // A power loss after a few writes: the disk holds the swap file and the sidecar.
        if (written > 200000 && !copied.exchange(true)) {
            // The swap file is copied before its sidecar, and only this pair is placed in the
            // snapshot folder that recovery later searches.
            std::filesystem::copy_file(swap, snapshot / "Swap.swp");
            std::filesystem::copy_file(sidecarPathFor(swap), snapshot / "Swap.swp.side");
        }
    };
    ASSERT_EQ(recorder.start(settings, rig.session->calibration(), swap, false, callbacks),
              kStreamOk);
    ASSERT_TRUE(eventually([&] { return copied.load(); }));
    recorder.stop();
    recorder.wait();

    // The search looks in the snapshot, not in the rig folder where the recorder kept writing
    // after the copy.
    const auto found = findInterruptedRecording(snapshot);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, RecordingKind::Recorder);
    const auto out = rig.folder / "recovered.hk";
    ASSERT_TRUE(recoverInterruptedRecording(*found, out).ok());
    auto loaded = readRecording(out);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const StreamAcqSettings& h = loaded->streamHeader;
    // The recovered header's byte count must equal the size of the copied swap file, so recovery
    // takes the length from what is on disk, not from the recorder's final count.
    EXPECT_EQ(h.RecordedBytes, std::filesystem::file_size(snapshot / "Swap.swp"));
    EXPECT_EQ(h.Order, recorder.summary().settings.Order);
    std::vector<std::uint8_t> stream(h.RecordedBytes);
    ASSERT_TRUE(readExactAt(*loaded->source, loaded->dataOffset, stream).ok());
    // The run has no trigger, so the copied bytes must match the simulator's stream from its first
    // byte.
    EXPECT_TRUE(stream == rig.generatedStream(0, stream.size()));

    discardInterruptedRecording(*found);
    // Once discarded, the interrupted run is no longer offered.
    EXPECT_FALSE(findInterruptedRecording(snapshot));
}

TEST(RecoveryTest, SwapFileWithoutSidecarOrDataIsNotOffered) {
    test::TempDir folder;
    // An empty folder offers nothing, and a swap file with no sidecar and no valid data is not
    // offered either.
    EXPECT_FALSE(findInterruptedRecording(folder.path()));
    test::writeFile(folder / "Swap.swp", "stray bytes");
    EXPECT_FALSE(findInterruptedRecording(folder.path()));
}

} // namespace
} // namespace harvik::acquisition
