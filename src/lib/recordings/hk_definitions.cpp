/*
 * Writes and reads the sensor and probe definitions stored with a recording, and picks which
 * definitions a recording should carry. Each entry is a fixed-size encoded record followed by zero
 * padding, sensors first and then probes, after a head whose first two bytes are their counts.
 * Lookups try the catalogues first and fall back to the definitions the recording was loaded with.
 */
#include "recordings/hk_definitions.h"

#include "recordings/hk_format.h"

#include <algorithm>

namespace harvik {
namespace {

constexpr std::size_t kEntryPadding = 16;
static_assert(sensors::kSensorRecordSize + kEntryPadding == kSensorEntrySize);
static_assert(sensors::kProbeRecordSize + kEntryPadding == kProbeEntrySize);

// Linear search that returns the first entry whose id matches, or null.
template <class Entry>
const Entry* findById(std::span<const Entry> entries, const std::string& id) {
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == id; });
    return it == entries.end() ? nullptr : &*it;
}

// A catalogue entry wins over a recorded one with the same identifier; with neither source present
// the result is null.
const sensors::Sensor* lookupSensor(const DefinitionLookup& lookup, const std::string& id) {
    if (lookup.sensorCatalogue != nullptr)
        if (const sensors::Sensor* s = lookup.sensorCatalogue->findSensor(id))
            return s;
    return lookup.recorded != nullptr
               ? findById(std::span<const sensors::Sensor>(lookup.recorded->sensors), id)
               : nullptr;
}

const sensors::Probe* lookupProbe(const DefinitionLookup& lookup, const std::string& id) {
    if (lookup.probeCatalogue != nullptr)
        if (const sensors::Probe* p = lookup.probeCatalogue->findProbe(id))
            return p;
    return lookup.recorded != nullptr
               ? findById(std::span<const sensors::Probe>(lookup.recorded->probes), id)
               : nullptr;
}

} // namespace

void serializeDefinitions(ByteWriter& out, const RecordedDefinitions& d) {
    // Each count is one byte, so at most 255 of each kind can be counted.
    out.u8(static_cast<std::uint8_t>(d.sensors.size()));
    out.u8(static_cast<std::uint8_t>(d.probes.size()));
    for (const sensors::Sensor& s : d.sensors) {
        sensors::encodeSensor(out, s);
        out.zeros(kEntryPadding);
    }
    for (const sensors::Probe& p : d.probes) {
        sensors::encodeProbe(out, p);
        out.zeros(kEntryPadding);
    }
}

std::optional<RecordedDefinitions> parseDefinitions(std::span<const std::uint8_t> payload) {
    if (payload.size() < kDefinitionsHeadSize)
        return std::nullopt;
    const std::size_t sensorCount = payload[0];
    const std::size_t probeCount = payload[1];
    // Every entry's full size, padding included, must fit before any decoding starts; a payload
    // that is one byte short gives an empty result.
    if (payload.size() <
        kDefinitionsHeadSize + sensorCount * kSensorEntrySize + probeCount * kProbeEntrySize)
        return std::nullopt;
    RecordedDefinitions d;
    auto entry = payload.subspan(kDefinitionsHeadSize);
    d.sensors.resize(sensorCount);
    for (sensors::Sensor& s : d.sensors) {
        // Only the record part is decoded; stepping by kSensorEntrySize skips the padding.
        sensors::decodeSensor(entry.first(sensors::kSensorRecordSize), s);
        entry = entry.subspan(kSensorEntrySize);
    }
    d.probes.resize(probeCount);
    for (sensors::Probe& p : d.probes) {
        sensors::decodeProbe(entry.first(sensors::kProbeRecordSize), p);
        entry = entry.subspan(kProbeEntrySize);
    }
    return d;
}

// Input L adds a probe only in a recorder recording, only with a non-empty identifier that
// resolves, and only the first such probe is kept. Other channels add their sensor once per
// identifier, in channel order; an identifier already added, or found in no source, is skipped.
RecordedDefinitions definitionsFor(std::span<const ChannelSettings> channels, RecordingKind kind,
                                   const DefinitionLookup& lookup) {
    RecordedDefinitions d;
    for (const ChannelSettings& c : channels) {
        if (c.channel == kInputLChannel) {
            const sensors::Probe* probe = kind == RecordingKind::Recorder && !c.sensorId.empty()
                                              ? lookupProbe(lookup, c.sensorId)
                                              : nullptr;
            if (probe != nullptr && d.probes.empty())
                d.probes.push_back(*probe);
            continue;
        }
        if (c.sensorId.empty() ||
            findById(std::span<const sensors::Sensor>(d.sensors), c.sensorId) != nullptr)
            continue;
        if (const sensors::Sensor* sensor = lookupSensor(lookup, c.sensorId))
            d.sensors.push_back(*sensor);
    }
    return d;
}

} // namespace harvik
