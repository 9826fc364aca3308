#pragma once
// What makes a box one of the ruler's: it is shown while the ruler's switch for it is on, snaps
// to the strip and follows it while docked, may have its left and right edges bound to two
// ruler angles, and opens the ruler's menu on a right click.

#include "gui/chart/box_tool.h"
#include "ruler/box_dock.h"
#include "ruler/ruler_state.h"

#include <functional>

namespace harvik::gui::ruler {

class RulerTool;

class RulerBoxBinding {
public:
    // The ruler tool and the box outlive the binding; shown names the ruler's switch.
    RulerBoxBinding(RulerTool& ruler, chart::BoxTool& box, bool harvik::ruler::RulerState::*shown);
    RulerBoxBinding(const RulerBoxBinding&) = delete;
    RulerBoxBinding& operator=(const RulerBoxBinding&) = delete;

    // The box's left and right edges sit at these ruler angles; moving or sizing it changes them.
    void bindAngles(double harvik::ruler::RulerBoxes::*start,
                    double harvik::ruler::RulerBoxes::*end);
    // The box's place is kept in (and restored from) this position of the ruler's boxes.
    void bindPosition(BoxPosition harvik::ruler::RulerBoxes::*position);
    // After settings or a recording were loaded: the box goes to the stored place (when one is
    // stored) and is docked when it lies on the strip there.
    void restore();
    // Docks the box below (or above) the strip at its left (or right) end.
    void dockTo(bool below, bool rightEnd);
    // The box is shown as the ruler's switch says (and only with the ruler).
    void sync();

    harvik::ruler::DockEdges dock() const { return dock_; }
    chart::BoxTool& box() { return box_; }
    // Switches the box off in the ruler's state.
    void hide();
    std::function<void(int x, int y)> OnPopupMenu;
    std::function<void()> OnChange;

private:
    void place(harvik::chart::PixelRect& rect);
    void dropped();
    void takeAngles();
    void storePosition(const harvik::chart::PixelRect& rect);

    RulerTool& ruler_;
    chart::BoxTool& box_;
    bool harvik::ruler::RulerState::*shown_;
    double harvik::ruler::RulerBoxes::*start_ = nullptr;
    double harvik::ruler::RulerBoxes::*end_ = nullptr;
    BoxPosition harvik::ruler::RulerBoxes::*position_ = nullptr;
    bool redock_ = false;
    harvik::ruler::DockEdges dock_;
    int offset_ = 0;
};

} // namespace harvik::gui::ruler
