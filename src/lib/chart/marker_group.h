#pragma once
// The oscilloscope's marker group without widgets: its options in the settings, what it reads
// out (the two time markers, or the selection's bounds) with the captions and hints of each
// value, and the menu of typical crankshaft angles for the equivalent speed.

#include "chart/marker_readout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harvik {
class IniFile;
}

namespace harvik::chart {

// Colours as the settings store them: 0x00BBGGRR.
inline constexpr std::uint32_t kPurple = 0x800080;
inline constexpr std::uint32_t kGreen = 0x008000;

struct MarkerGroupSettings {
    bool MarkerOrSelect = false; // the selection's bounds instead of the markers, when selected
    bool EquivalentBand = false; // the crankshaft speed instead of the frequency
    int EquivRpmAngle = kDefaultEquivRpmAngle;
    std::uint32_t M1Color = kPurple;
    std::uint32_t M2Color = kGreen;

    // Every key is read with the current value as its default.
    void load(const IniFile& ini, std::string_view section);
    void save(IniFile& ini, std::string_view section) const;
};

struct MarkerGroupTexts {
    std::string Caption;
    MarkerReadout Values;
    std::string T1Hint, T2Hint, THint;
    std::string EquivalentCaption; // "F=" or "RPM="
    std::string EquivalentHint;
};

// The group's texts for the markers at t1, t2 seconds, or the selection [lower, upper] when
// the settings ask for it and there is one.
MarkerGroupTexts markerGroupTexts(double t1, double t2,
                                  const std::optional<std::pair<double, double>>& selection,
                                  const MarkerGroupSettings& settings,
                                  const TimeAxisFormat& format);

struct RpmAngleEntry {
    int Angle = 0;
    std::string Caption;
    std::string Hint;
};

// 720° (the working cycle), 360° (one turn), then the periods of 2, 3, 4, 6 and 8 cylinders.
std::vector<RpmAngleEntry> rpmAngleMenu();

} // namespace harvik::chart
