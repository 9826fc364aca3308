#pragma once
// Merging the sensor and probe definitions that come with a recording into the catalogues, so
// that a channel recorded with a sensor gets that sensor back when the recording is opened.

#include "sensors/catalogue.h"

#include <span>
#include <string>

namespace harvik::sensors {

// What to do with a recorded definition whose identifier a different catalogue entry has.
enum class IdConflict {
    AddToTemp,         // add it to the hidden "Temp" category (probes: as a hidden "tmp_" probe)
    InsertRenamedCopy, // insert "<name>_" with the recorded parameters after the catalogue entry
};

// Same conversion: kind, y1, y2, x1 and x2 (linear kind only), exponent, unit, power, shift.
bool sameParameters(const Sensor& a, const Sensor& b);
// Same range, threshold and pulse detector.
bool sameParameters(const Probe& a, const Probe& b);

// Merges the recorded definition with identifier `id` and returns the identifier the channel
// takes. Nothing changes when `id` is empty or not among the recorded entries. When a list
// that would have to grow is full, the channel keeps `id`.
std::string mergeRecordedSensor(SensorCatalogue& catalogue, std::span<const Sensor> recorded,
                                const std::string& id, IdConflict conflict);
std::string mergeRecordedProbe(ProbeCatalogue& catalogue, std::span<const Probe> recorded,
                               const std::string& id, IdConflict conflict);

} // namespace harvik::sensors
