#pragma once
// The engine-angle ruler as a recording file stores it: chunk 129 (the ruler with its marks and
// points), chunk 130 (the table box position, a BoxPosition) and chunk 131 (further settings).
// The ruler window applies them; here they are plain data that a read and a write keep.

#include "recordings/box_position.h"
#include "util/byte_io.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace harvik {

inline constexpr std::size_t kRulerCylinders = 12;
inline constexpr std::size_t kValveEvents = 4;
inline constexpr std::size_t kCylinderOrderChars = 26;
inline constexpr std::size_t kRulerRemarkChars = 64;

struct RulerPoint {
    double labelLeft = 0; // label left edge / chart width
    double labelTop = 0;  // label top edge / chart height
    double position = 0;  // on the ruler
    double value = 0;     // on its channel's axis
    bool showAbsolute = true;
    bool showRelative = false;
    bool showAxisValue = false;
    bool showRemark = false;
    std::int32_t channel = -1; // -1: no axis
    std::string remark;        // up to kRulerRemarkChars
    std::uint8_t labelCorner = 1;
    std::uint32_t color = 0xFFFFFF;
    bool defaultColor = false;
    bool drawBackground = true;

    bool operator==(const RulerPoint&) const = default;
};

struct RulerRecord {
    bool shown = false;
    double startPosition = 0.1; // normalised
    double endPosition = 0.9;   // normalised
    double Minimum = 0;
    double Maximum = 720;
    std::uint8_t Scale = 0; // 0 continuous, 1 piecewise
    std::uint8_t CylinderMarking = 0;
    std::string CylinderOrder = "1-3-4-2";
    // Valve-timing values, index = cylinder x 4 + event.
    std::array<double, kRulerCylinders * kValveEvents> valveTiming{};
    std::array<std::uint8_t, kRulerCylinders> cylinderMarked{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<std::uint8_t, kValveEvents> eventShown{1, 1, 1, 1};
    bool DeadPointVisible = true;
    bool ValveTimeVisible = true;
    bool ValveTimeArrow = true;
    bool ValveTimeAbsAngle = false;
    bool ValveTimeRelAngle = false;
    bool ValveTimeCylinder = true;
    bool RangeOpen = false;
    bool RangeOverlap = false;
    bool VisibleMarkerBox = true;
    std::uint8_t markerBoxAlignment = 0;
    BoxPosition valueBox;
    BoxPosition markerBox;
    bool VisibleTableBox = false;
    std::vector<double> marks;           // first array, as held
    std::vector<double> normalisedMarks; // second array, as many as marks
    std::vector<RulerPoint> points;

    // Appends kRulerFixedSize bytes and the arrays; the second array has as many marks as the
    // first (missing ones are written as 0).
    void serialize(ByteWriter& out) const;
    // Parses a whole payload: the fixed part up to its length, then the arrays, which must
    // lie within the payload. Empty when they do not.
    static std::optional<RulerRecord> parse(std::span<const std::uint8_t> payload);

    bool operator==(const RulerRecord&) const = default;
};

struct RulerSettingsRecord {
    bool RangeValid = false;
    bool RangeVvt = false;
    bool VisiblePhaseBox = false;
    bool VisibleImageBox = false;
    bool RpmAvr = false;
    bool RpmCyl = false;
    double phaseTableValue = 0;
    std::uint8_t valvesPerCylinder = 2;
    std::int32_t teeth = 60;
    std::int32_t missingTeeth = 2;
    std::int32_t toothAtTdc = 20;
    BoxPosition phaseBox;
    double phaseBoxStart = 0;
    double phaseBoxEnd = 0;
    bool phaseBoxVisibleDp = false;
    bool phaseBoxVisibleName = false;
    std::uint8_t phaseBoxFlags = 0;
    std::uint8_t phaseBoxTransparency = 0;
    BoxPosition imageBox;
    double imageBoxStart = 0;
    double imageBoxEnd = 0;
    bool imageBoxSmooth = false;
    std::uint8_t imageBoxTransparency = 0;
    bool imageBoxRefPointVisible = false;
    std::uint8_t imageBoxFlags = 0;

    // Appends exactly kRulerSettingsSize bytes.
    void serialize(ByteWriter& out) const;
    // Reads up to kRulerSettingsSize bytes of a payload; missing fields read as zero.
    static RulerSettingsRecord parse(std::span<const std::uint8_t> payload);

    bool operator==(const RulerSettingsRecord&) const = default;
};

// Chunk 130: reads up to kBoxPositionSize bytes; missing fields read as zero.
BoxPosition parseRulerTableBox(std::span<const std::uint8_t> payload);

} // namespace harvik
