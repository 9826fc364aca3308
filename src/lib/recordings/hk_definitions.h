#pragma once
// Chunk 81 of a recording file: the definitions of the sensors and the logic probe that the
// recorded channels use, so that opening the recording elsewhere restores them.

#include "recordings/channel_settings.h"
#include "recordings/recording_kind.h"
#include "sensors/catalogue.h"
#include "sensors/records.h"
#include "util/byte_io.h"

#include <optional>
#include <span>
#include <vector>

namespace harvik {

struct RecordedDefinitions {
    std::vector<sensors::Sensor> sensors; // at most 255
    std::vector<sensors::Probe> probes;   // 0 or 1

    bool operator==(const RecordedDefinitions&) const = default;
};

// Each entry is the record followed by 16 zero bytes; pictures are not stored.
void serializeDefinitions(ByteWriter& out, const RecordedDefinitions& definitions);
// Parses a whole payload; empty when the entries do not fit in it.
std::optional<RecordedDefinitions> parseDefinitions(std::span<const std::uint8_t> payload);

// Where the writer looks up the definitions of the recorded channels: the catalogues when
// given, then the definitions the recording came with.
struct DefinitionLookup {
    const sensors::SensorCatalogue* sensorCatalogue = nullptr;
    const sensors::ProbeCatalogue* probeCatalogue = nullptr;
    const RecordedDefinitions* recorded = nullptr;
};

// The definitions a recording of this kind with these channel records carries: the sensor of
// every analogue channel that has one, each once in channel order (compared by identifier),
// and for a recorder recording the probe of input L unless it is the default probe.
// An identifier found nowhere counts as no sensor.
RecordedDefinitions definitionsFor(std::span<const ChannelSettings> channels, RecordingKind kind,
                                   const DefinitionLookup& lookup);

} // namespace harvik
