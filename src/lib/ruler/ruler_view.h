#pragma once
// What the ruler strip shows and where, in chart pixels: the strip's ends and its mouse zones,
// the scale's label positions and texts, the texts of the valve-moment labels, the control
// points and the marker box, and the phase bands of a cylinder. The window's tool only paints
// these and forwards the mouse.

#include "ruler/cylinders.h"
#include "ruler/scale_mapping.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::ruler {

inline constexpr int kStripHeight = 17;
inline constexpr int kStripEdgeZone = 4; // pixels at each end that size the strip

// The position (fraction of the signal range) under a pixel of the time axis.
double fractionAtPixel(const RulerState& s, const TimePixels& axis, double pixel);

// The strip's ends in pixels.
struct StripSpan {
    double left = 0;
    double right = 0;
};
StripSpan stripSpan(const RulerState& s, const TimePixels& axis);

enum class StripZone { None, Move, Start, End };
// The ends' edge zones size the strip, the inside moves it.
StripZone stripZoneAt(const StripSpan& span, double top, double x, double y);

// The multiples of step within [from, to] (none for a step that is not positive; at most
// kMaxMultiples).
inline constexpr std::size_t kMaxMultiples = 4096;
std::vector<double> multiplesWithin(double step, double from, double to);

// A scale label in the ruler's format: the degree text, or the number with its prefix and the
// ruler's dimension.
std::string scaleLabelText(const RulerState& s, double value, double span, double largest);

// An angle of a label box: whole degrees, with one decimal when it has tenths ("140°", "-2.5°").
std::string angleText(double degrees);

// The lines of a moment's label box: the absolute angle, the relative angle, the cylinder
// number (between " [" and "] " after an angle, otherwise between spaces), as switched on.
std::vector<std::string> momentLabelLines(const RulerState& s, const MomentMark& mark);

// A control point's label: the parts that are on, separated by spaces; the axis value text is
// written by the caller in its axis' units.
std::string pointLabelText(const RulerState& s, const RulerPoint& point,
                           std::string_view axisValue);

// The marker box's readings at two marker times: the angles, their difference and the texts.
struct MarkerReadings {
    std::optional<double> first, second, difference;
    std::string firstText, secondText, differenceText;
};
MarkerReadings markerReadings(const RulerState& s, std::optional<double> time1,
                              std::optional<double> time2);

// The strokes of one firing-order position over [from, to] degrees (repeated every 720), and the
// spark moment; names empty for the overlap band.
enum class PhaseKind { Power, Exhaust, Overlap, Intake, Compression, Spark };
struct PhaseBand {
    PhaseKind kind = PhaseKind::Power;
    double from = 0;
    double to = 0;
    bool operator==(const PhaseBand&) const = default;
};
std::vector<PhaseBand> phaseBands(const RulerState& s, std::size_t position, double from,
                                  double to);
std::string_view phaseName(PhaseKind kind);

} // namespace harvik::ruler
