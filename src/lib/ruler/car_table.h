#pragma once
// The table of cars with the engine and ignition parameters the analyses need, its file
// (Options/Car.ini, read from Options/Ruler.ini when that is missing), the default car and what
// applying a car does to the ruler.

#include "ruler/ruler_state.h"
#include "util/ini_file.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::ruler {

inline constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();
inline constexpr std::int32_t kIntNotGiven = -1;
inline constexpr std::size_t kCarDescriptionChars = 255;
inline constexpr std::size_t kCarOrderChars = 26;

enum class IgnitionType : std::int32_t { None = 0, Classic = 1, Dis = 2, Individual = 3 };
inline constexpr std::uint8_t kVvtNotGiven = 2;

// A field is "not given" as NaN (floats), a negative value (integers), an empty firing order or
// Vvt 2; a new record has nothing given.
struct CarRecord {
    std::string description = "…";
    double idleRpm = kNotGiven;
    double idleRpmTolerance = kNotGiven;
    IgnitionType ignition = IgnitionType::None;
    double sparkAngle = kNotGiven;
    std::string firingOrder;
    std::string sparkPolarity = "--++"; // one sign per firing-order position
    std::int32_t toothCount = kIntNotGiven;
    std::int32_t toothSkip = kIntNotGiven;
    std::int32_t toothTdp = kIntNotGiven;
    double OC = kNotGiven;
    double OO = kNotGiven;
    double CO = kNotGiven;
    double CC = kNotGiven;
    std::int32_t valveCount = kIntNotGiven;
    std::uint8_t vvt = kVvtNotGiven; // 0 no, 1 yes

    // Not-given floats compare equal.
    bool operator==(const CarRecord& other) const;
};

struct CarTable {
    std::vector<CarRecord> cars; // in file order
    int defaultIndex = -1;       // -1: no default car
    bool operator==(const CarTable&) const = default;
};

inline constexpr std::string_view kCarFile = "Car.ini";
inline constexpr std::string_view kOldCarFile = "Ruler.ini";

// One car per section, named by its description; missing keys read as not given. With
// honourDefault the last section whose Default is true gives the default index.
CarTable carTableFromIni(const IniFile& ini, bool honourDefault);
// A fresh file: floats only when given, Default only for the default car.
IniFile carTableToIni(const CarTable& table);

// From the options folder: Car.ini, else Ruler.ini without a default car, else an empty table.
// An unreadable file is an Error.
Result<CarTable> loadCarTable(const std::filesystem::path& optionsFolder);
// Replaces Car.ini.
Status saveCarTable(const CarTable& table, const std::filesystem::path& optionsFolder);

// The default car, when the index names one.
std::optional<CarRecord> defaultCar(const CarTable& table);
// The default mark after the default button: cleared when the selected car had it, else moved
// to the selected car.
int toggleDefault(int defaultIndex, int selected);
// The default index after removing a car or moving one from one place to another.
int defaultAfterRemove(int defaultIndex, int removed);
int defaultAfterMove(int defaultIndex, int from, int to);

// The car window's fields with numbers. An empty field is "not given"; a filled one is kept
// within its range (integers rounded).
enum class CarField {
    IdleRpm,       // 500 ... 1500
    IdleTolerance, // 10 ... 500
    SparkAngle,    // 0 ... 90
    ToothCount,    // 1 ... 999
    ToothSkip,     // 1 ... 9
    ToothTdp,      // 1 ... 999
    OC,            // -90 ... 90 each
    OO,
    CO,
    CC,
    ValveCount, // 2 ... 8
};
struct CarFieldRange {
    double low;
    double high;
    bool integer;
};
CarFieldRange carFieldRange(CarField field);
std::optional<double> carFieldValue(const CarRecord& car, CarField field);
void setCarField(CarRecord& car, CarField field, std::optional<double> value);
// Stored only when empty or a valid firing order of at most 26 characters.
bool setCarFiringOrder(CarRecord& car, std::string_view order);
// A description names the car's section in Car.ini, so it may not hold what would end or break
// the section line in an INI reader: brackets, a leading ';', line breaks and other control
// characters.
bool isValidCarDescription(std::string_view description);
// Stored (at most 255 characters of it) only when valid.
bool setCarDescription(CarRecord& car, std::string_view description);

// The car the window selects when shown: the one equal to the current car, else the first;
// -1 for an empty table.
int carToSelect(const CarTable& table, const CarRecord& current);

// One sign per position of the car's firing order: its polarity string, cut to the positions or
// filled up with "-".
std::string polarityForOrder(const CarRecord& car);

// A new record with only the firing order given (the firing orders of the car menu).
CarRecord carWithFiringOrder(std::string_view order);

// The ruler takes the firing order when not empty (and valid), the spark advance and each valve
// angle when given, the VVT flag when not 2, the valves per cylinder when above 0 and each crank
// value when set (above 0), so that a car that leaves them open keeps the previous ones.
void applyCar(const CarRecord& car, RulerState& s);

} // namespace harvik::ruler
