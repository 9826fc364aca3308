#pragma once
// The recording file (.hk): the magic, then chunks of an 8-byte header (identifier, version,
// payload length) and a payload. This header names the chunks and their sizes and holds the
// texts the reader and the writer show when a file cannot be read or written.

#include "util/byte_io.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harvik {

inline constexpr std::array<std::uint8_t, 8> kHkMagic = {'H', 'A', 'R', 'V', 'I', 'K', '\r', '\n'};
inline constexpr std::size_t kChunkHeaderSize = 8;

enum class ChunkId : std::uint16_t {
    OscValues = 1, // view and acquisition values; the identifier is the recording kind + 1
    FrameValues = 2,
    RecorderValues = 3,
    Channels = 80,
    Definitions = 81,
    SweepHeader = 96,
    FrameTable = 97,
    StreamHeader = 98,
    SweepSamples = 112,
    FrameArea = 113,
    StreamBytes = 114,
    OlderRuler = 128, // read, never written
    Ruler = 129,
    RulerTableBox = 130,
    RulerSettings = 131,
    SecondaryView = 144,
    Comment = 160,
    EfficacyView = 176,
    ComparisonView = 192,
};

struct ChunkHeader {
    std::uint16_t id = 0;
    std::uint16_t version = 0;
    std::uint32_t length = 0; // payload bytes, the header not included

    void serialize(ByteWriter& out) const;
    static ChunkHeader parse(ByteReader& in);
};

// The first `size` bytes of a payload, a shorter one padded with zeros: a chunk is read up to
// its stated length and the missing tail of its record reads as zero.
std::vector<std::uint8_t> paddedPayload(std::span<const std::uint8_t> payload, std::size_t size);

// Versions the writer gives its chunks; all others are written as version 0.
inline constexpr std::uint16_t kChannelsVersion = 1;
inline constexpr std::uint16_t kStreamHeaderVersion = 1;

// Payload sizes of the fixed chunks and the per-entry sizes of the counted ones.
inline constexpr std::size_t kValuesChunkSize = 104;
inline constexpr std::size_t kChannelsHeadSize = 11;
inline constexpr std::size_t kChannelRecordSize = 261;
inline constexpr std::size_t kDefinitionsHeadSize = 2;
inline constexpr std::size_t kSensorEntrySize = 469;
inline constexpr std::size_t kProbeEntrySize = 428;
inline constexpr std::size_t kOlderRulerMaxSize = 151;
inline constexpr std::size_t kRulerFixedSize = 560;
inline constexpr std::size_t kRulerMarkSize = 16; // a mark in each of the two arrays
inline constexpr std::size_t kRulerPointSize = 128;
inline constexpr std::size_t kRulerSettingsSize = 259;
inline constexpr std::size_t kSecondaryViewSize = 177;
inline constexpr std::size_t kCommentFormatSize = 113;
inline constexpr std::size_t kEfficacyViewSize = 123;
inline constexpr std::size_t kComparisonViewSize = 179;
inline constexpr std::size_t kFrameTableHeadSize = 8;

// Blocks in which frame areas and streams are copied.
inline constexpr std::size_t kCopyBlockBytes = std::size_t{1} << 20;
// Copies larger than this deserve a progress dialog with a cancel button.
inline constexpr std::uint64_t kCopyProgressThreshold = std::uint64_t{4} << 20;
// The scroll bar's zoom step of factor 1 (the "1:1" step), written with a cut recording.
inline constexpr std::uint8_t kZoomIndexOneToOne = 10;

} // namespace harvik
