/*
 * Reads and writes the ruler's INI keys from one table, kKeys, which pairs each key name with a
 * Field. std::visit dispatches each entry. Plain member pointers go through readValue or
 * writeValue, with fieldOf picking the RulerState, its pointDefaults or its boxes. Custom entries
 * run their own functions, and Pair entries read both keys before calling one setter. Loading,
 * saving and rulerSettingKeys walk the table in the same order, so an entry added there is loaded,
 * saved and listed alike.
 */
#include "ruler/ruler_settings.h"

#include "ruler/scale_mapping.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

namespace harvik::ruler {
namespace {

// A key whose value needs more than a plain field: its own reader and writer.
struct Custom {
    // Captureless lambdas in kKeys convert to these plain function pointers.
    void (*read)(const IniFile&, std::string_view section, std::string_view key, RulerState&);
    void (*write)(IniFile&, std::string_view section, std::string_view key, const RulerState&);
};

// Two keys whose values are only valid together (the ends, the range): read as a pair and
// given to the setter at once, so that no order of the keys passes through a refused state.
struct Pair {
    // This key is read and written next to the entry's own key. first and second are the members
    // that give the defaults and the saved values.
    std::string_view secondKey;
    double RulerState::*first;
    double RulerState::*second;
    // Receives both values at once; loadRulerSettings does not read its bool result.
    bool (*set)(RulerState&, double, double);
    // Only saving converts. Loading passes stored fractions on unchanged, because the reference
    // window is (0, 1) by then.
    bool windowFractions; // the ends are stored relative to the window
};

using Field = std::variant<
    bool RulerState::*, double RulerState::*, std::int32_t RulerState::*,
    std::array<bool, kMaxCylinders> RulerState::*, std::array<bool, kMoments> RulerState::*,
    bool PointDefaults::*, std::int32_t PointDefaults::*, std::uint32_t PointDefaults::*,
    double RulerBoxes::*, bool RulerBoxes::*, std::uint8_t RulerBoxes::*, Custom, Pair>;

// One table entry: the INI key name and where its value lives.
struct Key {
    std::string_view name;
    Field field;
};

// The member pointer's class selects the sub-object. S is deduced as const when saving and
// non-const when loading, so one overload serves both.
template <class S, class T> auto& fieldOf(S& s, T RulerState::*m) {
    return s.*m;
}
template <class S, class T> auto& fieldOf(S& s, T PointDefaults::*m) {
    return s.pointDefaults.*m;
}

template <class S, class T> auto& fieldOf(S& s, T RulerBoxes::*m) {
    return s.boxes.*m;
}

// True only for std::array<bool, N>, the per-cylinder and per-moment flags.
template <class T> struct IsFlagArray : std::false_type {};
template <std::size_t N> struct IsFlagArray<std::array<bool, N>> : std::true_type {};

// indexed("Ruler.CylinderVisible", 3) gives "Ruler.CylinderVisible3"; indices start at 0.
std::string indexed(std::string_view name, std::size_t i) {
    return std::string(name) + std::to_string(i);
}

// Flag arrays are stored one key per index, the index appended to the name.
template <class T>
void readValue(const IniFile& ini, std::string_view section, std::string_view key, T& value) {
    // Each flag is read with its current value as the default.
    if constexpr (IsFlagArray<T>::value) {
        for (std::size_t i = 0; i < value.size(); ++i)
            value[i] = ini.readBool(section, indexed(key, i), value[i]);
    } else if constexpr (std::is_same_v<T, bool>) {
        value = ini.readBool(section, key, value);
    } else if constexpr (std::is_same_v<T, double>) {
        value = ini.readDouble(section, key, value);
    } else {
        // Integers are read as 64 bits and clamped to the field's type. For a std::uint8_t field,
        // 300 becomes 255 and -5 becomes 0.
        value = static_cast<T>(std::clamp<std::int64_t>(ini.readInt(section, key, value),
                                                        std::numeric_limits<T>::min(),
                                                        std::numeric_limits<T>::max()));
    }
}

template <class T>
void writeValue(IniFile& ini, std::string_view section, std::string_view key, const T& value) {
    if constexpr (IsFlagArray<T>::value) {
        for (std::size_t i = 0; i < value.size(); ++i)
            ini.writeBool(section, indexed(key, i), value[i]);
    } else if constexpr (std::is_same_v<T, bool>) {
        ini.writeBool(section, key, value);
    } else if constexpr (std::is_same_v<T, double>) {
        ini.writeDouble(section, key, value);
    } else {
        ini.writeInt(section, key, value);
    }
}

// A valve angle: position 0 is stored, loading sets all positions.
template <Moment M> Custom angleKey() {
    return {[](const IniFile& ini, std::string_view sec, std::string_view key, RulerState& s) {
                setValveAngle(s, M, ini.readDouble(sec, key, s.valveAngles[0][M]));
            },
            [](IniFile& ini, std::string_view sec, std::string_view key, const RulerState& s) {
                ini.writeDouble(sec, key, s.valveAngles[0][M]);
            }};
}

// Loading applies entries top to bottom, so each setter runs with the entries above it already
// applied.
const Key kKeys[] = {
    {"Ruler.Visible", &RulerState::Visible},
    {"Ruler.StartPosition", Pair{"Ruler.EndPosition", &RulerState::StartPosition,
                                 &RulerState::EndPosition, &setEnds, true}},
    {"RulerMin", Pair{"RulerMax", &RulerState::Minimum, &RulerState::Maximum, &setRange, false}},
    {"RulerAngleOC", angleKey<Moment::ExhaustOpening>()},
    {"RulerAngleOO", angleKey<Moment::IntakeOpening>()},
    {"RulerAngleCO", angleKey<Moment::ExhaustClosing>()},
    {"RulerAngleCC", angleKey<Moment::IntakeClosing>()},
    {"Ruler.CylinderMarking",
     Custom{[](const IniFile& ini, std::string_view sec, std::string_view key, RulerState& s) {
                // The enum is stored as its integer. On reading, 1 means cmTotal and any other
                // number means cmSingle.
                const auto def = static_cast<std::int64_t>(s.Marking);
                setMarking(s, ini.readInt(sec, key, def) == 1 ? CylinderMarking::cmTotal
                                                              : CylinderMarking::cmSingle);
            },
            [](IniFile& ini, std::string_view sec, std::string_view key, const RulerState& s) {
                ini.writeInt(sec, key, static_cast<std::int64_t>(s.Marking));
            }}},
    {"Ruler.CylinderOrder",
     Custom{[](const IniFile& ini, std::string_view sec, std::string_view key, RulerState& s) {
                // The firing order goes through setFiringOrder, not straight into CylinderOrder.
                setFiringOrder(s, ini.readString(sec, key, s.CylinderOrder));
            },
            [](IniFile& ini, std::string_view sec, std::string_view key, const RulerState& s) {
                ini.writeString(sec, key, s.CylinderOrder);
            }}},
    {"Ruler.EnabledValveTimeMove", &RulerState::EnabledValveTimeMove},
    {"Ruler.CylinderVisible", &RulerState::cylinderMarked},
    {"Ruler.ValveMomentVisible", &RulerState::momentShown},
    {"RulerShowDP", &RulerState::DeadPointVisible},
    {"RulerShowVT", &RulerState::ValveTimeVisible},
    {"RulerShowArrow", &RulerState::ValveTimeArrow},
    {"RulerShowIcon", &RulerState::ValveTimeIcon},
    {"Ruler.AbsAngle", &RulerState::ValveTimeAbsAngle},
    {"Ruler.RelAngle", &RulerState::ValveTimeRelAngle},
    {"Ruler.Cylinder", &RulerState::ValveTimeCylinder},
    {"Ruler.Open", &RulerState::RangeOpen},
    {"Ruler.Overlap", &RulerState::RangeOverlap},
    {"Ruler.RangeValid", &RulerState::RangeValid},
    {"Ruler.RangeVvt", &RulerState::RangeVvt},
    {"RulerShowBox", &RulerState::VisibleMarkerBox},
    {"RulerShowTab", &RulerState::VisibleTableBox},
    {"Ruler.PhaseBox", &RulerState::VisiblePhaseBox},
    {"Ruler.ImageBox", &RulerState::VisibleImageBox},
    {"Ruler.RpmAvr", &RulerState::RpmAvr},
    {"Ruler.RpmCyl", &RulerState::RpmCyl},
    {"Ruler.SparkAngle", &RulerState::SparkAngle},
    {"RulerBoxAlign",
     Custom{[](const IniFile& ini, std::string_view sec, std::string_view key, RulerState& s) {
                // Only 1 sets vertical; any other number clears it.
                s.markerBoxVertical = ini.readInt(sec, key, s.markerBoxVertical ? 1 : 0) == 1;
            },
            [](IniFile& ini, std::string_view sec, std::string_view key, const RulerState& s) {
                ini.writeInt(sec, key, s.markerBoxVertical ? 1 : 0);
            }}},
    {"RulerPhs.StartPosition", &RulerBoxes::phaseStart},
    {"RulerPhs.EndPosition", &RulerBoxes::phaseEnd},
    {"RulerPhs.VisibleDp", &RulerBoxes::phaseVisibleDp},
    {"RulerPhs.VisibleName", &RulerBoxes::phaseVisibleName},
    {"RulerImg.StartPosition", &RulerBoxes::imageStart},
    {"RulerImg.EndPosition", &RulerBoxes::imageEnd},
    {"RulerImg.Smooth", &RulerBoxes::imageSmooth},
    {"RulerImg.Transparency", &RulerBoxes::imageTransparency},
    {"RulerImg.RefPointVisible", &RulerBoxes::imageRefPointVisible},
    {"RulerValveCount", &RulerState::RulerValveCount},
    {"RulerToothCount", &RulerState::RulerToothCount},
    {"RulerToothSkip", &RulerState::RulerToothSkip},
    {"RulerToothTdp", &RulerState::RulerToothTdp},
    {"Ruler.PtVisibleAbsValue", &PointDefaults::PtVisibleAbsValue},
    {"Ruler.PtVisibleRelValue", &PointDefaults::PtVisibleRelValue},
    {"Ruler.PtVisibleAxisValue", &PointDefaults::PtVisibleAxisValue},
    {"Ruler.PtVisibleRemark", &PointDefaults::PtVisibleRemark},
    {"Ruler.PtAxisIndex", &PointDefaults::PtAxisIndex},
    {"Ruler.PtTextCorner",
     Custom{[](const IniFile& ini, std::string_view sec, std::string_view key, RulerState& s) {
                // Corners are 0 to 3, so 7 reads as 3 and -1 as 0.
                const auto corner = ini.readInt(sec, key, s.pointDefaults.PtTextCorner);
                s.pointDefaults.PtTextCorner =
                    static_cast<std::int32_t>(std::clamp<std::int64_t>(corner, 0, 3));
            },
            [](IniFile& ini, std::string_view sec, std::string_view key, const RulerState& s) {
                ini.writeInt(sec, key, s.pointDefaults.PtTextCorner);
            }}},
    {"Ruler.PtColor", &PointDefaults::PtColor},
    {"Ruler.PtColorAsAxis", &PointDefaults::PtColorAsAxis},
    {"Ruler.PtTextBgDraw", &PointDefaults::PtTextBgDraw},
};

} // namespace

void loadRulerSettings(const IniFile& ini, std::string_view section, RulerState& s) {
    // Resets, converts the current ends to fractions of the window and makes the reference window
    // (0, 1). The stored ends are fractions, and the converted current ends serve as defaults when
    // the keys are missing. rebasePending is set just as applyRulerChunks does.
    resetForAcquisition(s);
    s.StartPosition = toWindowFraction(s, s.StartPosition);
    s.EndPosition = toWindowFraction(s, s.EndPosition);
    s.referenceOffset = 0;
    s.referenceLength = 1;
    s.rebasePending = true;
    for (const Key& key : kKeys) {
        std::visit(
            [&](auto field) {
                using F = decltype(field);
                if constexpr (std::is_same_v<F, Custom>) {
                    field.read(ini, section, key.name, s);
                } else if constexpr (std::is_same_v<F, Pair>) {
                    // Both values are read, each defaulting to the current member, before the
                    // setter receives them together.
                    field.set(s, ini.readDouble(section, key.name, s.*field.first),
                              ini.readDouble(section, field.secondKey, s.*field.second));
                } else {
                    readValue(ini, section, key.name, fieldOf(s, field));
                }
            },
            key.field);
    }
}

void saveRulerSettings(const RulerState& s, std::string_view section, IniFile& ini) {
    for (const Key& key : kKeys) {
        std::visit(
            [&](auto field) {
                using F = decltype(field);
                if constexpr (std::is_same_v<F, Custom>) {
                    field.write(ini, section, key.name, s);
                } else if constexpr (std::is_same_v<F, Pair>) {
                    // Only a Pair with windowFractions set (the ends) is written as fractions; the
                    // range is written as is.
                    const auto stored = [&](double v) {
                        return field.windowFractions ? toWindowFraction(s, v) : v;
                    };
                    ini.writeDouble(section, key.name, stored(s.*field.first));
                    ini.writeDouble(section, field.secondKey, stored(s.*field.second));
                } else {
                    writeValue(ini, section, key.name, fieldOf(s, field));
                }
            },
            key.field);
    }
}

// Lists every INI key the table uses, in table order. A Pair gives two names, and a flag array
// gives one per index, such as kMaxCylinders names for Ruler.CylinderVisible.
std::vector<std::string> rulerSettingKeys() {
    std::vector<std::string> names;
    for (const Key& key : kKeys) {
        std::visit(
            [&](auto field) {
                using F = decltype(field);
                if constexpr (std::is_same_v<F, Custom>) {
                    names.emplace_back(key.name);
                } else if constexpr (std::is_same_v<F, Pair>) {
                    names.emplace_back(key.name);
                    names.emplace_back(field.secondKey);
                } else {
                    using T =
                        std::remove_cvref_t<decltype(fieldOf(std::declval<RulerState&>(), field))>;
                    if constexpr (IsFlagArray<T>::value) {
                        for (std::size_t i = 0; i < std::tuple_size_v<T>; ++i)
                            names.push_back(indexed(key.name, i));
                    } else {
                        names.emplace_back(key.name);
                    }
                }
            },
            key.field);
    }
    return names;
}

} // namespace harvik::ruler
