/*
 * dockOf reads which strip edges a dropped box lies on. dockedRect later moves a docked box to the
 * matching place when the strip moves, keeping the box's size.
 */
#include "ruler/box_dock.h"

namespace harvik::ruler {

using harvik::chart::PixelRect;

DockEdges dockOf(const PixelRect& box, const PixelRect& strip) {
    DockEdges d;
    const bool overlaps = box.Left < strip.Right && box.Right > strip.Left;
    if (!overlaps)
        return d;
    d.Top = box.Bottom == strip.Top;
    d.Bottom = box.Top == strip.Bottom;
    // Ends are read only for a box above or below the strip, so an undocked result has all four
    // edges false.
    if (d.docked()) {
        d.Left = box.Left == strip.Left;
        d.Right = box.Right == strip.Right;
    }
    return d;
}

PixelRect dockedRect(const PixelRect& box, const PixelRect& strip, const DockEdges& dock,
                     int offset) {
    if (!dock.docked())
        return box;
    const int width = box.width();
    const int height = box.height();
    int left = strip.Left + offset;
    if (dock.Left)
        left = strip.Left;
    else if (dock.Right)
        left = strip.Right - width;
    const int top = dock.Top ? strip.Top - height : strip.Bottom;
    return {left, top, left + width, top + height};
}

} // namespace harvik::ruler
