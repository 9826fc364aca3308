#pragma once
// Chunk 80 of a recording file: the on/off state of the channels, the active channel tab and
// one 261-byte record per recorded channel. Also chunk 1/2/3, the recording-wide view and
// acquisition values (104 bytes).

#include "recordings/channel_settings.h"
#include "recordings/recording_kind.h"
#include "recordings/signal_record.h"
#include "util/byte_io.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace harvik {

// Appends exactly kChannelRecordSize bytes. The flag byte carries the input L flags for input
// L and the input flags of channel number 7; it is zero for every other channel.
void serializeChannelRecord(ByteWriter& out, const ChannelSettings& channel);
// Reads kChannelRecordSize bytes; a short input sets in.failed().
ChannelSettings parseChannelRecord(ByteReader& in);

struct ChannelTable {
    std::uint8_t activeTab = 0; // 0-9
    ChannelSwitches channelOn{};
    std::vector<ChannelSettings> channels; // at most 255

    bool operator==(const ChannelTable&) const = default;
};

void serializeChannelTable(ByteWriter& out, const ChannelTable& table);
// Parses a whole payload; fails (empty) when the records do not fit in it.
std::optional<ChannelTable> parseChannelTable(std::span<const std::uint8_t> payload);

// The payload of chunk 1/2/3. RecordOsc/PreTriggerOsc share their place with
// WindowRec/PreTriggerRec: the kind tells which pair the file holds.
void serializeValues(ByteWriter& out, const RecordingValues& values, RecordingKind kind);
// Reads the first kValuesChunkSize bytes; a shorter payload leaves the missing fields zero.
RecordingValues parseValues(std::span<const std::uint8_t> payload, RecordingKind kind);

} // namespace harvik
