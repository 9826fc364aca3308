#pragma once
// The settings a recording carries for each recorded channel (the enabled analogue channels,
// and input L in recorder recordings): caption, range, sensor, input flags and the channel's
// axis with its three boxes.

#include "recordings/box_position.h"
#include "recordings/channels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace harvik {

inline constexpr std::size_t kCaptionChars = 30;
inline constexpr std::size_t kSensorIdChars = 32;
inline constexpr std::size_t kThresholdChars = 6;

struct ChannelSettings {
    // Signal box options, one bit per member.
    static constexpr std::uint8_t kSignalMaximum = 0x01;
    static constexpr std::uint8_t kSignalMinimum = 0x02;
    static constexpr std::uint8_t kSignalDc = 0x04;
    static constexpr std::uint8_t kSignalAc = 0x08;
    static constexpr std::uint8_t kSignalFrequency = 0x10;
    static constexpr std::uint8_t kSignalDutyCycle = 0x20;
    static constexpr std::uint8_t kSignalPulseTime = 0x40;
    // Marker box options, one bit per member.
    static constexpr std::uint8_t kMarker1 = 0x01;
    static constexpr std::uint8_t kMarker2 = 0x02;
    static constexpr std::uint8_t kMarkerDifference = 0x04;

    std::uint8_t channel = 0; // 0-7, kInputLChannel for input L
    std::string caption;      // up to kCaptionChars
    double range = 0;         // the range knob's value
    bool inverted = false;    // analogue channels only
    std::string sensorId;     // sensor (analogue) or logic probe (input L), up to kSensorIdChars

    // Input L only.
    bool useAsAnalogue = false;
    bool autoFirstCylinderMark = false;
    std::string threshold; // as typed, up to kThresholdChars
    // Channel number 7 only.
    bool differentialInput = false;
    bool amplifierX5 = false;

    std::uint8_t signalBoxLevel = 0; // 0 high, 1 low

    // The channel's axis.
    double StartPosition = 0;
    double EndPosition = 0;
    double Maximum = 0;
    double Minimum = 0;
    double Shift = 0;
    double Drift = 0;
    double Scale = 0;
    std::uint8_t AxisLayout = 0; // 0 left, 1 right
    bool VisibleCaptionBox = false;
    bool VisibleSignalBox = false;
    bool VisibleMarkerBox = false;
    bool VisibleGrid = false;
    bool VisibleLabel = false;
    bool VisibleFrame = false;
    bool VisibleMarker = false;
    bool VisibleZoomViewfinder = false;
    std::uint8_t SeriesWidth = 0;
    std::uint32_t Color = 0; // RGB colour value

    std::uint8_t signalBoxOptions = 0;
    BoxPosition signalBox;
    std::uint8_t markerBoxOptions = 0;
    BoxPosition markerBox;
    bool captionShowsNumber = false;
    bool captionShowsCaption = false;
    std::uint8_t captionAlignment = 0; // 0 horizontal, 1 vertical
    BoxPosition captionBox;

    bool operator==(const ChannelSettings&) const = default;
};

// Channels 1-8 and input L.
using ChannelSwitches = std::array<bool, 9>;

} // namespace harvik
