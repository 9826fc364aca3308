/*
 * Checks how trigger settings become the device's trigger words and records and how the trigger is
 * shown and kept consistent. The tests cover encoding levels, edges and kinds through sensors and
 * calibration, the logic word, the oscilloscope and stream acquisition records, dragging the
 * trigger marker, choosing its axis, corrected device rates, the sweep rules that react to channel
 * and mode changes, saving settings and the level field's steps.
 */
#include "chart/marker_model.h"
#include "device/counters.h"
#include "scope/acq_records.h"
#include "scope/level_field.h"
#include "scope/sweep_settings.h"
#include "scope/trigger_encoder.h"
#include "scope/trigger_level.h"
#include "scope_fixtures.h"

#include <gtest/gtest.h>

namespace harvik::scope {
namespace {

using testing::catalogueWith;
using testing::linearSensor;
using testing::plainCalibration;

struct EncodeCase {
    const char* name;
    TriggerSettings trigger;
    bool falling_in_volts; // source sensor 5 V -> 0, 0 V -> 100 (else no sensor)
    DeviceTrigger expected;
};

TEST(TriggerEncoder, LevelsEdgesAndKinds) {
    const device::Calibration cal = plainCalibration(30);
    const LogicInput logic{2.0015, 0, false};
    const sensors::Sensor fallingVolts = linearSensor("f", 5, 0, 0, 100);
    // Each expected word lists kind, edge, two level codes and channel. Kind 0 is off, 1 absolute,
    // 2 differential and 3 logic, as the record tests also show. A switched-on trigger with
    // channel -1 encodes like an off one but keeps -1 as its channel.
    const EncodeCase cases[] = {
        {"off", {false, 0, true, true, 2, 5}, false, {0, 1, 0, 0, 0}},
        {"no channel", {true, -1, true, true, 2, 5}, false, {0, 1, 0, 0, -1}},
        // (2 - 0.5) / 0.01 and (2 + 0.5) / 0.02
        {"absolute volts", {true, 0, true, true, 2, 5}, false, {1, 1, 150, 125, 0}},
        {"absolute falling edge", {true, 3, false, true, 2, 5}, false, {1, 0, 150, 125, 3}},
        // 50 units = 2.5 V through the sensor, whose falling volts invert the edge.
        {"absolute through sensor", {true, 0, true, true, 50, 5}, true, {1, 0, 200, 150, 0}},
        // |5 / -20| = 0.25 V without offset; 12.5 rounds to even.
        {"differential through sensor", {true, 0, false, false, 0, 5}, true, {2, 1, 25, 12, 0}},
        // (2.0015 - 0.1) / 0.001 = 1901.5 -> 1902, bit 0 set for a positive threshold.
        {"logic", {true, 8, true, true, 0, 5}, false, {3, 1, 1903, 0, 8}},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelConversion source =
            c.falling_in_volts ? conversionFor(&fallingVolts) : conversionFor(nullptr);
        // Only the cases marked with a sensor take its conversion; the others take none, so their
        // levels are volts.
        EXPECT_EQ(encodeTrigger(c.trigger, source, 2, logic, cal), c.expected);
    }
}

TEST(TriggerEncoder, LogicWordCarriesThresholdSignAndAnalogueUse) {
    const device::Calibration cal = plainCalibration(30);
    // Bit 0 marks a threshold above zero and bit 1 follows the last field: 0.1 gives code 0 but
    // keeps bit 0, and -1 clamps to code 0 with bit 0 clear.
    EXPECT_EQ(logicWord({2.0015, 0, false}, cal), 1900 | 1);
    EXPECT_EQ(logicWord({2.0015, 0, true}, cal), 1900 | 1 | 2);
    EXPECT_EQ(logicWord({0.1, 0, true}, cal), 1 | 2);      // code 0, above zero
    EXPECT_EQ(logicThresholdCode({-1, 0, false}, cal), 0); // clamped, bit 0 clear
}

// Default channels and sweep, a plain calibration and an empty sensor catalogue. Each test changes
// fields before calling inputs().
struct RecordsFixture : ::testing::Test {
    device::Calibration cal = plainCalibration(30);
    sensors::SensorCatalogue catalogue = catalogueWith({});
    ChannelSetup channels;
    SweepSettings sweep;

    AcqInputs inputs() { return {channels, sweep, cal, catalogue}; }
};

TEST_F(RecordsFixture, SweepRecordCarriesChannelsLengthsAndTrigger) {
    for (int ch = 2; ch < 8; ++ch)
        channels.analogue[ch].on = false;
    channels.analogue[0].range = 20;
    sweep.rate = 500000;
    sweep.recordOsc = 5000;
    sweep.preTriggerOsc = 300;
    sweep.trigger = {true, 1, false, true, 2, 5};

    // Channels 0 and 1 stay on, so Enabled marks the first two. The absolute level 2 encodes as in
    // the absolute volts case, with kind 1, level 150 and falling edge 0.
    const OscAcqSettings s = oscAcqSettings(inputs());
    EXPECT_EQ(s.Enabled, (ChannelBytes{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.Range[0], 2);
    EXPECT_EQ(s.Rate, 500000);
    EXPECT_EQ(s.Length, 5000u);
    EXPECT_EQ(s.PreTrigger, 300);
    EXPECT_EQ(s.TriggerKind, 1);
    EXPECT_EQ(s.Edge, 0);
    EXPECT_EQ(s.TriggerLevel, 150);
    EXPECT_EQ(s.TriggerChannel, 1);
    EXPECT_EQ(s.ActiveCount, 0); // the engine completes the rest
}

TEST_F(RecordsFixture, StreamRecordFillsLevelsOnlyForLevelKindsAndTheLogicWordAlways) {
    sweep.mode = RecordingKind::Recorder;
    sweep.windowRec = 70000 + 65536; // only the low 16 bits go to the device
    sweep.preTriggerRec = 400;
    channels.logic.threshold = 2.0015;
    channels.logic.range = 0.5;
    channels.logic.analogueUse = true;

    sweep.trigger = {true, 8, true, true, 0, 5};
    // The level fields stay 0 for the logic kind. The logic word comes from the threshold and
    // analogueUse set above, and 135536 & 0xFFFF is 4464, the same as 70000 & 0xFFFF.
    StreamAcqSettings s = streamAcqSettings(inputs());
    EXPECT_EQ(s.Interval, 70000 & 0xFFFF);
    EXPECT_EQ(s.PreTrigger, 400);
    EXPECT_EQ(s.TriggerKind, 3);
    EXPECT_EQ(s.Level1, 0);
    EXPECT_EQ(s.LogicWord, 1900 | 1 | 2);

    sweep.trigger = {true, 0, true, false, 0, 0.25};
    // The differential level 0.25 V, with no sensor, gives 0.25 / 0.01 = 25 and 0.25 / 0.02 =
    // 12.5, stored as 12. The logic word is filled again though the kind is not logic.
    s = streamAcqSettings(inputs());
    EXPECT_EQ(s.TriggerKind, 2);
    EXPECT_EQ(s.Level1, 25);
    EXPECT_EQ(s.Level2, 12);
    EXPECT_EQ(s.LogicWord, 1900 | 1 | 2);
}

// The trigger marker dragged on channel 1's axis: the pixel gives the level in the sensor's unit,
// the level goes through the sensor (0.5 V = -10 бар, 4.5 V = 10 бар) and the calibration of
// the channel's range to the codes the device gets.
TEST_F(RecordsFixture, TriggerMarkerPixelBecomesTheLevelCodeThroughTheSensor) {
    catalogue = catalogueWith({linearSensor("p", 0.5, -10, 4.5, 10)});
    const ChannelConversion conversion = conversionFor(catalogue.findSensor("p"));
    channels.analogue[0].sensorId = "p";
    // The largest range of the sensor's series is chosen, and the marker axis spans the sensor's
    // -10 to 10.
    channels.analogue[0].range = rangeSeriesFor(conversion).largest();
    sweep.trigger = {true, 0, true, true, 0, 5};
    const AxisSpan span = triggerAxisSpan(sweep, channels, catalogue);
    ASSERT_EQ(span, (AxisSpan{-10, 10}));

    // The axis' band runs from pixel 400 (bottom) up to pixel 0.
    const chart::AxisMapping axis{span.low, span.high, 400, 0};
    struct DragCase {
        double toPixel;
        double level;
        DeviceTrigger expected;
    };
    const DragCase cases[] = {
        // 5 бар = 3.5 V: (3.5 - 0.5) / 0.01 and (3.5 + 0.5) / 0.02.
        {100, 5, {1, 1, 300, 200, 0}},
        // Dragged above the band: clamped to its top, 10 бар = 4.5 V.
        {-50, 10, {1, 1, 400, 250, 0}},
        // -10 бар = 0.5 V at the bottom.
        {400, -10, {1, 1, 0, 50, 0}},
    };
    // Each case puts a fresh marker at value 0, pixel 200 in the middle of the band, and drags it
    // from there. Pixel 100 is a quarter of the way down, so 10 − 20 × 100 / 400 = 5 бар.
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.toPixel);
        chart::MarkerModel marker;
        marker.InitPos = chart::MarkerInitPos::mipValue;
        marker.setValue(0);
        marker.axisChanged();
        marker.update(axis, 0, 400);
        ASSERT_DOUBLE_EQ(marker.pixel(), 200);
        marker.startDrag(200);
        EXPECT_TRUE(marker.dragTo(c.toPixel, axis, 0, 400));
        EXPECT_DOUBLE_EQ(marker.value(), c.level);
        sweep.trigger.absoluteLevel = marker.value();
        // deviceTrigger takes the dragged level from the sweep and converts it through the sensor
        // and the calibration.
        EXPECT_EQ(deviceTrigger(inputs()), c.expected);
    }
}

TEST(TriggerMarker, StandsOnTheTriggerChannelsAxisOnlyForTheAbsoluteKind) {
    const std::vector<int> shown = {0, 2, 5, 8}; // axes of channels 1, 3, 6 and input L
    struct AxisCase {
        const char* name;
        TriggerSettings trigger;
        std::optional<std::size_t> axis;
    };
    const AxisCase cases[] = {
        {"absolute on channel 6", {true, 5, true, true, 1, 5}, 2},
        {"absolute on channel 1, falling", {true, 0, false, true, 1, 5}, 0},
        {"channel without an axis", {true, 1, true, true, 1, 5}, std::nullopt},
        {"trigger off", {false, 5, true, true, 1, 5}, std::nullopt},
        {"differential", {true, 5, true, false, 1, 5}, std::nullopt},
        {"logic source", {true, 8, true, true, 1, 5}, std::nullopt},
        {"no channel", {true, -1, true, true, 1, 5}, std::nullopt},
    };
    // The result is the trigger channel's position in the shown list, e.g. channel 5 is at
    // position 2. Only a switched-on absolute trigger on an analogue channel with a shown axis
    // gets one. Channel 8 is in the list, but a logic source still gets no marker.
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(triggerMarkerAxis(c.trigger, shown), c.axis);
    }
    EXPECT_EQ(triggerMarkerAxis({true, 0, true, true, 1, 5}, {}), std::nullopt);
}

TEST(TriggerMarker, ALevelKeepsItsValueClampedIntoANewAxis) {
    EXPECT_EQ(levelOnAxis(3, {-10, 10}), 3);
    EXPECT_EQ(levelOnAxis(30, {-10, 10}), 10);
    EXPECT_EQ(levelOnAxis(-3, {0, 5}), 0);
    // A span given high end first is ordered before clamping, so 1 goes to 2.
    EXPECT_EQ(levelOnAxis(7, {10, 2}), 7); // a span given high end first
    EXPECT_EQ(levelOnAxis(1, {10, 2}), 2);
}

TEST_F(RecordsFixture, DeviceRateIsTheCorrectedRate) {
    for (int ch = 1; ch < 8; ++ch)
        channels.analogue[ch].on = false;
    sweep.rate = 750000;
    // 25e6 / 750000 is 33.3 ticks, cut to 33, so the device runs at 25e6 / 33 ≈ 757576 and 1000
    // samples last 1,32 мс.
    EXPECT_DOUBLE_EQ(deviceRate(inputs()), 25e6 / 33);
    const SweepView view = sweepView(sweep, channels, deviceRate(inputs()));
    EXPECT_EQ(view.lengthDuration, "1,32 мс"); // 1000 samples of 33 ticks

    channels.analogue[1].on = channels.analogue[2].on = true;
    sweep.mode = RecordingKind::Recorder;
    sweep.rate = 150000;
    // Three recorder channels: the expected rate divides the clock by the divisor for 1.5 × 150000
    // = 225000, then by 1.5.
    EXPECT_NEAR(deviceRate(inputs()), 25e6 / device::TimebaseDivisor(225000) / 1.5, 1e-6);
}

TEST(SweepRules, ASwitchedOffSourceTurnsTheTriggerOff) {
    ChannelSetup channels;
    SweepSettings sweep;
    SweepRules rules;
    // Choosing a channel while none is chosen turns the trigger on. Choosing another while one is
    // set leaves the on state as it is.
    SweepRules::chooseTriggerChannel(sweep, 2);
    EXPECT_TRUE(sweep.trigger.on); // choosing a channel from none presses the button
    sweep.trigger.on = false;
    SweepRules::chooseTriggerChannel(sweep, 3);
    EXPECT_FALSE(sweep.trigger.on);
    sweep.trigger.on = true;

    ASSERT_TRUE(channels.setOn(3, false));
    // settle finds the trigger's channel 3 switched off, so it clears the channel to -1 and turns
    // the trigger off.
    rules.settle(sweep, channels);
    EXPECT_EQ(sweep.trigger.channel, -1);
    EXPECT_FALSE(sweep.trigger.on);
    EXPECT_EQ(triggerView(sweep, channels).buttonCaption, "Выключена");

    // The logic channel is always offered, switched on or not.
    SweepRules::chooseTriggerChannel(sweep, 8);
    rules.settle(sweep, channels);
    EXPECT_EQ(sweep.trigger.channel, 8);
    // For the logic channel the edge can be changed but not the kind, and no marker is shown, just
    // as triggerMarkerAxis gives none for channel 8.
    const TriggerView view = triggerView(sweep, channels);
    EXPECT_EQ(view.buttonCaption, "Логический канал");
    EXPECT_TRUE(view.edgeEnabled);
    EXPECT_FALSE(view.kindEnabled);
    EXPECT_FALSE(view.markerVisible);
    EXPECT_EQ(triggerKind(sweep.trigger), device::TriggerKind::Logic);
}

TEST(SweepRules, RateAndLengthsAreClampedForTheChannelSet) {
    ChannelSetup channels;
    SweepSettings sweep;
    sweep.recordOsc = 262144;
    sweep.preTriggerOsc = 30000;
    SweepRules rules;
    // 125000 is the eight-channel oscilloscope rate limit and 32768 the eight-channel length. The
    // pre-trigger of 30000 is cut to 4000 for this channel count.
    rules.settle(sweep, channels); // eight channels
    EXPECT_EQ(sweep.rate, 125000);
    EXPECT_EQ(sweep.recordOsc, 32768u);
    EXPECT_EQ(sweep.preTriggerOsc, 4000u);
}

TEST(SweepRules, TheLogicChannelIsSwitchedOffOutsideTheRecorderAndBackOnInIt) {
    ChannelSetup channels;
    SweepSettings sweep;
    SweepRules rules;
    // The last argument says whether a recording is shown. While it is false, leaving the recorder
    // turns the logic channel off, and coming back turns it on again if it was on there.
    rules.changeMode(sweep, channels, RecordingKind::Recorder, false);
    channels.logic.on = true;
    rules.changeMode(sweep, channels, RecordingKind::Frames, false);
    EXPECT_FALSE(channels.logic.on);
    rules.changeMode(sweep, channels, RecordingKind::Oscilloscope, false);
    rules.changeMode(sweep, channels, RecordingKind::Recorder, false);
    EXPECT_TRUE(channels.logic.on);
    // Not while a recording is shown.
    rules.changeMode(sweep, channels, RecordingKind::Oscilloscope, true);
    EXPECT_TRUE(channels.logic.on);
}

TEST(SweepSettings, RoundTripWithNoTriggerChannel) {
    SweepSettings sweep;
    sweep.mode = RecordingKind::Recorder;
    sweep.rate = 150000;
    sweep.windowRec = 4000;
    sweep.trigger = {false, -1, false, false, -1.5, 0.25};
    IniFile ini;
    sweep.save(ini);
    // Channel -1 and the differential level are checked as stored text under Osc before a full
    // load is compared.
    EXPECT_EQ(ini.readString("Osc", "TriggerCh", ""), "-1");
    EXPECT_EQ(ini.readString("Osc", "TriggerDifLev", ""), "0.25");
    SweepSettings loaded;
    loaded.load(ini);
    EXPECT_EQ(loaded, sweep);
}

TEST(SweepSettings, NoTriggerIntervalAndDifferentialLimits) {
    // The oscilloscope case adds 40 to 1000; the recorder adds 100 only when its last argument is
    // nonzero.
    EXPECT_EQ(noTriggerMs(RecordingKind::Oscilloscope, 40, 0, 0), 1040);
    EXPECT_EQ(noTriggerMs(RecordingKind::Recorder, 0, 100, 1000), 1100);
    EXPECT_EQ(noTriggerMs(RecordingKind::Recorder, 0, 100, 0), 1000);
    // A limit of 40 allows differential levels from a thousandth of it, 0.04, up to 40.
    const LevelLimits limits = differentialLimits(40);
    EXPECT_DOUBLE_EQ(limits.min, 0.04);
    EXPECT_DOUBLE_EQ(limits.max, 40);
}

TEST(LevelField, StepsAndDecimalsFollowTheValue) {
    struct Case {
        double v;
        double step;
        int decimals;
    };
    const Case cases[] = {{1, 0.1, 1},  {1.9, 0.1, 1},    {2, 0.2, 1},
                          {7, 0.5, 1},  {0.15, 0.01, 2},  {150, 10, 0},
                          {250, 20, 0}, {1e-10, 1e-9, 6}, {-3, 0.2, 1}};
    // As with lengthStep, the step is 1, 2 or 5 times a tenth of the value's power of ten, taken
    // on the magnitude, so -3 gives 0.2. The decimals follow the step and stop at 6, as 1e-9
    // shows.
    for (const Case& c : cases) {
        EXPECT_NEAR(levelStep(c.v, 0, 40), c.step, c.step * 1e-9) << c.v;
        EXPECT_EQ(levelDecimals(levelStep(c.v, 0, 40)), c.decimals) << c.v;
    }
    EXPECT_DOUBLE_EQ(levelStep(0, 0, 40), 0.04);
    EXPECT_DOUBLE_EQ(levelStep(0, 1, 1), 1e-9);
    // A comma decimal mark is accepted. 50 is above the limit 40, so it is marked invalid and
    // clamped to 40.
    EXPECT_EQ(readLevelField("1,5", 0.04, 40).value, 1.5);
    EXPECT_FALSE(readLevelField("50", 0.04, 40).valid);
    EXPECT_EQ(readLevelField("50", 0.04, 40).value, 40);
}

} // namespace
} // namespace harvik::scope
