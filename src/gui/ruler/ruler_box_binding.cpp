/*
 * Couples a chart box to the ruler tool by wrapping the box's callbacks in the constructor. Each
 * sizing pass runs the box's own sizing and then place, which snaps the box to the strip, keeps it
 * docked at an offset, stretches it between two bound angles and stores its place in the ruler's
 * state. Moving or sizing reads the edges back as angles, and a drop records the new dock and
 * offset and then calls OnChange. Both angle steps check only start_, so end must be bound
 * together with start.
 */
#include "gui/ruler/ruler_box_binding.h"

#include "gui/chart/chart_scene.h"
#include "gui/ruler/ruler_tool.h"

#include <cmath>

namespace harvik::gui::ruler {

namespace rl = harvik::ruler;
using harvik::chart::DragState;
using harvik::chart::PixelRect;

RulerBoxBinding::RulerBoxBinding(RulerTool& ruler, chart::BoxTool& box, bool rl::RulerState::*shown)
    : ruler_(ruler), box_(box), shown_(shown) {
    // The box's own sizing comes first, then its place at the strip.
    box_.OnDetectBoxRect = [this, own = std::move(box_.OnDetectBoxRect)](PixelRect& rect) {
        // own is empty when the box had no sizing callback of its own.
        if (own)
            own(rect);
        place(rect);
    };
    // Each step of a drag updates the bound angles, so the ruler's state follows the box live.
    box_.OnMove = box_.OnSize = [this] {
        takeAngles();
    };
    box_.OnMoveEnd = box_.OnSizeEnd = [this] {
        dropped();
    };
    box_.OnRightClick = [this](int x, int y) {
        if (OnPopupMenu)
            OnPopupMenu(x, y);
    };
    // Visibility is set once here; later switch changes need sync or hide.
    sync();
}

void RulerBoxBinding::bindAngles(double rl::RulerBoxes::*start, double rl::RulerBoxes::*end) {
    start_ = start;
    end_ = end;
}

void RulerBoxBinding::bindPosition(BoxPosition rl::RulerBoxes::*position) {
    position_ = position;
}

void RulerBoxBinding::restore() {
    if (position_ == nullptr)
        return;
    const BoxPosition& p = ruler_.state().boxes.*position_;
    // A negative left or top marks a place never stored, so the box keeps where it is.
    if (p.left < 0 || p.top < 0)
        return;
    harvik::chart::applyStoredPosition(p, box_.box());
    // The next place call derives the dock and offset from the restored rectangle.
    redock_ = true;
}

void RulerBoxBinding::storePosition(const PixelRect& rect) {
    const auto* scene = box_.scene();
    // Without a scene size the rectangle has nothing to be related to, so nothing is stored.
    if (position_ == nullptr || scene->width() <= 0 || scene->height() <= 0)
        return;
    ruler_.state().boxes.*position_ =
        harvik::chart::storedPosition(box_.box(), rect, scene->width(), scene->height(), true);
}

void RulerBoxBinding::dockTo(bool below, bool rightEnd) {
    // Clearing first leaves exactly one horizontal and one vertical edge set.
    dock_ = {};
    (rightEnd ? dock_.Right : dock_.Left) = true;
    (below ? dock_.Bottom : dock_.Top) = true;
    offset_ = 0;
}

void RulerBoxBinding::hide() {
    ruler_.state().*shown_ = false;
    sync();
}

void RulerBoxBinding::sync() {
    box_.setVisible(ruler_.visible() && ruler_.state().*shown_);
}

void RulerBoxBinding::place(PixelRect& rect) {
    if (box_.scene() == nullptr || ruler_.scene() == nullptr)
        return;
    const PixelRect strip = ruler_.stripRect();
    // The strip becomes the snap target even while dragging, before the early return below.
    box_.box().OwnerSnapRect = strip;
    // During a drag the user's rectangle wins; docking resumes after the drop.
    if (box_.box().dragState() != DragState::None)
        return;
    if (redock_) {
        dock_ = rl::dockOf(rect, strip);
        offset_ = rect.Left - strip.Left;
        redock_ = false;
    }
    rect = dockedRect(rect, strip, dock_, offset_);
    if (start_ != nullptr) {
        const rl::RulerState& s = ruler_.state();
        const double a = std::round(pixelOfAngle(s, ruler_.timePixels(), s.boxes.*start_));
        const double b = std::round(pixelOfAngle(s, ruler_.timePixels(), s.boxes.*end_));
        // The angles replace the edges only when both map to finite pixels in increasing order;
        // otherwise the docked edges stand.
        if (std::isfinite(a) && std::isfinite(b) && a < b) {
            rect.Left = static_cast<int>(a);
            rect.Right = static_cast<int>(b);
        }
    }
    storePosition(rect);
}

void RulerBoxBinding::takeAngles() {
    if (start_ == nullptr)
        return;
    rl::RulerState& s = ruler_.state();
    const PixelRect r = box_.box().rect();
    s.boxes.*start_ = angleAtPixel(s, ruler_.timePixels(), r.Left);
    s.boxes.*end_ = angleAtPixel(s, ruler_.timePixels(), r.Right);
}

void RulerBoxBinding::dropped() {
    takeAngles();
    const PixelRect strip = ruler_.stripRect();
    // The drop decides the dock anew from the final rectangle; the offset is measured from the
    // box's LeftEx.
    dock_ = rl::dockOf(box_.box().rect(), strip);
    offset_ = box_.box().LeftEx - strip.Left;
    if (OnChange)
        OnChange();
}

} // namespace harvik::gui::ruler
