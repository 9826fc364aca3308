#pragma once
// The axis of each oscilloscope channel (1-8 and input L): the axis control's published values,
// kept while the chart is rebuilt for every run, stored in the channel sections of the settings
// and carried by recordings in their channel records.

#include "chart/axis_control.h"
#include "chart/axis_param_boxes.h"
#include "recordings/box_position.h"
#include "recordings/channel_settings.h"
#include "util/ini_file.h"

#include <optional>
#include <string>

namespace harvik::scope {

struct ChannelAxis {
    chart::AxisControlProperties props;
    // What the axis' signal and marker boxes show.
    chart::SignalBoxOptions signalOptions = chart::kDefaultSignalBoxOptions;
    chart::ImpLevel pulseLevel = chart::ImpLevel::ilHi;
    chart::MarkerBoxOptions markerOptions = chart::kDefaultMarkerBoxOptions;
    // What the caption box shows and how it is written.
    bool captionNumber = true;
    bool captionName = true;
    bool captionVertical = false;
    // Where the user left the boxes; none until a box was moved, sized or switched, or read from
    // settings or a recording.
    std::optional<BoxPosition> captionBox;
    std::optional<BoxPosition> signalBox;
    std::optional<BoxPosition> markerBox;
    // The band came from the user, a settings file or a recording. Until then the chart stacks
    // the bands of the channels it shows.
    bool placed = false;
    bool operator==(const ChannelAxis&) const = default;
};

// Channel c's axis with the program's defaults: its colour, grid and control marks.
ChannelAxis defaultChannelAxis(int channel);

// The keys Shift, Drift, Scale, StartPosition, EndPosition, AxisLayout, SignalBox.Options,
// SignalBox.ImpLevel, MarkerBox.Options, CaptionBox.VisibleNumber, CaptionBox.VisibleCaption,
// CaptionBox.Alignment and the boxes' geometry keys of a channel section.
// A band is taken only when both ends are present and valid; it then counts as placed.
void loadChannelAxis(const IniFile& ini, const std::string& section, ChannelAxis& axis);
void saveChannelAxis(IniFile& ini, const std::string& section, const ChannelAxis& axis);

// The axis fields of a recording's channel record, written from the axis and taken back. Records
// written without an axis (all zero) leave the axis as it is.
void storeChannelAxis(const ChannelAxis& axis, ChannelSettings& settings);
void takeChannelAxis(const ChannelSettings& settings, ChannelAxis& axis);

} // namespace harvik::scope
