#pragma once
// The in-memory catalogues of sensors, logic probes and workspace options, with the operations
// the selectors and the catalogue dialogs use. Category and entry indices are 0-based; an index
// outside its list makes an operation do nothing, and so does growing a list past
// kMaxListSize, which the files could not hold.

#include "sensors/list_ops.h"
#include "sensors/records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::sensors {

// Where an entry sits: its category (0 for the single probe list) and its index in it.
struct EntryIndex {
    std::size_t category = 0;
    std::size_t entry = 0;
    bool operator==(const EntryIndex&) const = default;
};

// One sub-menu of a selector: a shown category and its shown entries, in catalogue order.
struct MenuGroup {
    std::size_t category = 0;
    std::vector<std::size_t> entries;
    bool operator==(const MenuGroup&) const = default;
};

struct SensorCatalogue {
    std::vector<SensorCategory> categories;

    bool operator==(const SensorCatalogue&) const = default;

    // A new empty category with the lowest category number not yet used (255 is reserved for
    // "Temp"); returns its index, or nothing when the list is full.
    std::optional<std::size_t> addCategory(std::string name);
    void addSensor(std::size_t category);
    void copySensor(std::size_t category, std::size_t index);
    void deleteSensor(std::size_t category, std::size_t index);
    void swapSensors(std::size_t category, std::size_t a, std::size_t b);
    void moveSensorUp(std::size_t category, std::size_t index);
    void moveSensorDown(std::size_t category, std::size_t index);
    void moveSensorToCategory(std::size_t from, std::size_t index, std::size_t to);

    // The first sensor with that identifier, in category order; never matches the empty one.
    std::optional<EntryIndex> find(std::string_view id) const;
    const Sensor* findSensor(std::string_view id) const;
    // What a selector shows for its identifier: the catalogue entry, or the no-sensor entry.
    const Sensor& sensorForSelection(std::string_view id) const;
    // The shown categories with their shown sensors.
    std::vector<MenuGroup> menu() const;
};

struct ProbeCatalogue {
    std::vector<Probe> probes;

    bool operator==(const ProbeCatalogue&) const = default;

    void addProbe();
    void copyProbe(std::size_t index);
    void deleteProbe(std::size_t index) { eraseEntry(probes, index); }
    void swapProbes(std::size_t a, std::size_t b) { swapEntries(probes, a, b); }
    void moveProbeUp(std::size_t index) { moveEntryUp(probes, index); }
    void moveProbeDown(std::size_t index) { moveEntryDown(probes, index); }

    std::optional<std::size_t> find(std::string_view id) const;
    const Probe* findProbe(std::string_view id) const;
    const Probe& probeForSelection(std::string_view id) const;
    // Indices of the shown probes.
    std::vector<std::size_t> menu() const;
};

struct OptionCatalogue {
    std::vector<OptionCategory> categories;
    // The option selector's own settings file ("По умолчанию"), the last text block of the file.
    std::string defaultSettingsFile;

    bool operator==(const OptionCatalogue&) const = default;

    // The shown categories with their shown options.
    std::vector<MenuGroup> menu() const;
};

// A name cut to the 100 characters an entry's name field holds.
std::string limitedName(std::string_view name);

// A new sensor of a category: name "…", a new identifier, shown, the no-sensor conversion.
Sensor newSensor(std::uint8_t categoryNumber);
// A new probe: name "…", a new identifier, shown, the default probe's settings.
Probe newProbe();

// Selections file contents: which entry each selector control shows, by its order number.
struct Selection {
    std::int32_t order = 0;
    std::string id;
    bool operator==(const Selection&) const = default;
};

struct SelectionList {
    std::vector<Selection> entries;

    bool operator==(const SelectionList&) const = default;

    // The order number for a newly attached selector: the highest one + 1 (0 for the first).
    std::int32_t nextOrderNumber() const;
    // The identifier stored for a selector; empty when it has none.
    std::string_view idFor(std::int32_t order) const;
    void set(std::int32_t order, std::string id);
};

} // namespace harvik::sensors
