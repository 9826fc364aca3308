/*
 * Handles the marker group's settings, texts and angle menu without any widgets.
 * MarkerGroupSettings moves its options to and from an IniFile section. markerGroupTexts takes
 * those settings, the two marker times and an optional selection, passes the chosen times to
 * markerReadout, and adds the captions and hints that match that choice. rpmAngleMenu lists the
 * angles offered for EquivRpmAngle.
 */
#include "chart/marker_group.h"

#include "util/ini_file.h"

#include <algorithm>
#include <cstdio>

namespace harvik::chart {
namespace {

// These are the bounds for EquivRpmAngle when it is loaded: a stored 1000 loads as 720, and 0 as
// 3.
constexpr int kLowestAngle = 3;
constexpr int kHighestAngle = 720;
constexpr int kCylinderCounts[] = {2, 3, 4, 6, 8};

// Formats into a 256-byte buffer; snprintf cuts longer output short and still terminates it.
std::string printed(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

} // namespace

void MarkerGroupSettings::load(const IniFile& ini, std::string_view section) {
    MarkerOrSelect = ini.readBool(section, "MarkerOrSelect", MarkerOrSelect);
    EquivalentBand = ini.readInt(section, "EquivalentBand", EquivalentBand ? 1 : 0) != 0;
    EquivRpmAngle = static_cast<int>(std::clamp<std::int64_t>(
        ini.readInt(section, "EquivRpmAngle", EquivRpmAngle), kLowestAngle, kHighestAngle));
    // Only the low 24 bits are kept, so any bits stored above the colour are dropped.
    M1Color =
        static_cast<std::uint32_t>(ini.readInt(section, "mrtxM1.Pen.Color", M1Color)) & 0xFFFFFF;
    M2Color =
        static_cast<std::uint32_t>(ini.readInt(section, "mrtxM2.Pen.Color", M2Color)) & 0xFFFFFF;
}

void MarkerGroupSettings::save(IniFile& ini, std::string_view section) const {
    ini.writeBool(section, "MarkerOrSelect", MarkerOrSelect);
    ini.writeInt(section, "EquivalentBand", EquivalentBand ? 1 : 0);
    ini.writeInt(section, "EquivRpmAngle", EquivRpmAngle);
    ini.writeInt(section, "mrtxM1.Pen.Color", M1Color);
    ini.writeInt(section, "mrtxM2.Pen.Color", M2Color);
}

MarkerGroupTexts markerGroupTexts(double t1, double t2,
                                  const std::optional<std::pair<double, double>>& selection,
                                  const MarkerGroupSettings& settings,
                                  const TimeAxisFormat& format) {
    // The selection replaces the marker times only when the option is on and a selection exists;
    // without a selection the markers are read even when MarkerOrSelect is set.
    const bool bySelection = settings.MarkerOrSelect && selection.has_value();
    MarkerGroupTexts out;
    if (bySelection) {
        t1 = selection->first;
        t2 = selection->second;
    }
    out.Values = markerReadout(t1, t2, format, settings.EquivalentBand, settings.EquivRpmAngle);
    out.Caption = bySelection ? " Выделенный участок " : " Положение маркеров ";
    out.T1Hint = bySelection ? "Начало выделенного участка" : "Значение времени под маркером 1";
    out.T2Hint = bySelection ? "Окончание выделенного участка" : "Значение времени под маркером 2";
    out.THint =
        bySelection ? "Длительность выделенного участка" : "Интервал времени между маркерами";
    if (settings.EquivalentBand) {
        out.EquivalentCaption = "RPM=";
        out.EquivalentHint = printed(
            "Эквивалентное значение частоты вращение КВ соответствующие %s для %d°",
            bySelection ? "длительности выделенного участка" : "интервалу времени между маркерами",
            settings.EquivRpmAngle);
    } else {
        out.EquivalentCaption = "F=";
        out.EquivalentHint = printed("Эквивалентное значение частоты %s",
                                     bySelection ? "выделенного участка" : "между маркерами");
    }
    return out;
}

std::vector<RpmAngleEntry> rpmAngleMenu() {
    std::vector<RpmAngleEntry> menu = {
        {720, "720° (рабочий цикл)",
         "Полный рабочий цикл двигателя – два оборота коленчатого вала, один оборот распредвала"},
        {360, "360° (один оборот КВ)", "Один оборот коленчатого вала, один период ДПКВ"},
    };
    for (const int cylinders : kCylinderCounts) {
        // 720 divided by the cylinder count gives 360, 240, 180, 120 and 90, so 360 appears both
        // as the one-turn entry and as the two-cylinder entry.
        const int angle = kHighestAngle / cylinders;
        menu.push_back(
            {angle,
             printed(cylinders < 5 ? "%3d° (%d цилиндра)" : "%3d° (%d цилиндров)", angle,
                     cylinders),
             printed("Период повторения общих процессов %d-х цилиндрового двигателя", cylinders)});
    }
    return menu;
}

} // namespace harvik::chart
