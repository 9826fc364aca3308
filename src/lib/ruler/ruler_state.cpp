/*
 * Setters for RulerState that check their input and return false, leaving the state untouched,
 * when they refuse it; the rest store or copy values directly. Scale points are checked against
 * the current Minimum/Maximum and StartPosition/EndPosition, so range and ends must be set before
 * the points that must fit inside them. The resets chain: resetForAcquisition calls resetScale,
 * which calls setScaleKind. New control points take their display settings from pointDefaults
 * through newControlPoint.
 */
#include "ruler/ruler_state.h"

#include "ruler/cylinders.h"

#include <algorithm>
#include <cmath>

namespace harvik::ruler {

namespace {

// One template serves both operator[] overloads: auto& deduces const double& for a const
// ValveAngles and double& otherwise. IntakeClosing leaves the switch and reaches the CC return,
// and so would any value outside the four enumerators.
template <class Angles> auto& momentField(Angles& a, Moment m) {
    switch (m) {
    case Moment::ExhaustOpening:
        return a.OC;
    case Moment::IntakeOpening:
        return a.OO;
    case Moment::ExhaustClosing:
        return a.CO;
    case Moment::IntakeClosing:
        break;
    }
    return a.CC;
}

} // namespace

double& ValveAngles::operator[](Moment m) {
    return momentField(*this, m);
}
double ValveAngles::operator[](Moment m) const {
    return momentField(*this, m);
}

// Only equal ends are refused, so a descending range such as (720, 0) is accepted, while (5, 5) is
// refused.
bool setRange(RulerState& s, double minimum, double maximum) {
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum == maximum)
        return false;
    s.Minimum = minimum;
    s.Maximum = maximum;
    return true;
}

bool setEnds(RulerState& s, double start, double end) {
    if (!std::isfinite(start) || !std::isfinite(end) || !(start < end))
        return false;
    s.StartPosition = start;
    s.EndPosition = end;
    return true;
}

void setScaleKind(RulerState& s, RulerScale kind) {
    s.Scale = kind;
    if (kind == RulerScale::rsContinuous)
        s.scalePoints.clear();
}

// Each point must be strictly above the previous angle and position, starting from Minimum and
// StartPosition, and the last must lie below Maximum and EndPosition. The negated comparisons also
// refuse NaN. Example: range 0..720 and ends 0.1..0.9 accept {(180, 0.3), (360, 0.5)}, but {(180,
// 0.3), (180, 0.4)} fails at the second point.
bool setScalePoints(RulerState& s, std::vector<ScalePoint> points) {
    double angle = s.Minimum;
    double position = s.StartPosition;
    for (const ScalePoint& p : points) {
        if (!(p.angle > angle) || !(p.position > position))
            return false;
        angle = p.angle;
        position = p.position;
    }
    if (!points.empty() && (!(angle < s.Maximum) || !(position < s.EndPosition)))
        return false;
    s.Scale = points.empty() ? RulerScale::rsContinuous : RulerScale::rsPiecewise;
    s.scalePoints = std::move(points);
    return true;
}

void resetScale(RulerState& s) {
    setScaleKind(s, RulerScale::rsContinuous);
    s.statusText.clear();
}

void resetForAcquisition(RulerState& s) {
    resetScale(s);
    s.points.clear();
}

bool setFiringOrder(RulerState& s, std::string_view text) {
    auto parsed = parseFiringOrder(text);
    if (!parsed)
        return false;
    s.order = std::move(*parsed);
    s.CylinderOrder = std::string(text);
    return true;
}

void setMarking(RulerState& s, CylinderMarking marking) {
    s.Marking = marking;
}

void setValveAngles(RulerState& s, const ValveAngles& angles) {
    s.valveAngles.fill(angles);
}

void setValveAngle(RulerState& s, Moment moment, double degrees) {
    for (ValveAngles& a : s.valveAngles)
        a[moment] = degrees;
}

// Only unmarking is checked, and only for a position inside the firing order (n is the order's
// length capped at 12) when at most one of those positions is marked. That count includes the
// position itself. Positions past the order can be toggled freely.
bool setCylinderMarked(RulerState& s, std::size_t position, bool marked) {
    if (position >= kMaxCylinders)
        return false;
    if (!marked && s.cylinderMarked[position]) {
        const std::size_t n = std::min(s.order.size(), kMaxCylinders);
        const auto others =
            std::count(s.cylinderMarked.begin(), s.cylinderMarked.begin() + n, true);
        if (position < n && others <= 1)
            return false;
    }
    s.cylinderMarked[position] = marked;
    return true;
}

void setMomentShown(RulerState& s, Moment moment, bool shown) {
    s.momentShown[static_cast<std::size_t>(moment)] = shown;
}

void setSparkAngle(RulerState& s, double degrees) {
    s.SparkAngle = degrees;
}

RulerPoint newControlPoint(const PointDefaults& d, double angle) {
    RulerPoint p;
    p.position = angle;
    p.showAbsolute = d.PtVisibleAbsValue;
    p.showRelative = d.PtVisibleRelValue;
    p.showAxisValue = d.PtVisibleAxisValue;
    p.showRemark = d.PtVisibleRemark;
    p.channel = d.PtAxisIndex;
    p.labelCorner = static_cast<std::uint8_t>(d.PtTextCorner);
    p.color = d.PtColor;
    p.drawBackground = d.PtTextBgDraw;
    return p;
}

// Refused while points are disabled or while either modifier is held, so the same double click can
// serve other actions.
bool addControlPoint(RulerState& s, double angle, bool altHeld, bool ctrlHeld) {
    if (!s.EnabledPoints || altHeld || ctrlHeld)
        return false;
    s.points.push_back(newControlPoint(s.pointDefaults, angle));
    return true;
}

} // namespace harvik::ruler
