/*
 * Resolves a channel's recorded sensor or probe against the catalogue in a fixed order. The id is
 * kept when the catalogue entry with that id has the same parameters. Otherwise any entry with
 * identical parameters is reused, then a renamed copy is inserted beside the conflicting entry,
 * and as a last step the recorded entry is appended to the hidden Temp category, or for probes as
 * a hidden "tmp_" probe. A new entry gets a fresh identifier only when its recorded one is already
 * taken in the catalogue.
 */
#include "sensors/merge.h"

#include "sensors/identifier.h"

#include <algorithm>
#include <cmath>

namespace harvik::sensors {
namespace {

constexpr const char* kRenamedSuffix = "_";
constexpr const char* kTempProbePrefix = "tmp_";

// Values from files compare equal when they are equal or both not a number, so that opening
// the same recording twice finds the first copy.
bool sameValue(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// An empty id matches nothing, so a channel without a sensor leaves the catalogue unchanged; among
// duplicates, the first recorded entry with the id is used.
template <class T> const T* recordedEntry(std::span<const T> recorded, const std::string& id) {
    if (id.empty())
        return nullptr;
    const auto it =
        std::find_if(recorded.begin(), recorded.end(), [&](const T& e) { return e.id == id; });
    return it == recorded.end() ? nullptr : &*it;
}

// Only the conversion fields are copied; name, hint, id, shown and category stay those of the
// target, so a renamed copy keeps its own label and place.
void takeParameters(Sensor& target, const Sensor& source) {
    target.kind = source.kind;
    target.y1 = source.y1;
    target.y2 = source.y2;
    target.x1 = source.x1;
    target.x2 = source.x2;
    target.exponent = source.exponent;
    target.unit = source.unit;
    target.needsPower = source.needsPower;
    target.timeShiftMs = source.timeShiftMs;
}

void takeParameters(Probe& target, const Probe& source) {
    target.rangeVolts = source.rangeVolts;
    target.thresholdVolts = source.thresholdVolts;
    target.pulseDetector = source.pulseDetector;
}

// The index of the "Temp" category, created hidden at the end when missing.
std::optional<std::size_t> tempCategory(SensorCatalogue& catalogue) {
    auto& categories = catalogue.categories;
    const auto it = std::find_if(categories.begin(), categories.end(), [](const SensorCategory& c) {
        return c.number == kTempCategoryNumber;
    });
    if (it != categories.end())
        return static_cast<std::size_t>(it - categories.begin());
    // With a full category list and no Temp category, there is nowhere to add the entry, and the
    // caller keeps the recorded id.
    if (categories.size() >= kMaxListSize)
        return std::nullopt;
    SensorCategory temp;
    temp.name = kTempCategoryName;
    temp.number = kTempCategoryNumber;
    temp.shown = false;
    categories.push_back(std::move(temp));
    return categories.size() - 1;
}

} // namespace

bool sameParameters(const Sensor& a, const Sensor& b) {
    // Points x1 and x2 count only for linear sensors; because the kinds must also match, two
    // limits sensors that differ only in their points compare equal.
    const bool pointsMatter = a.kind == ConversionKind::Linear;
    return a.kind == b.kind && sameValue(a.y1, b.y1) && sameValue(a.y2, b.y2) &&
           (!pointsMatter || (sameValue(a.x1, b.x1) && sameValue(a.x2, b.x2))) &&
           a.exponent == b.exponent && a.unit == b.unit && a.needsPower == b.needsPower &&
           sameValue(a.timeShiftMs, b.timeShiftMs);
}

bool sameParameters(const Probe& a, const Probe& b) {
    return sameValue(a.rangeVolts, b.rangeVolts) && sameValue(a.thresholdVolts, b.thresholdVolts) &&
           a.pulseDetector == b.pulseDetector;
}

std::string mergeRecordedSensor(SensorCatalogue& catalogue, std::span<const Sensor> recorded,
                                const std::string& id, IdConflict conflict) {
    const Sensor* incoming = recordedEntry(recorded, id);
    if (!incoming)
        return id;
    // find yields the category and entry indices of the id, and they index categories and sensors
    // directly below.
    const auto existing = catalogue.find(id);
    if (existing && sameParameters(*catalogue.findSensor(id), *incoming))
        return id;
    // Any catalogue sensor with identical parameters is reused, whatever its name or category;
    // entries without an identifier are skipped.
    for (const SensorCategory& category : catalogue.categories)
        for (const Sensor& sensor : category.sensors)
            if (!sensor.id.empty() && sameParameters(sensor, *incoming))
                return sensor.id;

    if (existing && conflict == IdConflict::InsertRenamedCopy) {
        auto& sensors = catalogue.categories[existing->category].sensors;
        // Only the conflicting entry's own category grows here, so only that category's size is
        // checked.
        if (sensors.size() >= kMaxListSize)
            return id;
        Sensor copy = sensors[existing->entry];
        copy.id = newIdentifier();
        copy.name = limitedName(copy.name + kRenamedSuffix);
        takeParameters(copy, *incoming);
        const std::string newId = copy.id;
        // The copy goes right after the original, so an entry named X is followed by X_ carrying
        // the recorded parameters.
        sensors.insert(sensors.begin() + static_cast<std::ptrdiff_t>(existing->entry) + 1,
                       std::move(copy));
        return newId;
    }

    // This is reached when the id is unknown to the catalogue or the conflict is AddToTemp. An
    // unknown id is kept as it is, and a taken one is replaced by a new identifier.
    const auto temp = tempCategory(catalogue);
    if (!temp || catalogue.categories[*temp].sensors.size() >= kMaxListSize)
        return id;
    Sensor added = *incoming;
    // The recorded category number is overwritten so that the entry belongs to Temp.
    added.category = kTempCategoryNumber;
    if (existing)
        added.id = newIdentifier();
    catalogue.categories[*temp].sensors.push_back(added);
    return added.id;
}

std::string mergeRecordedProbe(ProbeCatalogue& catalogue, std::span<const Probe> recorded,
                               const std::string& id, IdConflict conflict) {
    const Probe* incoming = recordedEntry(recorded, id);
    if (!incoming)
        return id;
    auto& probes = catalogue.probes;
    const auto existing = catalogue.find(id);
    if (existing && sameParameters(probes[*existing], *incoming))
        return id;
    for (const Probe& probe : probes)
        if (!probe.id.empty() && sameParameters(probe, *incoming))
            return probe.id;
    // Both remaining branches grow the one probe list, so a single size check covers them.
    if (probes.size() >= kMaxListSize)
        return id;

    if (existing && conflict == IdConflict::InsertRenamedCopy) {
        Probe copy = probes[*existing];
        copy.id = newIdentifier();
        copy.name = limitedName(copy.name + kRenamedSuffix);
        takeParameters(copy, *incoming);
        const std::string newId = copy.id;
        probes.insert(probes.begin() + static_cast<std::ptrdiff_t>(*existing) + 1, std::move(copy));
        return newId;
    }

    Probe added = *incoming;
    // Probes have no categories, so the "tmp_" prefix and shown = false take the place of the Temp
    // category.
    added.name = limitedName(kTempProbePrefix + added.name);
    added.shown = false;
    if (existing)
        added.id = newIdentifier();
    probes.push_back(added);
    return added.id;
}

} // namespace harvik::sensors
