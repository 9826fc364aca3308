// What an opened recording brings back into the oscilloscope's channel and sweep settings.

#include "scope/record_channels.h"
#include "scope/record_sweep.h"

#include <gtest/gtest.h>

namespace harvik::scope {
namespace {

// A window set up one way saves a recording; a window set up another way opens it and must
// end up with the saving window's channels.
TEST(RecordChannels, AnOpenedRecordingBringsBackTheChannelsItWasSavedWith) {
    ChannelSetup saved;
    saved.analogue[1].caption = "Вторичное";
    saved.analogue[1].sensorId = "KV";
    saved.analogue[1].range = 20;
    saved.analogue[1].inverse = true;
    saved.analogue[3].on = false;
    saved.logic.on = true;
    saved.logic.probeId = "P1";
    saved.logic.range = 5;
    saved.logic.threshold = 1.5;
    saved.logic.analogueUse = true;
    saved.logic.caption = "МПЦ";
    saved.amplifierX5 = true;
    saved.activeTab = 2;
    SignalRecord record;
    copyChannelsTo(saved, record);
    record.setActiveTab(2);

    ChannelSetup window;
    window.analogue[0].caption = "Своё";
    window.analogue[1].sensorId = "OTHER";
    window.analogue[1].range = 200;
    applyRecordChannels(record, window);

    EXPECT_EQ(window.analogue, saved.analogue);
    EXPECT_EQ(window.logic.probeId, "P1");
    EXPECT_EQ(window.logic.range, 5);
    EXPECT_EQ(window.logic.threshold, 1.5);
    EXPECT_TRUE(window.logic.analogueUse);
    EXPECT_TRUE(window.logic.on);
    EXPECT_EQ(window.logic.caption, "МПЦ");
    EXPECT_TRUE(window.amplifierX5);
    EXPECT_FALSE(window.differentialInput);
    EXPECT_EQ(window.activeTab, 2);
}

// A recording may hold only some channels (an older two-channel file holds two, without
// captions): the others keep the window's settings, a missing caption becomes the default.
TEST(RecordChannels, ChannelsTheRecordingLacksKeepTheWindowsSettings) {
    SignalRecord record;
    ChannelSettings second;
    second.channel = 1;
    second.range = 2;
    record.channels() = {second};
    record.channelOn() = {false, true};

    ChannelSetup window;
    window.analogue[0].caption = "Своё";
    window.analogue[0].sensorId = "S";
    window.analogue[1].caption = "Тоже своё";
    window.logic.caption = "Свой L";
    window.logic.on = true;
    applyRecordChannels(record, window);

    EXPECT_EQ(window.analogue[0].caption, "Своё");
    EXPECT_EQ(window.analogue[0].sensorId, "S");
    EXPECT_FALSE(window.analogue[0].on);
    EXPECT_EQ(window.analogue[1].caption, defaultCaption(1));
    EXPECT_EQ(window.analogue[1].range, 2);
    EXPECT_TRUE(window.analogue[1].on);
    EXPECT_EQ(window.logic.caption, "Свой L");
    EXPECT_FALSE(window.logic.on);
}

TEST(RecordChannels, ARecordingWithEveryAnalogueChannelOffLeavesTheSwitchesAlone) {
    SignalRecord record;
    ChannelSetup window;
    window.analogue[4].on = false;
    applyRecordChannels(record, window);
    EXPECT_EQ(window.activeAnalogueCount(), 7);
    EXPECT_FALSE(window.analogue[4].on);
}

RecordingValues storedValues() {
    RecordingValues v;
    v.Frec = 50000;
    v.RecordOsc = 4000;
    v.PreTriggerOsc = 400;
    v.WindowRec = 9000;
    v.PreTriggerRec = 900;
    v.Trigger = true;
    v.TriggerEdge = true;
    v.TriggerType = true;
    v.TriggerCh = 2;
    v.TriggerAbsLev = 12.5;
    v.TriggerDifLev = "2,5";
    return v;
}

// The mode follows the recording's kind and only that mode group's lengths are taken.
TEST(RecordSweep, TheRecordingsKindChoosesTheModeAndTheLengthPair) {
    struct Case {
        RecordingKind kind;
        RecordingKind mode;
        std::uint32_t recordOsc, preTriggerOsc, windowRec, preTriggerRec;
    };
    const Case cases[] = {
        {RecordingKind::Oscilloscope, RecordingKind::Oscilloscope, 4000, 400, 1000, 100},
        {RecordingKind::Frames, RecordingKind::Frames, 4000, 400, 1000, 100},
        {RecordingKind::Recorder, RecordingKind::Recorder, 1000, 100, 9000, 900},
    };
    for (const Case& c : cases) {
        SweepSettings sweep;
        sweep.mode = c.kind == RecordingKind::Recorder ? RecordingKind::Oscilloscope
                                                       : RecordingKind::Recorder;
        applyRecordSweep(storedValues(), c.kind, sweep);
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(sweep.mode, c.mode);
        EXPECT_EQ(sweep.rate, 50000);
        EXPECT_EQ(sweep.recordOsc, c.recordOsc);
        EXPECT_EQ(sweep.preTriggerOsc, c.preTriggerOsc);
        EXPECT_EQ(sweep.windowRec, c.windowRec);
        EXPECT_EQ(sweep.preTriggerRec, c.preTriggerRec);
    }
}

TEST(RecordSweep, TheTriggerComesBackWithBothLevels) {
    SweepSettings sweep;
    applyRecordSweep(storedValues(), RecordingKind::Oscilloscope, sweep);
    const TriggerSettings expected{.on = true,
                                   .channel = 2,
                                   .rising = false,
                                   .absolute = false,
                                   .absoluteLevel = 12.5,
                                   .differentialLevel = 2.5};
    EXPECT_EQ(sweep.trigger, expected);
}

// Fields a recording may lack (a short first chunk, an older file) keep the current values.
TEST(RecordSweep, MissingRateAndUnreadableLevelKeepTheCurrentOnes) {
    RecordingValues v = storedValues();
    v.Frec = 0;
    v.TriggerDifLev = "";
    v.PreTriggerOsc = -5;
    SweepSettings sweep;
    sweep.rate = 1000;
    sweep.trigger.differentialLevel = 7;
    applyRecordSweep(v, RecordingKind::Oscilloscope, sweep);
    EXPECT_EQ(sweep.rate, 1000);
    EXPECT_EQ(sweep.trigger.differentialLevel, 7);
    EXPECT_EQ(sweep.preTriggerOsc, 0u);
}

} // namespace
} // namespace harvik::scope
