#pragma once
// The knob's list of entries: the entry record, the automatically generated lists (linear,
// decimal and the base kinds) with their grid numbers, labels and hints.

#include <cstdint>
#include <string>
#include <vector>

namespace harvik::chart {

enum class TSeriesStep : std::uint8_t {
    ssAuto,
    ssLinear,
    ssDecimal,
    ssBase2,
    ssBase1p5,
    ssBase1p33,
    ssBase1p25
};
enum class TSeriesSign : std::uint8_t { ssReal, ssPositive, ssNegative, ssNatural };
enum class TLabelDimension : std::uint8_t { ldNone, ldWithoutPrefix, ldAlways };

struct TSeriesValue {
    double Value = 0;
    std::string Label;
    bool Major = false;
    std::string Hint;
    std::int32_t OffsetX = 0;
    std::int32_t OffsetY = 0;
    std::int32_t LabelX = 0;
    std::int32_t LabelY = 0;
    double Angle = 0; // radians
    // Computed, not stored: a labelled tick whose label found no free place and is not drawn.
    bool LabelDropped = false;
};
using TSeriesValues = std::vector<TSeriesValue>;

// The largest power of ten not above x.
double p10(double x);
// The smallest of 2, 5 and 10 times a power of ten that is >= a ([1, 2] gives 2).
double nice(double a);

struct AutoListSettings {
    double Down = 0.001;
    double Up = 1000;
    bool Clip = true;
    TSeriesStep Step = TSeriesStep::ssAuto;
    double StartAngle = 50; // degrees
    double EndAngle = 310;
    double ScaleRadius = 21; // ring diameter / 2 + ticks space
};

struct AutoList {
    std::vector<double> Values;
    std::vector<double> GridNumbers; // integer grid numbers, 0 elsewhere
    TSeriesStep Kind = TSeriesStep::ssAuto;
    bool Falling = false;
    // The grid step in force at the top of the list: the linear step or the decimal list's top
    // step; 0 for the base kinds.
    double Step = 0;
};

// Empty when the preconditions fail (down or up not positive, equal, equal angles, a scale too
// small for three pixels a tick).
AutoList automaticList(const AutoListSettings& settings);

struct LabelSettings {
    int BaseExp = 0;
    TSeriesSign Sign = TSeriesSign::ssReal;
    std::string Dimension;
    TLabelDimension LabelsDimension = TLabelDimension::ldNone;
    char DecimalSeparator = '.';
};

// "+" / "-" by the sign, the number and its prefix, the unit by LabelsDimension.
std::string knobLabel(double value, const LabelSettings& settings);

struct HintSettings {
    std::string HintMain = "Set %s";
    std::string HintInvert;
    int BaseExp = 0;
    TSeriesSign Sign = TSeriesSign::ssReal;
    std::string Dimension;
    char DecimalSeparator = '.';
};

// The entry's hint: HintMain with the value part (and HintInvert with the reciprocal part in
// place of its own %s), or, without HintMain, the sign mark, the value part and the unit. Each
// %s is replaced as text, so a unit or a pattern never acts as a format.
std::string knobHint(double value, const HintSettings& settings);

} // namespace harvik::chart
