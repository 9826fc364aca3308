#pragma once
// The engine-angle ruler's state: the angle scale laid over the time axis (ends, range, scale
// points, signal range and window reference), the cylinders and valve timing, the display
// switches, the crank-sensor parameters and the defaults for new control points. Setters keep
// the rules: invalid input is refused and leaves the state as it was.

#include "recordings/box_position.h"
#include "recordings/hk_ruler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::ruler {

inline constexpr std::size_t kMaxCylinders = 12;

enum class RulerFormat : std::uint8_t { rfNorm = 0, rfDegree = 1 };
enum class RulerScale : std::uint8_t { rsContinuous = 0, rsPiecewise = 1 };
enum class CylinderMarking : std::uint8_t { cmSingle = 0, cmTotal = 1 };

// The four valve moments in the order the settings, records and menus use.
enum class Moment : std::uint8_t {
    ExhaustOpening = 0,
    IntakeOpening = 1,
    ExhaustClosing = 2,
    IntakeClosing = 3
};
inline constexpr std::size_t kMoments = 4;

// Valve angles of one firing-order position, degrees: OC exhaust opening advance before bottom
// dead centre, OO intake opening advance before top dead centre, CO exhaust closing delay after
// top dead centre, CC intake closing delay after bottom dead centre.
struct ValveAngles {
    double OC = 40;
    double OO = 20;
    double CO = 20;
    double CC = 40;

    double& operator[](Moment m);
    double operator[](Moment m) const;
    bool operator==(const ValveAngles&) const = default;
};

// A breakpoint of a piecewise scale: an angle and its position as a fraction of the signal range.
struct ScalePoint {
    double angle = 0;
    double position = 0;
    bool operator==(const ScalePoint&) const = default;
};

// Settings given to control points added later.
struct PointDefaults {
    bool PtVisibleAbsValue = true;
    bool PtVisibleRelValue = false;
    bool PtVisibleAxisValue = false;
    bool PtVisibleRemark = false;
    std::int32_t PtAxisIndex = -1; // no vertical axis
    std::int32_t PtTextCorner = 1;
    std::uint32_t PtColor = 0xFFFFFF;
    bool PtColorAsAxis = false;
    bool PtTextBgDraw = true;
    bool operator==(const PointDefaults&) const = default;
};

// Positions of the satellite boxes and the phase and image boxes' own values, kept for the
// windows that draw them and carried through settings and recordings.
struct RulerBoxes {
    BoxPosition valueBox;
    BoxPosition markerBox;
    BoxPosition tableBox;
    BoxPosition phaseBox;
    double phaseStart = 0;
    double phaseEnd = 720;
    bool phaseVisibleDp = false;
    bool phaseVisibleName = true;
    std::uint8_t phaseFlags = 0;
    std::uint8_t phaseTransparency = 0;
    BoxPosition imageBox;
    double imageStart = 0;
    double imageEnd = 720;
    bool imageSmooth = false;
    std::uint8_t imageTransparency = 0;
    bool imageRefPointVisible = false;
    std::uint8_t imageFlags = 0;
    bool operator==(const RulerBoxes&) const = default;
};

struct RulerState {
    // Angle scale.
    double Minimum = 0;
    double Maximum = 720;
    RulerFormat Format = RulerFormat::rfDegree;
    RulerScale Scale = RulerScale::rsContinuous;
    std::string Dimension;
    double StartPosition = 0.1; // fractions of the signal range
    double EndPosition = 0.9;
    double SigMin = 0; // the signal range on the time axis
    double SigMax = 1000;
    double referenceOffset = 0; // the visible window the ends were last related to, as
    double referenceLength = 1; // fractions of the signal range
    bool rebasePending = false; // settings were loaded: the next signal range re-bases them
    std::vector<ScalePoint> scalePoints; // angles ascending

    // Visibility.
    bool Visible = false;
    bool VisibleMarkerBox = true;
    bool markerBoxVertical = false;
    bool VisibleTableBox = false;
    bool VisiblePhaseBox = false;
    bool VisibleImageBox = false;
    bool EnabledPoints = true;

    // Cylinders and valve timing.
    CylinderMarking Marking = CylinderMarking::cmSingle;
    std::string CylinderOrder = "1-3-4-2";
    std::vector<std::uint8_t> order{1, 3, 4, 2}; // cylinder number per firing-order position
    std::array<ValveAngles, kMaxCylinders> valveAngles{};
    std::array<bool, kMaxCylinders> cylinderMarked{true, true, true, true, true, true,
                                                   true, true, true, true, true, true};
    std::array<bool, kMoments> momentShown{true, true, true, true};
    double SparkAngle = 0;
    bool EnabledValveTimeMove = true;
    bool DeadPointVisible = true;
    bool ValveTimeVisible = true;
    bool ValveTimeArrow = true;
    bool ValveTimeIcon = true;
    bool ValveTimeAbsAngle = false;
    bool ValveTimeRelAngle = false;
    bool ValveTimeCylinder = true;
    bool RangeOpen = false;
    bool RangeOverlap = false;
    bool RangeValid = false;
    bool RangeVvt = false;
    bool RpmAvr = false;
    bool RpmCyl = false;
    int DeadPointTransparency = 50; // percent

    // Crank sensor and valves; a value below 1 means "not set".
    std::int32_t RulerValveCount = 2;
    std::int32_t RulerToothCount = 60;
    std::int32_t RulerToothSkip = 2;
    std::int32_t RulerToothTdp = 20;

    PointDefaults pointDefaults;
    std::vector<RulerPoint> points; // control points; position = angle
    RulerBoxes boxes;
    std::string statusText; // drawn at the right end; autotune writes it

    bool operator==(const RulerState&) const = default;
};

// Range: refused unless both are finite and differ.
bool setRange(RulerState& s, double minimum, double maximum);
// Ends as fractions of the signal range: refused unless finite and start < end.
bool setEnds(RulerState& s, double start, double end);
// Switching to continuous discards the scale points.
void setScaleKind(RulerState& s, RulerScale kind);
// Angles strictly ascending and inside (Minimum, Maximum), positions strictly ascending and
// inside (StartPosition, EndPosition); refused otherwise. An empty list resets the scale;
// a non-empty one makes it piecewise.
bool setScalePoints(RulerState& s, std::vector<ScalePoint> points);
// Continuous, no points, status text cleared.
void resetScale(RulerState& s);
// A new acquisition: reset scale and remove the control points.
void resetForAcquisition(RulerState& s);

// Firing order "1-3-4-2": accepted only when valid (see firingOrder in cylinders.h).
bool setFiringOrder(RulerState& s, std::string_view text);
void setMarking(RulerState& s, CylinderMarking marking);
// The same angles for all 12 positions.
void setValveAngles(RulerState& s, const ValveAngles& angles);
void setValveAngle(RulerState& s, Moment moment, double degrees);
// Refused when it would unmark the last marked position of the firing order.
bool setCylinderMarked(RulerState& s, std::size_t position, bool marked);
void setMomentShown(RulerState& s, Moment moment, bool shown);
void setSparkAngle(RulerState& s, double degrees);

// A control point at `angle` with the defaults for new points.
RulerPoint newControlPoint(const PointDefaults& defaults, double angle);

// A double click on the strip adds a control point at the clicked angle with the defaults for
// new points, while points are enabled and neither Alt nor Ctrl is held. False when refused.
bool addControlPoint(RulerState& s, double angle, bool altHeld, bool ctrlHeld);

} // namespace harvik::ruler
