/*
 * Drives the run state machine through fakes and checks the order of what it asks of the engine
 * and the window. The fixture's clock advances only through advance, which also fires the
 * control's timer. complete hands the control a finished sweep, as the engine would. The engine
 * and window fakes append names to one shared log, and bus notifications are logged as "N" plus
 * their number. Each test then compares that log, the messages shown and the signal record's state
 * with the sequence a user's clicks and keys should produce.
 */
#include "run_fakes.h"
#include "scope/run_control.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace harvik::scope {
namespace {

using Log = std::vector<std::string>;

class RunControlTest : public ::testing::Test {
protected:
    RunControlTest() {
        // The subscription is kept in a member, so every notification raised during a test lands
        // in the log in order.
        listening = bus.subscribe(app::rank::MainWindow, [this](app::Notification n) {
            log.push_back("N" + std::to_string(static_cast<int>(n)));
        });
    }

    // Timed steps, such as the delayed sweep start or the no-trigger alarm, happen only when the
    // timer fires after the clock has moved.
    void advance(std::int64_t ms) {
        clock.now += ms;
        control.onTimer();
    }
    // Length 1000 at Rate 1000 makes each sweep last one second, which the run-time checks rely
    // on.
    void complete(bool failed = false, std::uint32_t totalBytes = 4000) {
        SweepCompletion c;
        c.failed = failed;
        c.sweep.header.Length = 1000;
        c.sweep.header.Rate = 1000;
        c.sweep.header.TotalBytes = totalBytes;
        // The engine is marked idle before the completion is delivered, as a real finished sweep
        // would leave it.
        engine.sweepBusy = false;
        control.sweepCompleted(c);
    }
    // A finished continuous oscilloscope run that left unsaved data.
    void runOnce() {
        control.clickRun();
        advance(50);
        complete();
        control.keyF11();
        // Clearing the log lets the calling test see only what follows the stopped run. The record
        // still holds the unsaved sweep.
        log.clear();
    }

    // Declaration order matters: the log and the record come first because the fakes hold
    // references to them, and control is built last from all the others.
    Log log;
    testing::FakeClock clock;
    testing::FakeEngine engine{log};
    SignalRecord record;
    testing::FakeHost host{log, record};
    app::NotificationBus bus;
    app::Subscription listening;
    RunControl control{engine, host, clock, bus, record};
};

TEST_F(RunControlTest, SingleRunAcquiresOneSweepAndReturnsToIdle) {
    // A single run keeps its own button pressed and locks the Run button until it ends.
    control.clickSingle();
    EXPECT_TRUE(control.singleDown());
    EXPECT_FALSE(control.runEnabled());
    // The sweep starts only 50 ms after the click; 49 ms is not enough.
    advance(49);
    EXPECT_EQ(std::ranges::count(log, "oscStart"), 0);
    advance(1);
    complete();
    // The run's start-up steps come before the single sweep, and the run ends with one final
    // notification.
    EXPECT_EQ(log, (Log{"prepare", "beforeUserRun", "reset", "N2", "N0", "oscStart", "showSweep",
                        "N2", "N1"}));
    EXPECT_FALSE(control.singleDown());
    EXPECT_FALSE(control.running());
    EXPECT_EQ(record.state(), DataSourceState::Sweep);
    EXPECT_TRUE(record.unsavedData());
    // Back at idle the control needs no timer.
    EXPECT_FALSE(control.nextDeadline().has_value());
}

TEST_F(RunControlTest, ContinuousRunAnnouncesItsStartOnceAndStopsOnF11) {
    // F9 starts a continuous run. Each completed sweep schedules the next one 50 ms later.
    control.keyF9();
    advance(50);
    complete();
    advance(50);
    complete();
    advance(50);
    engine.sweepBusy = true;
    control.keyF11(); // a sweep is under way: the engine is asked to stop it
    // The buttons stay locked until the engine confirms that the stopped sweep has ended.
    EXPECT_FALSE(control.buttonsAcceptClicks());
    complete(true); // the stopped sweep reports its cancellation: no message
    EXPECT_EQ(log, (Log{"prepare", "beforeUserRun", "reset", "N2", "N0", "oscStart", "showSweep",
                        "N2", "oscStart", "showSweep", "N2", "oscStart", "oscStop", "N1"}));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(control.buttonsAcceptClicks());
}

TEST_F(RunControlTest, StopBetweenSweepsEndsAtOnce) {
    control.clickRun();
    advance(50);
    complete();
    log.clear();
    // With no sweep under way, stopping needs no engine call and ends the run at once.
    control.clickRun(); // the pressed button stops
    EXPECT_EQ(log, (Log{"N1"}));
    EXPECT_FALSE(control.runDown());
    // The run timer is disarmed, so no further sweep is started.
    EXPECT_FALSE(control.timerArmed(RunTimer::Run));
}

TEST_F(RunControlTest, TheSaveQuestionGuardsUnsavedData) {
    struct Case {
        const char* name;
        SaveAnswer answer;
        bool saveSucceeds;
        bool starts;
        Log log;
    };
    // Each case gives the answer to the save question, whether the save works, whether the run
    // then starts, and the opening of the expected log.
    const Case cases[] = {
        {"cancel", SaveAnswer::Cancel, true, false, {"ask"}},
        {"yes, save fails or is cancelled", SaveAnswer::Yes, false, false, {"ask", "save"}},
        {"yes, saved", SaveAnswer::Yes, true, true, {"ask", "save", "prepare"}},
        {"no", SaveAnswer::No, true, true, {"ask", "prepare"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        runOnce();
        ASSERT_TRUE(record.unsavedData());
        host.answer = c.answer;
        host.saveSucceeds = c.saveSucceeds;
        control.clickRun();
        // Only the opening of the log is compared, because a run that starts goes on to log many
        // more steps.
        const Log head(log.begin(), log.begin() + std::min(log.size(), c.log.size()));
        EXPECT_EQ(head, c.log);
        EXPECT_EQ(control.runDown(), c.starts);
        // A refused start leaves the previous sweep and its unsaved mark untouched.
        if (!c.starts) {
            EXPECT_TRUE(record.unsavedData());
            EXPECT_EQ(record.state(), DataSourceState::Sweep);
        }
        // The started run is stopped, so the next case's runOnce begins from idle rather than
        // stopping a running run.
        if (c.starts)
            control.keyF11();
    }
}

// The question follows the record's own flag: data saved outside the run (a fast save, Save
// as) are not asked about again at the next run.
TEST_F(RunControlTest, DataSavedBetweenRunsAreNotAskedAbout) {
    // Cancel is set as the answer, so the run would stay stopped if the question were asked.
    runOnce();
    host.answer = SaveAnswer::Cancel;
    record.savedInFull("/data/Saved.hk", nullptr, 0); // saved from the File menu
    control.clickRun();
    EXPECT_EQ(std::ranges::count(log, "ask"), 0);
    EXPECT_TRUE(control.runDown());
}

TEST_F(RunControlTest, NoQuestionWhenTheOptionIsOff) {
    runOnce();
    // With the option off, the unsaved sweep is discarded without a question.
    host.ask = false;
    control.clickRun();
    EXPECT_EQ(std::ranges::count(log, "ask"), 0);
    EXPECT_TRUE(control.runDown());
}

TEST_F(RunControlTest, AFailedSweepReadStopsWithTheDeviceMessage) {
    // A failure that is not the result of a stop ends the run with the device read message under
    // the aborted caption.
    control.clickRun();
    advance(50);
    complete(true);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], (RunMessage{kAbortedCaption, sweepReadText()}));
    EXPECT_FALSE(control.runDown());
    EXPECT_EQ(log.back(), "N1");
}

TEST_F(RunControlTest, FrameRunStoresEveryFrameAndLocksTheOtherModes) {
    // Frame mode hides the single-run button.
    ASSERT_TRUE(control.selectMode(RecordingKind::Frames));
    EXPECT_FALSE(control.singleVisible());
    control.clickRun();
    // While frames are recorded, the channels and the other modes are locked, and switching mode
    // is refused.
    EXPECT_FALSE(control.channelSwitchesAcceptClicks());
    EXPECT_FALSE(control.modeEnabled(RecordingKind::Oscilloscope));
    EXPECT_FALSE(control.selectMode(RecordingKind::Recorder));
    for (int i = 0; i < 3; ++i) {
        advance(50);
        complete();
    }
    EXPECT_EQ(record.state(), DataSourceState::LiveFrames);
    // Each stored frame is recorded in the record's table as a cumulative end offset.
    EXPECT_EQ(record.frames().endOffsets(), (std::vector<std::uint64_t>{4315, 2 * 4315, 3 * 4315}));
    EXPECT_EQ(record.currentFrame(), 3u);
    // Three one-second sweeps make 3 s of run time, given in days.
    EXPECT_DOUBLE_EQ(control.totalRunDays(), 3.0 / 86400);
    control.keyF11();
    EXPECT_TRUE(control.modeEnabled(RecordingKind::Oscilloscope));

    // Once the run has stopped, paging to frame 2 shows it and makes it the record's current
    // frame.
    control.selectFrame(2);
    EXPECT_EQ(log.back(), "showFrame 2");
    EXPECT_EQ(record.currentFrame(), 2u);
}

// The run control keeps no copy of the data state: the frames it stores and pages through, the
// frame shown and the unsaved mark it asks about are the record's, through a run, a save, a
// recording loaded behind it and the next run.
TEST_F(RunControlTest, TheFramesAndTheFrameShownAreTheRecords) {
    // The mode is left in the fixture's record for the whole test, across the run, the save and
    // the loaded recording.
    control.selectMode(RecordingKind::Frames);
    control.clickRun();
    for (int i = 0; i < 2; ++i) {
        advance(50);
        complete();
    }
    // The third sweep is appended to the table but not drawn, because the user is looking at frame
    // 1.
    control.selectFrame(1); // paged back during the run: the next frame is stored, not shown
    advance(50);
    complete();
    control.keyF11();
    EXPECT_EQ(record.state(), DataSourceState::LiveFrames);
    EXPECT_EQ(record.frames().endOffsets(), (std::vector<std::uint64_t>{4315, 2 * 4315, 3 * 4315}));
    EXPECT_EQ(record.currentFrame(), 1u);
    EXPECT_EQ(std::ranges::count(log, "showSweep"), 2);
    EXPECT_TRUE(record.unsavedData());

    // A full save turns the live frames into file frames.
    record.savedInFull("/data/Frames.hk", nullptr, 0);
    EXPECT_EQ(record.state(), DataSourceState::FileFrames);
    control.selectFrame(3);
    EXPECT_EQ(log.back(), "showFrame 3");
    EXPECT_EQ(record.currentFrame(), 3u);

    // A longer recording opened at its fourth frame.
    record.reset();
    // The record is replaced behind the control's back. recordingReplaced tells the control to
    // take its state from the new record.
    record.openedFile(RecordingKind::Frames, "/data/Other.hk", nullptr, 0);
    record.frames() = FrameTable({100, 200, 300, 400, 500});
    record.setCurrentFrame(4);
    control.recordingReplaced();
    EXPECT_TRUE(control.chartHasData());
    log.clear();
    // Selecting the frame already shown, or one past the table's end, does nothing.
    control.selectFrame(4); // shown already
    control.selectFrame(6); // beyond the recording
    EXPECT_TRUE(log.empty());
    control.selectFrame(5);
    EXPECT_EQ(log, (Log{"showFrame 5"}));
    EXPECT_EQ(record.currentFrame(), 5u);

    // The loaded data are saved: the next run starts without the question, on an empty table.
    host.answer = SaveAnswer::Cancel;
    // The loaded recording counts as saved, so no question is asked and the run clears the table.
    control.clickRun();
    EXPECT_EQ(std::ranges::count(log, "ask"), 0);
    EXPECT_EQ(record.state(), DataSourceState::LiveFrames);
    EXPECT_EQ(record.frames().count(), 0u);
    EXPECT_EQ(record.currentFrame(), 0u);
    advance(50);
    complete();
    EXPECT_EQ(record.frames().count(), 1u);
    EXPECT_EQ(record.currentFrame(), 1u);
}

// The automatic save after a stop reads the record's state: data cleared from the record in
// the meantime are not saved.
TEST_F(RunControlTest, TheAutomaticSaveSkipsARecordClearedAfterTheStop) {
    // With automatic save on, a stopped run would normally be saved once the timer fires.
    control.setAutoSave(true);
    runOnce();
    // Clearing the record after the stop means the timer finds nothing to save.
    record.reset();
    advance(RunControl::kAutoSaveMs);
    EXPECT_TRUE(host.autoSaves.empty());
    control.recordingReplaced();
    EXPECT_FALSE(control.chartHasData());
}

// Each frame here reports 0x80000000 bytes. The second would take the frame area past what its
// offsets can hold, so it is refused before being appended.
TEST_F(RunControlTest, TheFrameAreaStopsBeforeItsOffsetsOverflow) {
    control.selectMode(RecordingKind::Frames);
    control.clickRun();
    advance(50);
    complete(false, 0x80000000u);
    advance(50);
    complete(false, 0x80000000u);
    EXPECT_EQ(std::ranges::count(log, "appendFrame"), 1);
    EXPECT_EQ(record.frames().count(), 1u);
    ASSERT_EQ(host.messages.size(), 1u);
    // The run ends with the swap-file write message.
    EXPECT_EQ(host.messages[0], (RunMessage{kAbortedCaption, swapWriteText("/data/Swap.swp")}));
    EXPECT_FALSE(control.runDown());
    EXPECT_FALSE(control.running());
}

TEST_F(RunControlTest, AFailedFrameWriteStops) {
    control.selectMode(RecordingKind::Frames);
    control.clickRun();
    // Appending the first frame fails, so the run stops without drawing it.
    host.appendSucceeds = false;
    advance(50);
    complete();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, kAbortedCaption);
    EXPECT_EQ(std::ranges::count(log, "N2"), 1); // only the reset's
    EXPECT_FALSE(control.running());
}

TEST_F(RunControlTest, StartFailuresShowTheirMessagesAndReleaseTheButton) {
    struct Case {
        RecordingKind mode;
        bool swapCreates;
        std::uint32_t streamResult;
        std::string text;
    };
    // A frame run fails when the swap file cannot be created. A recorder's stream start result of
    // 5 reports the same swap message, while result 3 reports a system object error with its code.
    const Case cases[] = {
        {RecordingKind::Frames, false, 0, swapCreateText("/data/Swap.swp")},
        {RecordingKind::Recorder, true, 5, swapCreateText("/data/Swap.swp")},
        {RecordingKind::Recorder, true, 3, systemObjectText(3)},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        log.clear();
        control.selectMode(c.mode);
        host.swapCreates = c.swapCreates;
        engine.startResult = c.streamResult;
        control.clickRun();
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], (RunMessage{kStartFailedCaption, c.text}));
        EXPECT_FALSE(control.runDown());
        // A failed start never announces a running state and leaves no timer armed.
        EXPECT_EQ(std::ranges::count(log, "N0"), 0);
        EXPECT_FALSE(control.nextDeadline().has_value());
    }
    // Only the first bytes of the message are compared.
    EXPECT_EQ(systemObjectText(3).substr(0, 50),
              std::string("Не удалось создать объект ядра (код ошибки 0003)").substr(0, 50));
}

TEST_F(RunControlTest, ModeChangeDuringASweepContinuesAsAFrameRun) {
    control.clickRun();
    advance(50);
    log.clear();
    // Changing mode mid-sweep is accepted. The sweep is stopped and the run goes on in the new
    // mode.
    ASSERT_TRUE(control.selectMode(RecordingKind::Frames));
    complete(true);
    advance(50);
    // The restart skips beforeUserRun, and the cancelled sweep shows no message. The frame run
    // creates its swap file, then starts its first sweep 50 ms later.
    EXPECT_EQ(log,
              (Log{"oscStop", "N1", "prepare", "reset", "N2", "createSwap", "N0", "oscStart"}));
    EXPECT_TRUE(control.runDown());
    EXPECT_EQ(record.state(), DataSourceState::LiveFrames);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RunControlTest, ModeChangeBetweenSweepsContinuesAtOnce) {
    control.clickRun();
    advance(50);
    complete();
    log.clear();
    // With no sweep under way, the new mode starts straight away.
    ASSERT_TRUE(control.selectMode(RecordingKind::Recorder));
    EXPECT_EQ(log, (Log{"N1", "prepare", "reset", "N2", "streamStart", "N0"}));
    EXPECT_EQ(record.state(), DataSourceState::LiveStream);
}

TEST_F(RunControlTest, TriggerChangeRestartsTheSweepWithoutAnnouncingAStop) {
    host.trigger = true;
    control.clickRun();
    // The sweep starts at 1050 on the fake clock. It may wait 40 ms, the engine's expected time,
    // plus 1000 ms for a trigger.
    advance(50); // sweep started; no-trigger interval 40 + 1000 ms
    clock.now += 100;
    control.triggerChanged();
    // A second change while a restart is pending is absorbed.
    control.triggerChanged(); // one restart pending at a time
    log.clear();
    // The stop comes at 1050 + 1040 = 2090, not 1040 ms after the trigger change at 1150.
    advance(939);
    EXPECT_TRUE(log.empty());
    advance(1);
    EXPECT_EQ(log, (Log{"oscStop"}));
    // The cancelled sweep's completion starts the next sweep 50 ms later with no message.
    complete(true); // the stopped sweep: no message while restarting
    advance(50);
    EXPECT_EQ(log, (Log{"oscStop", "oscStart"}));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RunControlTest, NoTriggerTurnsTheButtonRedUntilASweepArrives) {
    host.trigger = true;
    control.clickRun();
    advance(50);
    // The sweep starts at 1050 and the alarm is due at 2090; here the clock stands at 2089.
    advance(1039);
    EXPECT_FALSE(control.noTriggerAlarm());
    advance(1);
    EXPECT_TRUE(control.noTriggerAlarm());
    // An arriving sweep clears the alarm.
    complete();
    EXPECT_FALSE(control.noTriggerAlarm());
}

TEST_F(RunControlTest, RecorderRunFollowsTheStreamAndSavesItsHeader) {
    host.trigger = true;
    control.selectMode(RecordingKind::Recorder);
    control.clickRun();
    EXPECT_TRUE(control.running());
    EXPECT_FALSE(control.channelSwitchesAcceptClicks());
    // A recorder's no-trigger alarm waits for the pre-trigger, 500 samples at 1000 Hz (0.5 s),
    // plus 1 s, which is 1500 ms.
    advance(1499);
    EXPECT_FALSE(control.noTriggerAlarm());
    advance(1); // pre-trigger 500 samples at 1 kHz + 1 s
    EXPECT_TRUE(control.noTriggerAlarm());

    // The first data clear the alarm, unlock the channel switches and follow the end.
    control.streamData(2000, 1.0);
    EXPECT_FALSE(control.noTriggerAlarm());
    EXPECT_TRUE(control.channelSwitchesAcceptClicks());
    EXPECT_TRUE(host.lastFollow.followEnd);
    control.streamData(5000, 0.3); // scrolled back before (2000 - 1000) / 2000
    EXPECT_FALSE(host.lastFollow.followEnd);
    // The shrink ratio is (2000 − 1) / (5000 − 1). Run time is 5000 samples at 1 kHz, which is 5
    // s.
    EXPECT_DOUBLE_EQ(host.lastFollow.shrinkRatio, 1999.0 / 4999);
    EXPECT_DOUBLE_EQ(control.totalRunDays(), 5.0 / 86400);

    control.keyF11();
    StreamEnd end;
    end.samples = 5200;
    // After F11 the stream's end brings a last display update with the final sample count,
    // followed by the stop notification.
    control.streamEnded(end);
    EXPECT_EQ(log, (Log{"prepare", "beforeUserRun", "reset", "N2", "streamStart", "N0",
                        "showStream 2000", "N2", "showStream 5000", "N2", "streamStop",
                        "streamFinished", "showStream 5200", "N1"}));
    EXPECT_FALSE(host.lastFollow.followEnd) << "the last update keeps the view scrolled back";
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(record.state(), DataSourceState::LiveStream);
}

TEST_F(RunControlTest, RecorderEndsReportTheirFirstError) {
    struct Case {
        std::uint32_t readError, writeError, streamResult;
        std::string text;
    };
    // The read error takes precedence, then the write error, reported as a swap-file write
    // failure, then the stream's own result.
    const Case cases[] = {
        {0x1F, 7, 0x1F, streamReadText(0x1F)},
        {0, 7, 7, swapWriteText("/data/Swap.swp")},
        {0, 0, 8, streamReadText(8)},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        control.selectMode(RecordingKind::Recorder);
        control.clickRun();
        StreamEnd end;
        end.readError = c.readError;
        end.writeError = c.writeError;
        end.streamResult = c.streamResult;
        control.streamEnded(end);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], (RunMessage{kAbortedCaption, c.text}));
        // Each case starts a fresh run after the previous case has stopped.
        EXPECT_FALSE(control.running());
    }
    EXPECT_EQ(streamReadText(8).substr(0, 96),
              std::string("Не удалось произвести чтение данных из устройства (код ошибки 00000008)")
                  .substr(0, 96));
}

TEST_F(RunControlTest, RecorderRestartsInPlaceAfterATriggerChange) {
    host.trigger = true;
    control.selectMode(RecordingKind::Recorder);
    control.clickRun();
    control.triggerChanged();
    log.clear();
    // The recorder's restart also waits the 1500 ms no-trigger interval before stopping the
    // stream.
    advance(1500);
    EXPECT_EQ(log, (Log{"streamStop"}));
    control.streamEnded({});
    // The stream restarts in place, so the run is neither reported as stopped nor announced again.
    EXPECT_EQ(log, (Log{"streamStop", "streamStart"})); // no N1, no N0
    EXPECT_TRUE(control.running());

    // A restart that cannot start says so, and nothing else.
    control.triggerChanged();
    advance(1500);
    // The restart's start fails with 5, so only the start-failed message appears and the stream's
    // result 8 is not reported.
    engine.startResult = 5;
    StreamEnd end;
    end.streamResult = 8;
    control.streamEnded(end);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, kStartFailedCaption);
    EXPECT_FALSE(control.running());
}

TEST_F(RunControlTest, AutomaticSaveWritesOneFileOnceTheStopHasCompleted) {
    const test::TempDir temp;
    const auto dir = temp / "Harvik";
    host.data = dir;
    control.setAutoSave(true);

    control.selectMode(RecordingKind::Recorder);
    control.clickRun();
    control.streamData(100, 1.0);
    // The save waits for the stream's end, however long the timer runs.
    control.keyF11(); // the stream end has not come yet
    advance(500);
    EXPECT_TRUE(host.autoSaves.empty());
    control.streamEnded({});
    // The automatic save fires once the stop has completed and the timer runs. It takes its name
    // from the fake clock's local time, and the Data folder is created.
    advance(500);
    ASSERT_EQ(host.autoSaves.size(), 1u);
    EXPECT_EQ(host.autoSaves[0], dir / "Data" / "Harvik 26.01.05 07-03-09.hk");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Data"));
    // A saved recording is not saved again on later ticks.
    advance(500);
    EXPECT_EQ(host.autoSaves.size(), 1u);

    // A run stopped before any data arrived saves nothing.
    control.clickRun();
    control.keyF11();
    control.streamEnded({});
    advance(500);
    EXPECT_EQ(host.autoSaves.size(), 1u);
}

} // namespace
} // namespace harvik::scope
