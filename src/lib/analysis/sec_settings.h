#pragma once
// The settings of an ignition analysis run: what the user describes in the secondary analysis
// window (mode, ignition type, firing order, polarities, channels) and the analysis options of
// the INI section Sec.

#include "util/ini_file.h"
#include "util/result.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace harvik::analysis {

inline constexpr int kMaxCylinders = 12;

enum class SecMode : std::uint8_t { General = 0, SingleCylinder = 1, Contiguous = 2 };
enum class IgnitionKind : std::uint8_t { Classic = 0, Dis = 1, Individual = 2 };

inline constexpr std::array<std::string_view, 3> kIgnitionTypeNames = {"Классическое", "DIS",
                                                                       "Индивидуальное"};

// The window's settings; a run copies them and keeps them frozen.
struct SecControlPrm {
    SecMode Mode = SecMode::General;
    IgnitionKind IgnitionType = IgnitionKind::Classic;
    bool TwoChannels = false; // DIS with different negative and positive channels
    double SparkAngle = 0;    // degrees, labels the display windows only
    std::uint8_t CylinderCount = 4;
    std::uint8_t TriggerIndex = 0;    // position of TriggerCylinder in Order
    std::uint8_t TriggerCylinder = 1; // general: the cylinder after the sync pulse
    std::array<std::uint8_t, kMaxCylinders> Order{1, 3, 4, 2};
    std::array<std::uint8_t, kMaxCylinders> Polarity{}; // 1 "+", 0 "-" per order position
    std::uint8_t ChNegative = 7;
    std::uint8_t ChPositive = 7;
    std::uint8_t ChTrigger = 0; // always input L
};

// The analysis options (INI section Sec).
struct SecOptions {
    int TimeAbsence = 10;   // s
    int TimePresence = 5;   // s
    int TimeContShow = 2;   // s
    bool LockDraw = false;  // draw the source data while a live run is active
    bool RestoreOpt = true; // an opened recording brings back the window's settings
    bool AutoPolarity = true;
    bool CalcWithLfc = true;
    double FailCycleTime = 0.05;
    bool FailRpmDown = false;
    bool FailRpmIdle = false;
    bool operator==(const SecOptions&) const = default;
};

// The options as section Sec holds them; values outside the options window's ranges are brought
// within them (contiguous-mode times: absence 2-20 s, presence 2-10 s, panel 1-10 s).
SecOptions loadSecOptions(const IniFile& ini);
void saveSecOptions(const SecOptions& options, IniFile& ini);

// The idle speed the check compares with: the car's, or 800 ± 200 rpm without a car.
struct IdleSpeed {
    int nominal = 800;
    int tolerance = 200;
};

// A firing order "1-3-4-2": cylinder numbers separated by "-", a permutation of 1..n (n <= 12).
Result<std::vector<std::uint8_t>> parseFiringOrder(std::string_view text);

// Sets CylinderCount, Order and TriggerIndex from a parsed order.
void setFiringOrder(SecControlPrm& prm, const std::vector<std::uint8_t>& order);

// The default polarity of each position: minus on the first half, plus on the second.
void setDefaultPolarity(SecControlPrm& prm);

} // namespace harvik::analysis
