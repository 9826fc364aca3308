/*
 * Tests how a channel's sensor turns into a range series, an axis span and a zero position. It
 * also tests how ChannelSetup derives per-revision hardware range codes and keeps its on/off,
 * label, hint and settings rules. The convert helper and the scope_fixtures builders make linear
 * sensors, catalogues and calibrations, so each case can be written as two end values. The last
 * group checks what copyChannelsTo puts into a SignalRecord: one entry per channel plus the on/off
 * states.
 */
#include "scope/channel_setup.h"
#include "scope/record_channels.h"
#include "scope_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harvik::scope {
namespace {

using testing::catalogueWith;
using testing::linearSensor;
using testing::plainCalibration;

// The sensor reads y1 at 0 V and y2 at 5 V, so the sign and order of y1 and y2 choose the series'
// sign and the axis direction.
ChannelConversion convert(double y1, double y2) {
    sensors::Sensor s = linearSensor("s", 0, y1, 5, y2);
    return conversionFor(&s);
}

TEST(RangeSeries, NoSensorIsBipolarVoltsFromTenthToThousand) {
    const ChannelConversion c = conversionFor(nullptr);
    // Without a sensor the readings are in volts with both signs allowed, and the steps are fixed
    // rather than left to the selector.
    const RangeSeries s = rangeSeriesFor(c);
    EXPECT_EQ(s.sign, SeriesSign::Real);
    EXPECT_TRUE(s.fixedSteps);
    const std::vector<double> head(s.values.begin(), s.values.begin() + 7);
    EXPECT_EQ(head, (std::vector<double>{0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1}));
    EXPECT_EQ(s.values.back(), 1000);
    EXPECT_EQ(s.values[s.values.size() - 2], 700);
    EXPECT_EQ(c.unit, "В");
    // A bipolar range of 20 spans -20 ... 20 with the zero in the middle.
    EXPECT_EQ(axisSpan(c, s, 20), (AxisSpan{-20, 20}));
    EXPECT_EQ(axisZeroPosition(c), 0.5);
}

TEST(RangeSeries, OneEndAtZeroCutsTheExponentTowardZero) {
    const ChannelConversion c = convert(0, 5);
    const RangeSeries s = rangeSeriesFor(c);
    EXPECT_EQ(s.sign, SeriesSign::Positive);
    // One end at 0 gives no lower magnitude, so the series starts at 0.01 instead of running down
    // from 0.1.
    EXPECT_EQ(s.values.front(), 0.01);
    EXPECT_EQ(s.values.back(), 5);
    EXPECT_FALSE(c.unipolar);
    // The zero sits at position 1.0, and a range of 2 gives the span -1 ... 1.
    EXPECT_EQ(axisZeroPosition(c), 1.0);
    EXPECT_EQ(axisSpan(c, s, 2), (AxisSpan{-1, 1}));

    EXPECT_EQ(rangeSeriesFor(convert(0, 2)).values.front(), 0.01);
    // A sensor whose only non-zero end is negative gets a negative series.
    EXPECT_EQ(rangeSeriesFor(convert(-30, 0)).sign, SeriesSign::Negative);
}

TEST(RangeSeries, SameSignEndsAreUnipolar) {
    const ChannelConversion rising = convert(10, 100);
    const RangeSeries s = rangeSeriesFor(rising);
    EXPECT_TRUE(rising.unipolar);
    EXPECT_EQ(s.values.front(), 10);
    EXPECT_EQ(s.values.back(), 100);
    // On a unipolar axis the range sets the top and the sensor's own bottom stays at 10, giving 10
    // ... 50.
    EXPECT_EQ(axisSpan(rising, s, 50), (AxisSpan{10, 50}));
    // A bottom above 0.1 leaves the steps to the selector: 10, 20, 50, 100 here.
    EXPECT_FALSE(s.fixedSteps);
    // Both ends at the bottom of the series: the top moves up by half the first step.
    EXPECT_EQ(axisSpan(rising, s, 10), (AxisSpan{10, 15}));

    const ChannelConversion falling = convert(100, 10);
    EXPECT_TRUE(falling.falling);
    // A falling sensor keeps the same series, but the range is measured down from the top end,
    // giving 50 ... 100.
    EXPECT_EQ(axisSpan(falling, s, 50), (AxisSpan{50, 100}));
    // At a range of 100 both ends sit at the series' extreme, so the span is widened by half a
    // step to 75 ... 100.
    EXPECT_EQ(axisSpan(falling, s, 100), (AxisSpan{75, 100}));

    const ChannelConversion negative = convert(-10, -100);
    const RangeSeries ns = rangeSeriesFor(negative);
    EXPECT_EQ(ns.sign, SeriesSign::Negative);
    EXPECT_TRUE(negative.falling);
    // For a negative series the span is mirrored: a range of 50 gives -100 ... -50.
    EXPECT_EQ(axisSpan(negative, ns, 50), (AxisSpan{-100, -50}));

    // Wider than three decades: the bottom is a power of ten.
    const RangeSeries wide = rangeSeriesFor(convert(0.01, 500));
    // 0.01 ... 500 spans more than three decades, so the bottom is raised to the power of ten 1.
    EXPECT_EQ(wide.values.front(), 1);
    EXPECT_FALSE(wide.fixedSteps);
}

TEST(RangeSeries, ZeroSpanSensorsDoNotDivideByZero) {
    // The three pairs are a zero span at 0 and zero spans at a positive and at a negative value.
    // Each must still give a non-empty series and finite, ordered values.
    for (const auto& [y1, y2] : {std::pair{0.0, 0.0}, std::pair{5.0, 5.0}, std::pair{-3.0, -3.0}}) {
        const ChannelConversion c = convert(y1, y2);
        const RangeSeries s = rangeSeriesFor(c);
        ASSERT_FALSE(s.values.empty());
        const AxisSpan span = axisSpan(c, s, s.values.back());
        EXPECT_TRUE(std::isfinite(span.low) && std::isfinite(span.high));
        EXPECT_LT(span.low, span.high);
        EXPECT_TRUE(std::isfinite(axisZeroPosition(c)));
        EXPECT_TRUE(std::isfinite(inputAmplitude(c, s, s.values.back())));
    }
}

// No catalogue is passed, so every channel is treated as sensorless volts.
TEST(ChannelSetup, RangeCodesPerRevision) {
    const sensors::SensorCatalogue none;
    ChannelSetup setup;
    setup.analogue[0].range = 20;
    setup.analogue[1].range = 0.3;
    setup.analogue[5].range = 0.3;
    const RangeBytes old = setup.rangeCodes(plainCalibration(20), none);
    EXPECT_EQ(old[0], 4); // 30 V
    const RangeBytes newer = setup.rangeCodes(plainCalibration(30), none);
    EXPECT_EQ(newer[0], 2); // 50 V
    EXPECT_EQ(newer[1], 7); // 0.5 V
    EXPECT_EQ(newer[5], 6); // channels 5-8 go from 0.2 V straight to 1 V
}

// The sensor maps V = 0.5 + 0.4 · bar, so -5 bar is -1.5 V and 5 bar is 2.5 V.
TEST(ChannelSetup, SensorSpanIsTurnedIntoVoltsForTheRangeCode) {
    // 0.5 ... 4.5 V for 0 ... 10 bar: range 10 shows -5 ... 5 bar, i.e. -1.5 ... 2.5 V.
    const sensors::Sensor pressure = linearSensor("p", 0.5, 0, 4.5, 10);
    const auto catalogue = catalogueWith({pressure});
    ChannelSetup setup;
    setup.analogue[0].sensorId = "p";
    setup.analogue[0].range = 10;
    EXPECT_EQ(setup.rangeCodes(plainCalibration(30), catalogue)[0], 4); // 5 V holds 2.5 V
    EXPECT_EQ(setup.rangeCodes(plainCalibration(20), catalogue)[0], 6); // 5 V
}

TEST(ChannelSetup, Channel8ModeBitsAndChannel7FollowingOnNewHardware) {
    const sensors::SensorCatalogue none;
    ChannelSetup setup;
    setup.analogue[7].range = 5;
    setup.analogue[6].on = false;
    setup.logic.range = 5;
    // Clicking the mode control twice is expected to switch both the differential input and the x5
    // amplifier on, and the tab then reads "D".
    setup.clickInputMode(false);
    setup.clickInputMode(true);
    EXPECT_TRUE(setup.differentialInput);
    EXPECT_TRUE(setup.amplifierX5);
    EXPECT_EQ(setup.tabLabel(7), "D");

    const RangeBytes newer = setup.rangeCodes(plainCalibration(30), none);
    // On new hardware channel 8's code carries the mode bits OR-ed onto the range code 4.
    EXPECT_EQ(newer[8], 4 | 0x08 | 0x10);
    // Channel 7, at index 6, takes channel 8's code on new hardware even though it is switched
    // off; the old revision keeps the two codes apart.
    EXPECT_EQ(newer[6], newer[7]);
    const RangeBytes old = setup.rangeCodes(plainCalibration(20), none);
    EXPECT_EQ(old[8], 6);
    EXPECT_NE(old[6], old[7]);
}

TEST(ChannelSetup, TheLastAnalogueChannelCannotBeSwitchedOff) {
    ChannelSetup setup;
    setup.activeTab = 2;
    // The call switches every other analogue channel off, leaving index 2 as the only one on.
    EXPECT_TRUE(setup.onlyCurrentOn());
    EXPECT_EQ(setup.activeAnalogueCount(), 1);
    EXPECT_FALSE(setup.switchEnabled(2));
    // A refused switch-off returns false and leaves the channel on.
    EXPECT_FALSE(setup.setOn(2, false));
    EXPECT_TRUE(setup.analogue[2].on);
    EXPECT_TRUE(setup.setOn(8, true)); // the logic channel does not count
    // A second analogue channel being on is what allows index 2 to be switched off.
    EXPECT_TRUE(setup.setOn(0, true));
    EXPECT_TRUE(setup.switchEnabled(2));
    EXPECT_TRUE(setup.setOn(2, false));
}

TEST(ChannelSetup, ChoosingSensorsAndProbes) {
    const sensors::Sensor falling = linearSensor("f", 0, 100, 5, 0);
    ChannelSetup setup;
    setup.analogue[3].range = 1000;
    setup.applySensor(3, &falling, true);
    EXPECT_TRUE(setup.analogue[3].inverse);
    // The range of 1000 is outside the 0 ... 100 sensor's series, so it is snapped to 100.
    EXPECT_EQ(setup.analogue[3].range, 100); // snapped into the new series
    EXPECT_EQ(setup.analogue[3].caption, "Датчик f");
    setup.applySensor(3, nullptr, true);
    EXPECT_FALSE(setup.analogue[3].inverse);
    // With the sensor removed, the caption falls back to the default built from the channel
    // number, index 3 + 1.
    EXPECT_EQ(setup.analogue[3].caption, "Аналоговый канал 4");

    sensors::Probe probe;
    probe.id = "pr";
    probe.name = "Зонд";
    probe.rangeVolts = 5;
    probe.thresholdVolts = 2.5123;
    probe.pulseDetector = true;
    setup.applyProbe(&probe, false);
    EXPECT_EQ(setup.logic.range, 5);
    // The threshold is rounded to the field's one decimal: 2.5123 becomes 2.5.
    EXPECT_DOUBLE_EQ(setup.logic.threshold, 2.5); // the field's step 0.2 shows one decimal
    EXPECT_TRUE(setup.logic.pulseDetector);
    EXPECT_EQ(setup.logic.caption, "Логический канал");

    setup.setThreshold(0.04); // below range / 100
    // 0.04 is below 5 / 100 = 0.05, so it is set to 0.
    EXPECT_EQ(setup.logic.threshold, 0);
    setup.setThreshold(-9);
    // -9 is clamped to minus the range, -5.
    EXPECT_EQ(setup.logic.threshold, -5);
}

TEST(ChannelSetup, TabLabelsAndHints) {
    ChannelSetup setup;
    setup.logic.analogueUse = true;
    setup.logic.autoFirstCylinderMark = true;
    // A logic channel used as analogue is labelled "A'"; index 9 is labelled "E".
    EXPECT_EQ(setup.tabLabel(8), "A'");
    EXPECT_EQ(setup.tabLabel(0), "1");
    EXPECT_EQ(setup.tabLabel(9), "E");
    // The hint's wording depends on the second argument: 1 ends with "активного", 2 with
    // "активного канала".
    EXPECT_EQ(tabHint("Аналоговый канал 1", 1),
              "Выберете \"Аналоговый канал 1\" в качестве активного (Ctrl+1)");
    EXPECT_EQ(tabHint("ДПКВ", 2), "Выберете \"ДПКВ\" в качестве активного канала (Ctrl+2)");
    EXPECT_EQ(switchHint(0, false), "Включить / выключить канал (Alt+1). Выключить все "
                                    "аналоговые каналы кроме текущего (Alt+A)");
    EXPECT_EQ(switchHint(9, true), "Показать / скрыть график эталона (Alt+0)");
}

TEST(ChannelSetup, SettingsRoundTripThroughTheIniSections) {
    ChannelSetup setup;
    setup.analogue[1].on = false;
    setup.analogue[1].sensorId = "abc";
    setup.analogue[1].range = 0.3;
    setup.analogue[1].caption = "Первичное";
    setup.analogue[1].inverse = true;
    setup.differentialInput = true;
    setup.logic.on = true;
    setup.logic.probeId = "probe";
    setup.logic.range = 5;
    setup.logic.threshold = -1.5;
    setup.logic.analogueUse = true;
    setup.activeTab = 8;

    IniFile ini;
    setup.save(ini, true);
    EXPECT_EQ(ini.readString("Osc.Ch1", "Caption", ""), "Первичное");
    // The on/off states go into the "Osc" section as Ch<n> keys, separate from each channel's own
    // section.
    EXPECT_EQ(ini.readInt("Osc", "Ch1", 1), 0);
    ChannelSetup loaded;
    loaded.load(ini, true);
    EXPECT_EQ(loaded.analogue, setup.analogue);
    EXPECT_EQ(loaded.logic, setup.logic);
    EXPECT_TRUE(loaded.differentialInput);
    EXPECT_EQ(loaded.activeTab, 8);

    // Without identifiers (Harvik.ini) the selections are neither written nor read.
    IniFile plain;
    setup.save(plain, false);
    EXPECT_FALSE(plain.hasKey("Osc.Ch1", "ID"));
    ChannelSetup fromPlain;
    // The settings written with identifiers are read here without them, which shows that loading
    // skips the identifiers and not just saving.
    fromPlain.load(ini, false);
    EXPECT_EQ(fromPlain.analogue[1].sensorId, "");
}

TEST(ChannelSetup, LoadingAllChannelsOffKeepsChannelOneOn) {
    IniFile ini;
    for (int ch = 0; ch < 8; ++ch)
        ini.writeBool("Osc", "Ch" + std::to_string(ch), false);
    ChannelSetup setup;
    // Loading settings with all eight channels off would leave nothing to show, so channel one is
    // forced back on.
    setup.load(ini, false);
    EXPECT_EQ(setup.activeAnalogueCount(), 1);
    EXPECT_TRUE(setup.analogue[0].on);
}

// What a recording carries of the channels: one entry per channel 1-8 and L, the logic
// channel's probe and flags, channel 8's input mode, and every on/off state.
TEST(RecordChannels, EveryChannelGoesIntoTheRecordWithItsOwnSettings) {
    ChannelSetup channels;
    channels.analogue[2].range = 50;
    channels.analogue[2].inverse = true;
    channels.analogue[2].sensorId = "S3";
    channels.analogue[5].on = false;
    channels.logic.on = true;
    channels.logic.probeId = "P1";
    channels.logic.range = 5;
    channels.logic.analogueUse = true;
    channels.differentialInput = true;
    SignalRecord record;
    // The record is resized to 3 first to show that copying replaces the whole list, leaving 9
    // entries rather than 12.
    record.channels().resize(3); // replaced, not appended to
    copyChannelsTo(channels, record);

    ASSERT_EQ(record.channels().size(), 9u);
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(record.channels()[c].channel, c);
    const ChannelSettings& third = record.channels()[2];
    EXPECT_EQ(third.range, 50);
    EXPECT_TRUE(third.inverted);
    EXPECT_EQ(third.sensorId, "S3");
    EXPECT_EQ(third.caption, channels.caption(2));
    const ChannelSettings& logic = record.channels()[kInputLChannel];
    EXPECT_EQ(logic.sensorId, "P1");
    EXPECT_EQ(logic.range, 5);
    EXPECT_TRUE(logic.useAsAnalogue);
    // The differential flag goes only into the last analogue channel's entry and not into channel
    // 1's.
    EXPECT_TRUE(record.channels()[kAnalogueChannels - 1].differentialInput);
    EXPECT_FALSE(record.channels()[0].differentialInput);
    EXPECT_FALSE(record.channelOn()[5]);
    EXPECT_TRUE(record.channelOn()[0]);
    EXPECT_TRUE(record.channelOn()[kInputLChannel]);
}

} // namespace
} // namespace harvik::scope
