/*
 * Implements the edits and lookups of the sensor, probe and option catalogues and of the
 * selections list. Operations here check their category indices and the kMaxListSize room, and
 * return without change when a check fails. Erasing, swapping and moving are handed to the
 * list_ops helpers. New and copied entries get a fresh identifier from newIdentifier, and lookups
 * match by identifier with fallbacks to kNoSensor and kDefaultProbe. Menus keep the catalogue's
 * own indices and only filter by the shown flags.
 */
#include "sensors/catalogue.h"

#include "sensors/identifier.h"

#include <algorithm>
#include <limits>

namespace harvik::sensors {
namespace {

constexpr const char* kNewEntryName = "…";

// Shown categories with their shown entries; `entries` picks a category's entry list.
template <class Category, class Entries>
std::vector<MenuGroup> shownGroups(const std::vector<Category>& categories, Entries entries) {
    // The indices stay positions in the full lists, so hidden entries do not shift the shown ones.
    std::vector<MenuGroup> groups;
    for (std::size_t c = 0; c < categories.size(); ++c) {
        if (!categories[c].shown)
            continue;
        // The group carries the category's vector index, not its category number.
        MenuGroup group{c, {}};
        const auto& list = entries(categories[c]);
        for (std::size_t e = 0; e < list.size(); ++e)
            if (list[e].shown)
                group.entries.push_back(e);
        groups.push_back(std::move(group));
    }
    return groups;
}

template <class T> bool hasRoom(const std::vector<T>& list) {
    // Strict less-than lets a list grow to exactly kMaxListSize entries.
    return list.size() < kMaxListSize;
}

} // namespace

std::string limitedName(std::string_view name) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A byte not of the form 10xxxxxx starts a UTF-8 character.
        const bool startsCharacter = (static_cast<unsigned char>(name[i]) & 0xC0) != 0x80;
        // The cut falls before the byte that starts character kNameCapacity + 1, so no multi-byte
        // character is split: 101 two-byte characters with a capacity of 100 keep 200 bytes.
        if (startsCharacter && ++characters > kNameCapacity)
            return std::string(name.substr(0, i));
    }
    return std::string(name);
}

Sensor newSensor(std::uint8_t categoryNumber) {
    Sensor sensor;
    sensor.name = kNewEntryName;
    sensor.id = newIdentifier();
    sensor.category = categoryNumber;
    return sensor;
}

Probe newProbe() {
    Probe probe;
    probe.name = kNewEntryName;
    probe.id = newIdentifier();
    return probe;
}

std::optional<std::size_t> SensorCatalogue::addCategory(std::string name) {
    if (!hasRoom(categories))
        return std::nullopt;
    // This searches upward from 0 for the lowest unused number: numbers {0, 1, 3} give 2.
    std::uint8_t number = 0;
    while (std::any_of(categories.begin(), categories.end(),
                       [&](const SensorCategory& c) { return c.number == number; }))
        ++number; // at most 255 categories, so a free number below 255 always exists
    SensorCategory category;
    category.name = std::move(name);
    category.number = number;
    categories.push_back(std::move(category));
    // The new category is always appended, so its index is the last one.
    return categories.size() - 1;
}

void SensorCatalogue::addSensor(std::size_t category) {
    if (category < categories.size() && hasRoom(categories[category].sensors))
        categories[category].sensors.push_back(newSensor(categories[category].number));
}

void SensorCatalogue::copySensor(std::size_t category, std::size_t index) {
    if (category >= categories.size())
        return;
    auto& sensors = categories[category].sensors;
    if (index >= sensors.size() || !hasRoom(sensors))
        return;
    Sensor copy = sensors[index];
    // The copy gets a fresh identifier so that identifier lookups still tell it from the original;
    // it goes to the end of the list.
    copy.id = newIdentifier();
    sensors.push_back(std::move(copy));
}

void SensorCatalogue::deleteSensor(std::size_t category, std::size_t index) {
    if (category < categories.size())
        eraseEntry(categories[category].sensors, index);
}

void SensorCatalogue::swapSensors(std::size_t category, std::size_t a, std::size_t b) {
    if (category < categories.size())
        swapEntries(categories[category].sensors, a, b);
}

void SensorCatalogue::moveSensorUp(std::size_t category, std::size_t index) {
    if (category < categories.size())
        moveEntryUp(categories[category].sensors, index);
}

void SensorCatalogue::moveSensorDown(std::size_t category, std::size_t index) {
    if (category < categories.size())
        moveEntryDown(categories[category].sensors, index);
}

void SensorCatalogue::moveSensorToCategory(std::size_t from, std::size_t index, std::size_t to) {
    // from == to is refused, since the sensor would be appended to and erased from the same list.
    if (from >= categories.size() || to >= categories.size() || from == to)
        return;
    auto& source = categories[from].sensors;
    auto& target = categories[to].sensors;
    if (index >= source.size() || !hasRoom(target))
        return;
    // The sensor is moved out before the erase, takes the target's category number and keeps its
    // identifier.
    Sensor moved = std::move(source[index]);
    moved.category = categories[to].number;
    target.push_back(std::move(moved));
    eraseEntry(source, index);
}

std::optional<EntryIndex> SensorCatalogue::find(std::string_view id) const {
    // An empty identifier never matches, even an entry whose identifier is empty.
    if (id.empty())
        return std::nullopt;
    for (std::size_t c = 0; c < categories.size(); ++c) {
        const auto& sensors = categories[c].sensors;
        for (std::size_t e = 0; e < sensors.size(); ++e)
            if (sensors[e].id == id)
                return EntryIndex{c, e};
    }
    return std::nullopt;
}

const Sensor* SensorCatalogue::findSensor(std::string_view id) const {
    const auto at = find(id);
    // The pointer is into the vector and holds only until that category's sensor list changes.
    return at ? &categories[at->category].sensors[at->entry] : nullptr;
}

const Sensor& SensorCatalogue::sensorForSelection(std::string_view id) const {
    const Sensor* sensor = findSensor(id);
    // A missing identifier shows the no-sensor entry instead of failing.
    return sensor ? *sensor : kNoSensor;
}

std::vector<MenuGroup> SensorCatalogue::menu() const {
    return shownGroups(
        categories, [](const SensorCategory& c) -> auto& { return c.sensors; });
}

void ProbeCatalogue::addProbe() {
    if (hasRoom(probes))
        probes.push_back(newProbe());
}

void ProbeCatalogue::copyProbe(std::size_t index) {
    if (index >= probes.size() || !hasRoom(probes))
        return;
    Probe copy = probes[index];
    copy.id = newIdentifier();
    probes.push_back(std::move(copy));
}

std::optional<std::size_t> ProbeCatalogue::find(std::string_view id) const {
    if (id.empty())
        return std::nullopt;
    const auto it =
        std::find_if(probes.begin(), probes.end(), [&](const Probe& p) { return p.id == id; });
    if (it == probes.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - probes.begin());
}

const Probe* ProbeCatalogue::findProbe(std::string_view id) const {
    const auto at = find(id);
    return at ? &probes[*at] : nullptr;
}

const Probe& ProbeCatalogue::probeForSelection(std::string_view id) const {
    const Probe* probe = findProbe(id);
    // A missing identifier falls back to the default probe.
    return probe ? *probe : kDefaultProbe;
}

std::vector<std::size_t> ProbeCatalogue::menu() const {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < probes.size(); ++i)
        if (probes[i].shown)
            shown.push_back(i);
    return shown;
}

std::vector<MenuGroup> OptionCatalogue::menu() const {
    return shownGroups(
        categories, [](const OptionCategory& c) -> auto& { return c.options; });
}

std::int32_t SelectionList::nextOrderNumber() const {
    // Starting at 0 makes an empty list give 0; 64-bit arithmetic keeps INT32_MAX + 1 from
    // overflowing.
    std::int64_t next = 0;
    for (const Selection& s : entries)
        next = std::max<std::int64_t>(next, std::int64_t{s.order} + 1);
    if (next <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(next);
    // The highest number is taken by a stored record: use the lowest free one instead.
    std::int32_t free = 0;
    // This counts up from 0 for the lowest unused number: orders {0, 1, INT32_MAX} give 2.
    while (std::any_of(entries.begin(), entries.end(),
                       [&](const Selection& s) { return s.order == free; }))
        ++free;
    return free;
}

std::string_view SelectionList::idFor(std::int32_t order) const {
    for (const Selection& s : entries)
        if (s.order == order)
            return s.id;
    // The returned view points into the entry's string and holds only until entries change.
    return {};
}

void SelectionList::set(std::int32_t order, std::string id) {
    // The first entry with that order number is replaced; otherwise a new one is appended.
    for (Selection& s : entries) {
        if (s.order == order) {
            s.id = std::move(id);
            return;
        }
    }
    entries.push_back(Selection{order, std::move(id)});
}

} // namespace harvik::sensors
