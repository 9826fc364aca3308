#pragma once
// Cylinder timing on the ruler: the firing order, the cylinder period, dead centres, valve
// moments and zones of the marked positions, engine speed, and dragging a moment line. Angle 0
// is the first cylinder's top dead centre at the start of its power stroke; every event repeats
// every 720 degrees.

#include "ruler/ruler_state.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace harvik::ruler {

inline constexpr double kCycleDegrees = 720;

// Cylinder numbers separated by "-", at most 12, each between 1 and their count, none repeated.
std::optional<std::vector<std::uint8_t>> parseFiringOrder(std::string_view text);
bool isValidFiringOrder(std::string_view text);

// The firing orders offered in lists.
std::span<const std::string_view> offeredFiringOrders();

// P: 720 / n with cmTotal, 180 with cmSingle.
double cylinderPeriod(const RulerState& s);
// cmSingle: position 0; cmTotal: every position of the order whose marked flag is on.
std::vector<std::size_t> markedPositions(const RulerState& s);

// The angle minus the nearest multiple of the period, folded into -period/2 ... +period/2.
double relativeAngle(double angle, double period);

// Multiples of P within [from, to] (from <= to). Empty while DeadPointTransparency >= 100 or
// dead centres are hidden.
std::vector<double> deadCentres(const RulerState& s, double from, double to);

// The angle of a moment of position i within the first cycle.
double momentAngle(const RulerState& s, std::size_t position, Moment moment);
// Openings are advances: dragging them to the right lowers their value.
bool isOpening(Moment moment);
bool isExhaust(Moment moment);

struct MomentMark {
    std::size_t position = 0;
    std::uint8_t cylinder = 0;
    Moment moment = Moment::ExhaustOpening;
    double angle = 0;
    bool operator==(const MomentMark&) const = default;
};
// The shown moments of the marked positions within [from, to], repeated every 720 degrees,
// sorted by angle. Empty while ValveTimeVisible is off.
std::vector<MomentMark> momentMarks(const RulerState& s, double from, double to);

enum class ZoneKind { None, Open, Overlap, Valid };
// The kind in use: open, overlap, permissible ranges, in that priority.
ZoneKind zoneKind(const RulerState& s);

struct Zone {
    std::size_t position = 0;
    bool exhaust = true; // drawn in the exhaust colour, else the intake colour
    double from = 0;
    double to = 0;
    bool operator==(const Zone&) const = default;
};
// The zones of the kind in use for the marked positions, repeated every 720 degrees and cut to
// [from, to].
std::vector<Zone> zones(const RulerState& s, double from, double to);

// Speed intervals: 720 degrees with RpmAvr, 720 / n with RpmCyl (RpmAvr first); none when
// neither is on.
std::optional<double> speedInterval(const RulerState& s);

struct SpeedMark {
    double startAngle = 0;
    double endAngle = 0;
    double rpm = 0;     // round(60 / (dt * 360 / interval))
    bool shown = false; // within 10 ... 10000
    bool operator==(const SpeedMark&) const = default;
};
// One mark per interval whose start (a multiple of the interval) lies within [from, to].
std::vector<SpeedMark> speedMarks(const RulerState& s, double interval, double from, double to);

// Index of the line whose pixel lies within tolerance of x (the nearest), if any.
std::optional<std::size_t> lineNear(std::span<const double> linePixels, double x,
                                    double tolerance = 2);

// Dragging a moment line: began on a drawn line, moved with the angle under the mouse.
struct MomentDrag {
    std::size_t position = 0;
    Moment moment = Moment::ExhaustOpening;
    double lastAngle = 0; // the rounded mouse angle of the last step
};
inline constexpr double kMomentAngleMin = -10;
inline constexpr double kMomentAngleMax = 90;
// The mouse angle rounded to 0.1 degree.
MomentDrag beginMomentDrag(std::size_t position, Moment moment, double mouseAngle);
// Changes the moment by the difference of the mouse angles (negated for openings), clamped to
// -10 ... 90; all 12 positions with allPositions and cmTotal, else the dragged one. Does nothing
// while EnabledValveTimeMove is off.
void dragMomentTo(RulerState& s, MomentDrag& drag, double mouseAngle, bool allPositions);

} // namespace harvik::ruler
