#pragma once
// How a ruler box is docked to the ruler strip: above it (its bottom on the strip's top) or
// below it (its top on the strip's bottom), and aligned with the strip's left or right end. A
// docked box follows the strip.

#include "chart/chart_input.h"

namespace harvik::ruler {

// The strip's edges the box lies on.
struct DockEdges {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    bool docked() const { return Top || Bottom; }
    bool operator==(const DockEdges&) const = default;
};

// The dock after the box was dropped at `box`: above or below when it touches the strip's top
// or bottom and overlaps it horizontally; aligned with an end it shares.
DockEdges dockOf(const harvik::chart::PixelRect& box, const harvik::chart::PixelRect& strip);

// Where a docked box goes for the strip's place: on the docked side, at the aligned end (else
// keeping its offset from the strip's left end, given as `offset`).
harvik::chart::PixelRect dockedRect(const harvik::chart::PixelRect& box,
                                    const harvik::chart::PixelRect& strip, const DockEdges& dock,
                                    int offset);

} // namespace harvik::ruler
