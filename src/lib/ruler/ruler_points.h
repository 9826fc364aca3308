#pragma once
// The control points as a whole: the label parts, axis and colour switched for every point and
// for the points added later, and the relative height a point without an axis keeps.

#include "ruler/ruler_state.h"

#include <cstdint>

namespace harvik::ruler {

enum class PointPart { Absolute, Relative, AxisValue, Remark, ColorAsAxis };

// On when every point has it; without points, as the defaults for new points say.
bool pointPartShown(const RulerState& s, PointPart part);
// Switches the part for every point and for the points added later.
void setPointPart(RulerState& s, PointPart part, bool on);
// The vertical axis (a channel, -1 none) and the fill colour (0xRRGGBB) of every point and of
// the points added later.
void setPointsAxis(RulerState& s, std::int32_t channel);
void setPointsColor(RulerState& s, std::uint32_t color);

} // namespace harvik::ruler
