/*
 * Switches label parts, axis and colour for every control point and for the defaults that new
 * points take. The defaults are kept as PointDefaults. To switch a part in them, the code expands
 * them into a RulerPoint with applyDefaults, changes it through partOf and folds it back with
 * defaultsOf.
 */
#include "ruler/ruler_points.h"

#include <algorithm>

namespace harvik::ruler {
namespace {

// Returns a reference, so one switch both reads and sets a part. ColorAsAxis maps to defaultColor.
bool& partOf(RulerPoint& p, PointPart part) {
    switch (part) {
    case PointPart::Absolute:
        return p.showAbsolute;
    case PointPart::Relative:
        return p.showRelative;
    case PointPart::AxisValue:
        return p.showAxisValue;
    case PointPart::Remark:
        return p.showRemark;
    case PointPart::ColorAsAxis:
        break;
    }
    return p.defaultColor;
}

} // namespace

// Without points, the answer comes from a point built from the defaults.
bool pointPartShown(const RulerState& s, PointPart part) {
    if (s.points.empty()) {
        RulerPoint p;
        applyDefaults(s.pointDefaults, p);
        return partOf(p, part);
    }
    return std::all_of(s.points.begin(), s.points.end(),
                       [part](RulerPoint p) { return partOf(p, part); });
}

void setPointPart(RulerState& s, PointPart part, bool on) {
    for (RulerPoint& p : s.points)
        partOf(p, part) = on;
    // The defaults take the same round trip, so new points match the switched ones.
    RulerPoint p;
    applyDefaults(s.pointDefaults, p);
    partOf(p, part) = on;
    s.pointDefaults = defaultsOf(p);
}

void setPointsAxis(RulerState& s, std::int32_t channel) {
    for (RulerPoint& p : s.points)
        p.channel = channel;
    s.pointDefaults.PtAxisIndex = channel;
}

void setPointsColor(RulerState& s, std::uint32_t color) {
    for (RulerPoint& p : s.points)
        p.color = color;
    s.pointDefaults.PtColor = color;
}

void applyPointSettings(RulerState& s, std::optional<std::size_t> index, const RulerPoint& edited,
                        bool useAsDefaults, bool applyToAll) {
    const PointDefaults settings = defaultsOf(edited);
    // An index outside the points changes no point. In that case only useAsDefaults lets the
    // settings take effect.
    if (index && *index < s.points.size())
        s.points[*index] = edited;
    if (!index || useAsDefaults)
        s.pointDefaults = settings;
    // Every point, the edited one included, gets the edited settings through applyDefaults.
    if (applyToAll)
        for (RulerPoint& p : s.points)
            applyDefaults(settings, p);
}

} // namespace harvik::ruler
