/*
 * Converts a channel's axis between three forms: the program's ChannelAxis, a settings section and
 * a recording's ChannelSettings record. The tables of flag fields and box slots let the load,
 * save, store and take functions walk the same fields in loops. Values read from a section or a
 * record are clamped or checked before use: Shift to 0..1, Scale to 0.1..1, and a band must
 * satisfy 0 <= start < end <= 100. Only a band that passes this check sets placed; until then the
 * chart stacks the bands itself.
 */
#include "scope/channel_axes.h"

#include "recordings/box_position_ini.h"
#include "util/set_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace harvik::scope {
namespace {

using chart::AxisFlag;

// The channel colours (0x00BBGGRR): 1-8, then input L.
constexpr std::array<std::uint32_t, kInputLChannel + 1> kChannelColours = {
    0x0000FF, 0xFF0000, 0x008000, 0x000080, 0x803030, 0x808000, 0x8000FF, 0xFF0080, 0x00C000,
};

// The switches a channel record carries, with their fields.
constexpr std::pair<AxisFlag, bool ChannelSettings::*> kRecordFlags[] = {
    {AxisFlag::VisibleCaptionBox, &ChannelSettings::VisibleCaptionBox},
    {AxisFlag::VisibleSignalBox, &ChannelSettings::VisibleSignalBox},
    {AxisFlag::VisibleMarkerBox, &ChannelSettings::VisibleMarkerBox},
    {AxisFlag::VisibleGrid, &ChannelSettings::VisibleGrid},
    {AxisFlag::VisibleLabel, &ChannelSettings::VisibleLabel},
    {AxisFlag::VisibleFrame, &ChannelSettings::VisibleFrame},
    {AxisFlag::VisibleMarker, &ChannelSettings::VisibleMarker},
    {AxisFlag::VisibleZoomViewfinder, &ChannelSettings::VisibleZoomViewfinder},
};

// The members of the signal box's and the marker box's option sets, in the order of their bits.
constexpr std::string_view kSignalOptionNames[] = {"soMaximum", "soMinimum", "soDC",  "soAC",
                                                   "soFreq",    "soDuty",    "soTimp"};
constexpr std::string_view kMarkerOptionNames[] = {"moMarker1", "moMarker2", "moMarker12"};
constexpr std::uint8_t kSignalOptionBits = 0x7F;
constexpr std::uint8_t kMarkerOptionBits = 0x07;

// An option set from its key; a missing or unreadable value keeps the set.
template <typename Set>
void readOptionSet(const IniFile& ini, const std::string& section, std::string_view key,
                   std::span<const std::string_view> names, std::uint8_t mask, Set& set) {
    // Bits beyond the named members are masked off. For example, a read value of 0xFF becomes 0x7F
    // for the signal box with its seven names, or 0x07 for the marker box with its three.
    if (const auto bits = setBits(ini.readString(section, key, ""), names))
        set.Bits = static_cast<std::uint8_t>(*bits & mask);
}

// The three boxes by their key prefix and their places in the axis and the channel record.
struct BoxSlot {
    std::string_view prefix;
    std::optional<BoxPosition> ChannelAxis::*axis;
    BoxPosition ChannelSettings::*record;
};
constexpr BoxSlot kBoxes[] = {
    {"CaptionBox", &ChannelAxis::captionBox, &ChannelSettings::captionBox},
    {"SignalBox", &ChannelAxis::signalBox, &ChannelSettings::signalBox},
    {"MarkerBox", &ChannelAxis::markerBox, &ChannelSettings::markerBox},
};

// Rejects empty or reversed bands, e.g. start 40 and end 40. It also rejects the -1 fallback used
// when reading the band keys.
bool validBand(double start, double end) {
    return start >= 0 && end <= 100 && start < end;
}

} // namespace

ChannelAxis defaultChannelAxis(int channel) {
    ChannelAxis axis;
    // at() throws for a channel outside 0..kInputLChannel, the range the colour table covers.
    axis.props.Color = kChannelColours.at(static_cast<std::size_t>(channel));
    axis.props.InitOrder = static_cast<std::uint8_t>(channel);
    // The oscilloscope shows the values along its axes from the start.
    axis.props.Flags[static_cast<int>(chart::AxisFlag::VisibleLabel)] = true;
    return axis;
}

void loadChannelAxis(const IniFile& ini, const std::string& section, ChannelAxis& axis) {
    chart::AxisControlProperties& p = axis.props;
    // Drift is taken unclamped. Shift and Scale are forced into range, so a stored Scale of 5
    // becomes 1.0 and one of 0 becomes 0.1.
    p.Shift = std::clamp(ini.readDouble(section, "Shift", p.Shift), 0.0, 1.0);
    p.Drift = ini.readDouble(section, "Drift", p.Drift);
    p.Scale = std::clamp(ini.readDouble(section, "Scale", p.Scale), 0.1, 1.0);
    // Any AxisLayout value other than 1, including a missing key, gives the left layout.
    p.Layout = ini.readInt(section, "AxisLayout", 0) == 1 ? chart::AxisLayout::alRight
                                                          : chart::AxisLayout::alLeft;
    readOptionSet(ini, section, "SignalBox.Options", kSignalOptionNames, kSignalOptionBits,
                  axis.signalOptions);
    // A stored 1 means the low pulse level; any other value means the high one.
    axis.pulseLevel = ini.readInt(section, "SignalBox.ImpLevel", 0) == 1 ? chart::ImpLevel::ilLo
                                                                         : chart::ImpLevel::ilHi;
    readOptionSet(ini, section, "MarkerBox.Options", kMarkerOptionNames, kMarkerOptionBits,
                  axis.markerOptions);
    axis.captionNumber = ini.readBool(section, "CaptionBox.VisibleNumber", axis.captionNumber);
    axis.captionName = ini.readBool(section, "CaptionBox.VisibleCaption", axis.captionName);
    // The current alignment is passed as the default, so a missing key leaves it unchanged.
    axis.captionVertical =
        ini.readInt(section, "CaptionBox.Alignment", axis.captionVertical ? 1 : 0) == 1;
    for (const BoxSlot& b : kBoxes) {
        // A box is taken from a section that holds its switches.
        if (!ini.hasKey(section, std::string(b.prefix) + ".EnabledMove"))
            continue;
        // loadBoxPosition fills the box the axis already has, or a default BoxPosition when it has
        // none; the result is then stored, so the box counts as present afterwards.
        BoxPosition stored = (axis.*b.axis).value_or(BoxPosition{});
        loadBoxPosition(ini, section, b.prefix, stored);
        axis.*b.axis = stored;
    }
    // Without both keys, the band and placed stay as they were.
    if (!ini.hasKey(section, "StartPosition") || !ini.hasKey(section, "EndPosition"))
        return;
    const double start = ini.readDouble(section, "StartPosition", -1);
    const double end = ini.readDouble(section, "EndPosition", -1);
    if (!validBand(start, end))
        return;
    p.StartPosition = start;
    p.EndPosition = end;
    axis.placed = true;
}

void saveChannelAxis(IniFile& ini, const std::string& section, const ChannelAxis& axis) {
    const chart::AxisControlProperties& p = axis.props;
    ini.writeDouble(section, "Shift", p.Shift);
    ini.writeDouble(section, "Drift", p.Drift);
    ini.writeDouble(section, "Scale", p.Scale);
    ini.writeInt(section, "AxisLayout", p.Layout == chart::AxisLayout::alRight ? 1 : 0);
    ini.writeString(section, "SignalBox.Options",
                    setText(axis.signalOptions.Bits, kSignalOptionNames));
    ini.writeInt(section, "SignalBox.ImpLevel", axis.pulseLevel == chart::ImpLevel::ilLo ? 1 : 0);
    ini.writeString(section, "MarkerBox.Options",
                    setText(axis.markerOptions.Bits, kMarkerOptionNames));
    ini.writeBool(section, "CaptionBox.VisibleNumber", axis.captionNumber);
    ini.writeBool(section, "CaptionBox.VisibleCaption", axis.captionName);
    ini.writeInt(section, "CaptionBox.Alignment", axis.captionVertical ? 1 : 0);
    for (const BoxSlot& b : kBoxes)
        if (const auto& stored = axis.*b.axis)
            saveBoxPosition(ini, section, b.prefix, *stored);
    // An axis that was never placed writes no band, so loading this section later leaves its band
    // to the chart's stacking.
    if (!axis.placed)
        return;
    ini.writeDouble(section, "StartPosition", p.StartPosition);
    ini.writeDouble(section, "EndPosition", p.EndPosition);
}

// Every field of the record is written, so a stored record always describes the whole axis.
void storeChannelAxis(const ChannelAxis& axis, ChannelSettings& s) {
    const chart::AxisControlProperties& p = axis.props;
    s.StartPosition = p.StartPosition;
    s.EndPosition = p.EndPosition;
    s.Maximum = p.Maximum;
    s.Minimum = p.Minimum;
    s.Shift = p.Shift;
    s.Drift = p.Drift;
    s.Scale = p.Scale;
    s.AxisLayout = p.Layout == chart::AxisLayout::alRight ? 1 : 0;
    for (const auto& [flag, field] : kRecordFlags)
        s.*field = p.Flags[static_cast<int>(flag)];
    s.SeriesWidth = p.SeriesWidth;
    s.Color = p.Color;
    s.signalBoxOptions = axis.signalOptions.Bits;
    s.signalBoxLevel = axis.pulseLevel == chart::ImpLevel::ilLo ? 1 : 0;
    s.markerBoxOptions = axis.markerOptions.Bits;
    s.captionShowsNumber = axis.captionNumber;
    s.captionShowsCaption = axis.captionName;
    s.captionAlignment = axis.captionVertical ? 1 : 0;
    for (const BoxSlot& b : kBoxes)
        s.*b.record = (axis.*b.axis).value_or(BoxPosition{});
}

void takeChannelAxis(const ChannelSettings& s, ChannelAxis& axis) {
    // A record without an axis has a zero scale, which no axis control holds.
    if (!validBand(s.StartPosition, s.EndPosition) || !(s.Scale > 0))
        return;
    chart::AxisControlProperties& p = axis.props;
    p.StartPosition = s.StartPosition;
    p.EndPosition = s.EndPosition;
    p.Shift = std::clamp(s.Shift, 0.0, 1.0);
    p.Drift = s.Drift;
    p.Scale = std::clamp(s.Scale, 0.1, 1.0);
    p.Layout = s.AxisLayout == 1 ? chart::AxisLayout::alRight : chart::AxisLayout::alLeft;
    for (const auto& [flag, field] : kRecordFlags)
        p.Flags[static_cast<int>(flag)] = s.*field;
    // A series width outside 1..5 keeps the axis' current width.
    if (s.SeriesWidth >= 1 && s.SeriesWidth <= 5)
        p.SeriesWidth = s.SeriesWidth;
    p.Color = s.Color;
    // The option bytes are masked as on loading, so bits from the record beyond the named members
    // are dropped.
    axis.signalOptions.Bits = s.signalBoxOptions & kSignalOptionBits;
    axis.pulseLevel = s.signalBoxLevel == 1 ? chart::ImpLevel::ilLo : chart::ImpLevel::ilHi;
    axis.markerOptions.Bits = s.markerBoxOptions & kMarkerOptionBits;
    axis.captionNumber = s.captionShowsNumber;
    axis.captionName = s.captionShowsCaption;
    axis.captionVertical = s.captionAlignment == 1;
    // A record keeps a box that was never placed as all zero: no size and no switches.
    for (const BoxSlot& b : kBoxes)
        if ((s.*b.record).Width > 0 && (s.*b.record).Height > 0)
            axis.*b.axis = s.*b.record;
    // A record that passed the checks always counts as placed, even if it came from defaults.
    axis.placed = true;
}

} // namespace harvik::scope
