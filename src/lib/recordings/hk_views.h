#pragma once
// The analysis windows' view settings as recording files store them (chunks 144, 176, 192)
// and the comment (chunk 160: its format, then its text as RTF). The windows interpret them;
// here they are plain data that a read and a write keep.

#include "util/byte_io.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace harvik {

inline constexpr std::size_t kViewCylinders = 12;
inline constexpr std::size_t kViewOrderChars = 26;
inline constexpr std::size_t kTypedNumberChars = 8;
inline constexpr std::size_t kCommentFontChars = 64;

// Chunk 144, secondary analysis view.
struct SecondaryViewRecord {
    std::uint8_t viewState = 0;
    std::uint8_t sparkButtons = 0; // bit 0 waste spark, bit 1 contiguous spark
    // Cylinder panel, RPM, result panel, line chart, automatic scale, synchronous scroll,
    // ignition parameters, axis labels, mean bar value, bar paint mode.
    std::array<std::uint8_t, 10> buttons{};
    std::uint8_t ViewStorage = 0; // 0 milliseconds, 1 degrees, 2 percent
    std::array<std::uint8_t, kViewCylinders> cylinderChecked{};
    std::int32_t ignitionType = 0;
    double sparkAngle = 0;
    std::string cylinderOrder;
    std::array<std::uint8_t, kViewCylinders> polarityRed{};
    std::int8_t negativeChannel = 0;
    std::int8_t positiveChannel = 0;
    std::int8_t triggerChannel = 0;
    std::uint8_t triggerCylinder = 0;
    std::uint8_t ModeMet = 0; // 0 general, 1 single cylinder, 2 contiguous

    void serialize(ByteWriter& out) const; // kSecondaryViewSize bytes
    static SecondaryViewRecord parse(std::span<const std::uint8_t> payload);
    bool operator==(const SecondaryViewRecord&) const = default;
};

// Chunk 176, cylinder efficacy view.
struct EfficacyViewRecord {
    // Series points, zero line, bold series, cylinder panel, automatic scale, synchronous
    // series, axis labels, bar values.
    std::array<std::uint8_t, 8> buttons{};
    std::array<std::uint8_t, kViewCylinders> cylinderChecked{};
    std::string cylinderOrder;
    double sparkAngle = 0;
    std::uint8_t sparkAngleUsed = 0;
    std::int8_t crankChannel = 0;
    std::int8_t triggerChannel = 0;
    std::uint8_t triggerCylinder = 0;
    std::uint8_t overSelection = 0;
    std::uint8_t markerPerCycle = 0;
    std::array<std::int32_t, 8> state{};

    void serialize(ByteWriter& out) const; // kEfficacyViewSize bytes
    static EfficacyViewRecord parse(std::span<const std::uint8_t> payload);
    bool operator==(const EfficacyViewRecord&) const = default;
};

// Chunk 192, cylinder comparison view.
struct ComparisonViewRecord {
    std::uint8_t viewState = 0;
    // Zero line, bold series, cylinder panel, RPM, automatic scale, synchronous series, axis
    // labels, bar values, calculate over the selection, marker per cycle.
    std::array<std::uint8_t, 10> buttons{};
    std::array<std::int32_t, 8> state{};
    std::array<std::uint8_t, kViewCylinders> cylinderChecked{};
    std::string cylinderOrder;
    double sparkAngle = 0;
    std::int8_t signalChannel = 0;
    std::int8_t triggerChannel = 0;
    std::uint8_t triggerCylinder = 0;
    std::int32_t signalType = 0;
    std::string signalShift;  // as typed
    std::string signalLength; // as typed
    std::uint8_t meanSeries = 0;
    std::uint8_t lineChart = 0;
    std::uint8_t synchronousScroll = 0;
    std::uint8_t furtherState = 0;

    void serialize(ByteWriter& out) const; // kComparisonViewSize bytes
    static ComparisonViewRecord parse(std::span<const std::uint8_t> payload);
    bool operator==(const ComparisonViewRecord&) const = default;
};

// Chunk 160: the comment's window, font and text.
struct CommentRecord {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string fontName;
    std::int32_t fontSize = 0; // 6-36
    std::uint32_t fontColor = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool pinned = false;
    std::int32_t transparency = 0;
    std::string rtf; // the text as stored: RTF bytes, code page 1251 inside

    // Appends the format (kCommentFormatSize bytes) and the text.
    void serialize(ByteWriter& out) const;
    // The format from the first kCommentFormatSize bytes (missing fields zero), the text
    // from the rest of the payload.
    static CommentRecord parse(std::span<const std::uint8_t> payload);
    bool operator==(const CommentRecord&) const = default;
};

} // namespace harvik
