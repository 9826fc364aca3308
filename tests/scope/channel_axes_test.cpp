/*
 * Tests how a channel's axis survives a round trip through the ini settings and through a
 * SignalRecord. It also checks how choosing a sensor sets the axis zero. movedAxis builds one axis
 * that differs from the defaults in every stored field, so a single equality check covers the
 * whole save and load path. Other tests feed deliberately bad ini strings and axis-less record
 * entries, checking that loading clamps values, leaves the band out or keeps the window's own
 * values.
 */
#include "scope/channel_setup.h"
#include "scope/record_channels.h"
#include "scope_fixtures.h"

#include <gtest/gtest.h>

namespace harvik::scope {
namespace {

using chart::AxisFlag;
using chart::AxisLayout;

// A channel axis changed in every field the settings and the recordings carry.
ChannelAxis movedAxis() {
    // It starts from channel 2's defaults so that defaultChannelAxis(2) can later be loaded into
    // and compared field for field.
    ChannelAxis a = defaultChannelAxis(2);
    a.props.StartPosition = 20;
    a.props.EndPosition = 45;
    a.props.Shift = 0.3;
    a.props.Drift = -1.5;
    a.props.Scale = 0.25;
    a.props.Layout = AxisLayout::alRight;
    a.signalOptions.set(chart::SignalOption::soFreq, true);
    a.pulseLevel = chart::ImpLevel::ilLo;
    a.markerOptions.set(chart::MarkerOption::moMarker1, false);
    a.captionName = false;
    a.captionVertical = true;
    BoxPosition box;
    box.left = 0.25;
    box.top = 0.5;
    box.Width = 90;
    box.Height = 48;
    box.EnabledMove = true;
    box.SnapToPoint = true;
    box.Anchors = BoxPosition::kAnchorRight | BoxPosition::kAnchorBottom;
    a.signalBox = box;
    // The marker box keeps the signal box's size and flags but is hidden, so a hidden box with
    // those values must also come back intact.
    box.left = box.top = BoxPosition::kNotShown; // sized and switched, but hidden
    a.markerBox = box;
    // Without placed set the band would not be saved, as the check on the fresh settings below
    // shows.
    a.placed = true;
    return a;
}

TEST(ChannelAxes, SettingsKeepTheZeroScaleBandAndSide) {
    IniFile ini;
    saveChannelAxis(ini, "Osc.Ch2", movedAxis());
    ChannelAxis back = defaultChannelAxis(2);
    // Loading into a fresh default and comparing with a new movedAxis() checks every field at once
    // through the axis equality.
    loadChannelAxis(ini, "Osc.Ch2", back);
    EXPECT_EQ(back, movedAxis());

    // An axis never placed keeps no band in the settings: the chart goes on stacking it.
    IniFile fresh;
    saveChannelAxis(fresh, "Osc.Ch0", defaultChannelAxis(0));
    EXPECT_FALSE(fresh.hasKey("Osc.Ch0", "StartPosition"));
}

TEST(ChannelAxes, BadValuesFromASettingsFileAreClampedOrLeftOut) {
    struct Case {
        const char* start;
        const char* end;
        bool placed;
    };
    // Only the first pair is a valid band. The others are reversed, start below 0, end above 100,
    // or an unreadable number, and each leaves the axis unplaced with its start reset to 0.
    for (const Case& c : {Case{"10", "60", true}, Case{"60", "10", false}, Case{"-5", "50", false},
                          Case{"0", "120", false}, Case{"x", "50", false}}) {
        IniFile ini;
        ini.writeString("Osc.Ch1", "StartPosition", c.start);
        ini.writeString("Osc.Ch1", "EndPosition", c.end);
        ini.writeString("Osc.Ch1", "Shift", "7");
        ini.writeString("Osc.Ch1", "Scale", "0");
        ChannelAxis a = defaultChannelAxis(1);
        loadChannelAxis(ini, "Osc.Ch1", a);
        EXPECT_EQ(a.placed, c.placed) << c.start << " " << c.end;
        if (!c.placed)
            EXPECT_EQ(a.props.StartPosition, 0) << c.start << " " << c.end;
        // Shift 7 is clamped to 1 and Scale 0 is raised to 0.1, whatever the band.
        EXPECT_EQ(a.props.Shift, 1);
        EXPECT_EQ(a.props.Scale, 0.1);
    }
}

TEST(ChannelAxes, ARecordingCarriesEachChannelsAxisAndBringsItBack) {
    ChannelSetup saved;
    saved.axes[2] = movedAxis();
    // These fields are set beyond what movedAxis changes, to show that the record carries flags,
    // series width and colour as well.
    saved.axes[2].props.Flags[static_cast<int>(AxisFlag::VisibleSignalBox)] = true;
    saved.axes[2].props.SeriesWidth = 3;
    saved.axes[2].props.Color = 0x123456;
    SignalRecord record;
    copyChannelsTo(saved, record);

    ChannelSetup opened;
    applyRecordChannels(record, opened);
    EXPECT_EQ(opened.axes[2].props.StartPosition, 20);
    EXPECT_EQ(opened.axes[2].props.Scale, 0.25);
    EXPECT_TRUE(opened.axes[2].props.Flags[static_cast<int>(AxisFlag::VisibleSignalBox)]);
    EXPECT_EQ(opened.axes[2].props.SeriesWidth, 3);
    EXPECT_EQ(opened.axes[2].props.Color, 0x123456u);
    EXPECT_EQ(opened.axes[2].signalOptions, movedAxis().signalOptions);
    EXPECT_EQ(opened.axes[2].pulseLevel, chart::ImpLevel::ilLo);
    EXPECT_EQ(opened.axes[2].markerOptions, movedAxis().markerOptions);
    EXPECT_FALSE(opened.axes[2].captionName);
    EXPECT_TRUE(opened.axes[2].captionVertical);
    EXPECT_EQ(opened.axes[2].signalBox, movedAxis().signalBox);
    EXPECT_EQ(opened.axes[2].markerBox, movedAxis().markerBox);
    // The caption box was never placed: the record's empty box gives no place.
    EXPECT_FALSE(opened.axes[2].captionBox);
    EXPECT_TRUE(opened.axes[2].placed);
}

TEST(ChannelAxes, RecordsWrittenWithoutAnAxisLeaveTheWindowsAxisAlone) {
    ChannelSetup window;
    window.axes[0] = movedAxis();
    SignalRecord record;
    ChannelSettings bare; // an axis of zeros, as files from before the axis controls hold
    bare.channel = 0;
    record.channels().push_back(bare);
    // A record entry whose axis is all zeros must not overwrite the window's axis, so the moved
    // axis stays equal to movedAxis().
    applyRecordChannels(record, window);
    EXPECT_EQ(window.axes[0], movedAxis());
}

TEST(ChannelAxes, ChoosingASensorPutsTheZeroWhereItsConversionSays) {
    ChannelSetup setup;
    // -1 ... 3: the zero lies three quarters of the span below the top.
    const sensors::Sensor rising = testing::linearSensor("p", 0, -1, 5, 3);
    setup.applySensor(0, &rising, false);
    // With -1 ... 3, the zero lies (3 - 0) / (3 - (-1)) = 0.75 of the span below the top.
    EXPECT_DOUBLE_EQ(setup.axes[0].props.Shift, 0.75);
    setup.applySensor(0, nullptr, false);
    // With no sensor the zero returns to the middle of the axis.
    EXPECT_DOUBLE_EQ(setup.axes[0].props.Shift, 0.5);
}

} // namespace
} // namespace harvik::scope
