/*
 * Keeps the table of car records and maps it to and from an INI file, one section per car named by
 * its description. The kFloats and kInts tables of member pointers drive reading, writing and
 * comparing, so a key added there is handled by all three; kFields adds edit ranges for the field
 * editor functions. The default car is an index into the list, which the index helpers keep
 * aligned when rows are toggled, removed or moved. applyCar copies a record's given values into a
 * ruler state.
 */
#include "ruler/car_table.h"

#include "ruler/cylinders.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace harvik::ruler {
namespace {

bool sameFloat(double a, double b) {
    // NaN fields compare equal here, which plain == does not do, so records with the same fields
    // not given are equal.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Cuts UTF-8 text after max characters.
std::string firstCharacters(std::string_view text, std::size_t max) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte starts a character unless it is a continuation byte. The cut falls where
        // character max + 1 starts, so a multi-byte character is never split. Example, max 2,
        // "aéb": starts are found at bytes 0, 1 and 3, and the cut at byte 3 gives "aé".
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && count++ == max)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

struct FloatKey {
    std::string_view key;
    double CarRecord::*field;
};
constexpr FloatKey kFloats[] = {{"RpmIdle", &CarRecord::idleRpm},
                                {"RpmIdleD", &CarRecord::idleRpmTolerance},
                                {"SparkAngle", &CarRecord::sparkAngle},
                                {"OC", &CarRecord::OC},
                                {"OO", &CarRecord::OO},
                                {"CO", &CarRecord::CO},
                                {"CC", &CarRecord::CC}};

struct IntKey {
    std::string_view key;
    std::int32_t CarRecord::*field;
};
constexpr IntKey kInts[] = {{"ToothCount", &CarRecord::toothCount},
                            {"ToothSkip", &CarRecord::toothSkip},
                            {"ToothTdp", &CarRecord::toothTdp},
                            {"ValveCount", &CarRecord::valveCount}};

constexpr std::string_view kIgnitionType = "IgnitionType";
constexpr std::string_view kCylinderOrder = "CylinderOrder";
constexpr std::string_view kSparkPolar = "SparkPolar";
constexpr std::string_view kVvt = "Vvt";
constexpr std::string_view kDefault = "Default";

CarRecord carFromSection(const IniFile& ini, const std::string& section) {
    CarRecord car;
    // The section name is the description, cut to its maximum length.
    car.description = firstCharacters(section, kCarDescriptionChars);
    for (const FloatKey& k : kFloats)
        car.*k.field = ini.readDouble(section, k.key, kNotGiven);
    for (const IntKey& k : kInts)
        car.*k.field = static_cast<std::int32_t>(ini.readInt(section, k.key, kIntNotGiven));
    const auto ignition = ini.readInt(section, kIgnitionType, 0);
    // A missing key reads as 0. Values outside 0 to 3 become None.
    car.ignition =
        ignition >= 0 && ignition <= 3 ? static_cast<IgnitionType>(ignition) : IgnitionType::None;
    car.firingOrder = firstCharacters(ini.readString(section, kCylinderOrder, ""), kCarOrderChars);
    // The record's own initial polarity is kept when the key is missing.
    car.sparkPolarity = ini.readString(section, kSparkPolar, car.sparkPolarity);
    const auto vvt = ini.readInt(section, kVvt, kVvtNotGiven);
    // Anything but 0 or 1, a missing key included, is stored as not given.
    car.vvt = vvt == 0 || vvt == 1 ? static_cast<std::uint8_t>(vvt) : kVvtNotGiven;
    return car;
}

} // namespace

bool CarRecord::operator==(const CarRecord& o) const {
    // Comparing through the same key tables keeps equality in step with the file format.
    for (const FloatKey& k : kFloats) {
        if (!sameFloat(this->*k.field, o.*k.field))
            return false;
    }
    for (const IntKey& k : kInts) {
        if (this->*k.field != o.*k.field)
            return false;
    }
    return description == o.description && ignition == o.ignition && firingOrder == o.firingOrder &&
           sparkPolarity == o.sparkPolarity && vvt == o.vvt;
}

CarTable carTableFromIni(const IniFile& ini, bool honourDefault) {
    CarTable table;
    for (const std::string& section : ini.sections()) {
        table.cars.push_back(carFromSection(ini, section));
        // Default is read only when honoured. If several sections set it, the last one wins.
        if (honourDefault && ini.readBool(section, kDefault, false))
            table.defaultIndex = static_cast<int>(table.cars.size()) - 1;
    }
    return table;
}

IniFile carTableToIni(const CarTable& table) {
    IniFile ini;
    for (std::size_t i = 0; i < table.cars.size(); ++i) {
        const CarRecord& car = table.cars[i];
        const std::string& section = car.description;
        for (const FloatKey& k : kFloats) {
            // Not-given floats are left out, so reading back yields the not-given default again.
            if (!std::isnan(car.*k.field))
                ini.writeDouble(section, k.key, car.*k.field);
        }
        ini.writeInt(section, kIgnitionType, static_cast<std::int64_t>(car.ignition));
        ini.writeString(section, kCylinderOrder, car.firingOrder);
        ini.writeString(section, kSparkPolar, car.sparkPolarity);
        for (const IntKey& k : kInts)
            ini.writeInt(section, k.key, car.*k.field);
        ini.writeInt(section, kVvt, car.vvt);
        // Only the default car gets a Default key.
        if (static_cast<int>(i) == table.defaultIndex)
            ini.writeBool(section, kDefault, true);
    }
    return ini;
}

Result<CarTable> loadCarTable(const std::filesystem::path& optionsFolder) {
    // The current file is tried first, the older one only when it is missing, and the older file's
    // Default keys are ignored. A file that exists but fails to load returns its error without
    // trying the other.
    for (const std::string_view name : {kCarFile, kOldCarFile}) {
        const std::filesystem::path path = optionsFolder / name;
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            continue;
        auto ini = IniFile::load(path);
        if (!ini)
            return ini.failure();
        return carTableFromIni(*ini, name == kCarFile);
    }
    // With neither file there is an empty table and no default.
    return CarTable{};
}

Status saveCarTable(const CarTable& table, const std::filesystem::path& optionsFolder) {
    return carTableToIni(table).save(optionsFolder / kCarFile);
}

std::optional<CarRecord> defaultCar(const CarTable& table) {
    // A cleared default (-1) or a stale index gives no car.
    if (table.defaultIndex < 0 || table.defaultIndex >= static_cast<int>(table.cars.size()))
        return std::nullopt;
    return table.cars[static_cast<std::size_t>(table.defaultIndex)];
}

int toggleDefault(int defaultIndex, int selected) {
    // Selecting the default car again clears the default.
    return selected == defaultIndex ? -1 : selected;
}

int defaultAfterRemove(int defaultIndex, int removed) {
    if (defaultIndex == removed)
        return -1;
    // Example: default 4, row 2 removed, so the default becomes 3.
    return defaultIndex > removed ? defaultIndex - 1 : defaultIndex;
}

int defaultAfterMove(int defaultIndex, int from, int to) {
    if (defaultIndex == from)
        return to;
    // Example: a row moved from 1 to 3 shifts a default at 2 or 3 down by one. A row moved from 4
    // to 1 shifts a default at 1, 2 or 3 up by one.
    if (from < to && defaultIndex > from && defaultIndex <= to)
        return defaultIndex - 1;
    if (to < from && defaultIndex >= to && defaultIndex < from)
        return defaultIndex + 1;
    return defaultIndex;
}

namespace {

struct FieldSpec {
    CarField field;
    std::variant<double CarRecord::*, std::int32_t CarRecord::*> member;
    double low;
    double high;
};
constexpr FieldSpec kFields[] = {
    {CarField::IdleRpm, &CarRecord::idleRpm, 500, 1500},
    {CarField::IdleTolerance, &CarRecord::idleRpmTolerance, 10, 500},
    {CarField::SparkAngle, &CarRecord::sparkAngle, 0, 90},
    {CarField::ToothCount, &CarRecord::toothCount, 1, 999},
    {CarField::ToothSkip, &CarRecord::toothSkip, 1, 9},
    {CarField::ToothTdp, &CarRecord::toothTdp, 1, 999},
    {CarField::OC, &CarRecord::OC, -90, 90},
    {CarField::OO, &CarRecord::OO, -90, 90},
    {CarField::CO, &CarRecord::CO, -90, 90},
    {CarField::CC, &CarRecord::CC, -90, 90},
    {CarField::ValveCount, &CarRecord::valveCount, 2, 8},
};

const FieldSpec& specOf(CarField field) {
    // The result is dereferenced without a check, so every CarField passed in must have an entry
    // in kFields.
    return *std::find_if(std::begin(kFields), std::end(kFields),
                         [&](const FieldSpec& f) { return f.field == field; });
}

} // namespace

CarFieldRange carFieldRange(CarField field) {
    const FieldSpec& spec = specOf(field);
    // The range is marked integer when the field's member is an int32 member.
    return {spec.low, spec.high, std::holds_alternative<std::int32_t CarRecord::*>(spec.member)};
}

std::optional<double> carFieldValue(const CarRecord& car, CarField field) {
    return std::visit(
        [&](auto member) -> std::optional<double> {
            const double v = static_cast<double>(car.*member);
            const bool integer = std::is_same_v<decltype(member), std::int32_t CarRecord::*>;
            // Integer fields count as not given when negative, double fields when NaN.
            if (integer ? v < 0 : std::isnan(v))
                return std::nullopt;
            return v;
        },
        specOf(field).member);
}

void setCarField(CarRecord& car, CarField field, std::optional<double> value) {
    const FieldSpec& spec = specOf(field);
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), double CarRecord::*>)
                car.*member = value ? std::clamp(*value, spec.low, spec.high) : kNotGiven;
            else
                car.*member = value ? static_cast<std::int32_t>(
                                          roundEvenToInt(std::clamp(*value, spec.low, spec.high)))
                                    : kIntNotGiven;
        },
        spec.member);
}

bool setCarFiringOrder(CarRecord& car, std::string_view order) {
    // An empty order is accepted and clears the firing order.
    if (!order.empty() && (order.size() > kCarOrderChars || !isValidFiringOrder(order)))
        return false;
    car.firingOrder = std::string(order);
    return true;
}

bool isValidCarDescription(std::string_view description) {
    const auto control = [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    };
    // A leading ';' would make the INI line a comment, and brackets delimit section names; control
    // characters below 0x20 and DEL are rejected too.
    return !description.starts_with(';') && description.find_first_of("[]") == description.npos &&
           std::none_of(description.begin(), description.end(), control);
}

bool setCarDescription(CarRecord& car, std::string_view description) {
    if (!isValidCarDescription(description))
        return false;
    car.description = firstCharacters(description, kCarDescriptionChars);
    return true;
}

int carToSelect(const CarTable& table, const CarRecord& current) {
    if (table.cars.empty())
        return -1;
    const auto it = std::find(table.cars.begin(), table.cars.end(), current);
    // A current car not in the table selects the first row; an empty table selects none.
    return it == table.cars.end() ? 0 : static_cast<int>(it - table.cars.begin());
}

std::string polarityForOrder(const CarRecord& car) {
    const auto cylinders = parseFiringOrder(car.firingOrder);
    std::string signs = car.sparkPolarity;
    // The polarity is padded with '-' or cut to the cylinder count. Example: four cylinders with
    // polarity "+-" give "+---". An order that does not parse gives an empty string.
    signs.resize(cylinders ? cylinders->size() : 0, '-');
    return signs;
}

CarRecord carWithFiringOrder(std::string_view order) {
    CarRecord car;
    car.firingOrder = std::string(order);
    return car;
}

void applyCar(const CarRecord& car, RulerState& s) {
    // Only given values are applied: an empty order, NaN angles, a not-given vvt and counts of 0
    // or less leave the state's values in place.
    if (!car.firingOrder.empty())
        setFiringOrder(s, car.firingOrder);
    if (!std::isnan(car.sparkAngle))
        setSparkAngle(s, car.sparkAngle);
    const std::pair<Moment, double> angles[] = {{Moment::ExhaustOpening, car.OC},
                                                {Moment::IntakeOpening, car.OO},
                                                {Moment::ExhaustClosing, car.CO},
                                                {Moment::IntakeClosing, car.CC}};
    for (const auto& [moment, value] : angles) {
        if (!std::isnan(value))
            setValveAngle(s, moment, value);
    }
    if (car.vvt != kVvtNotGiven)
        s.RangeVvt = car.vvt == 1;
    const std::pair<std::int32_t RulerState::*, std::int32_t> counts[] = {
        {&RulerState::RulerValveCount, car.valveCount},
        {&RulerState::RulerToothCount, car.toothCount},
        {&RulerState::RulerToothSkip, car.toothSkip},
        {&RulerState::RulerToothTdp, car.toothTdp}};
    for (const auto& [field, value] : counts) {
        if (value > 0)
            s.*field = value;
    }
}

} // namespace harvik::ruler
