#pragma once
// The control points as a whole: the label parts, axis and colour switched for every point and
// for the points added later, and the relative height a point without an axis keeps.

#include "ruler/ruler_state.h"

#include <cstddef>
#include <cstdint>
#include <optional>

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

// The point settings dialog's result: the point `index` (or, with none, the defaults for new
// points) takes the edited settings; useAsDefaults makes them the defaults too and applyToAll
// gives them to every point (each keeps its angle, value and comment).
void applyPointSettings(RulerState& s, std::optional<std::size_t> index, const RulerPoint& edited,
                        bool useAsDefaults, bool applyToAll);

} // namespace harvik::ruler
