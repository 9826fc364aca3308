#pragma once
// The ruler as recordings keep it: chunk 129 (the ruler, its scale points and control points),
// chunk 130 (the table box position) and chunk 131 (further settings).

#include "recordings/box_position.h"
#include "recordings/hk_ruler.h"
#include "ruler/ruler_state.h"

namespace harvik::ruler {

struct RulerChunks {
    RulerRecord ruler;
    BoxPosition tableBox;
    RulerSettingsRecord settings;
    bool operator==(const RulerChunks&) const = default;
};

// Positions are written as fractions of the reference window (the ends and the scale points'
// positions); the scale points' angles are the first mark array.
RulerChunks toRulerChunks(const RulerState& s);

// Takes everything the records carry; what they lack (format, pictograms, point defaults …)
// stays. Positions relate to the window (0, 1) and are re-based by the next setSignalWindow.
// Values the setters refuse (an invalid firing order, an empty range, unordered scale points)
// keep the state's value; a piecewise scale needs valid points.
void applyRulerChunks(const RulerChunks& chunks, RulerState& s);

} // namespace harvik::ruler
