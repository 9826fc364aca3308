#pragma once
// The stored position of a movable chart box (32 bytes), used by every box a recording,
// a settings file or the ruler keeps.

#include "util/byte_io.h"

#include <cstddef>
#include <cstdint>

namespace harvik {

inline constexpr std::size_t kBoxPositionSize = 32;

struct BoxPosition {
    // Anchors, one bit per member.
    static constexpr std::uint8_t kAnchorLeft = 0x01;
    static constexpr std::uint8_t kAnchorTop = 0x02;
    static constexpr std::uint8_t kAnchorRight = 0x04;
    static constexpr std::uint8_t kAnchorBottom = 0x08;
    // Fractions of the chart's width and height; -1 when the box is not shown.
    static constexpr double kNotShown = -1.0;

    double left = kNotShown;
    double top = kNotShown;
    std::int32_t Width = 0;  // pixels
    std::int32_t Height = 0; // pixels
    bool EnabledMove = false;
    bool EnabledSize = false;
    bool AutoAnchors = false;
    std::uint8_t Anchors = 0;
    bool SnapToChartRect = false; // to the chart frame
    bool SnapToBounds = false;    // to the screen bounds
    bool SnapToPoint = false;     // to its axis
    bool SnapToRect = false;      // to neighbouring boxes

    void serialize(ByteWriter& out) const;
    // Reads kBoxPositionSize bytes; a short input sets in.failed().
    static BoxPosition parse(ByteReader& in);

    bool operator==(const BoxPosition&) const = default;
};

} // namespace harvik
