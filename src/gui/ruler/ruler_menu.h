#pragma once
// The ruler's context menu: the boxes, the settings window, the marking submenu with every
// switch of the cylinders and valve moments, the control points' submenu and the continuous
// scale. Every entry changes the ruler's state and is checked as the state says.

#include "ruler/ruler_state.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

namespace harvik::gui::ruler {

struct RulerMenuHooks {
    std::function<void()> changed; // after any entry changed the state
    std::function<void()> setup;   // "Настройка линейки…"; disabled when empty
    std::function<void()> pointDefaults;             // the dialog of the new points' defaults
    std::function<void(QMenu&)> extend;              // the owner's entries (autotune)
    std::function<QStringList()> axisNames;          // the vertical axes a point may use
    std::function<int(int index)> channelOfAxis;     // the channel of the axis at an index
    std::function<bool(std::uint32_t&)> chooseColor; // a colour dialog; false when cancelled
    // Opened from one of the ruler's boxes: "К линейке" docks it; the phase box adds its own
    // switches.
    std::function<void()> dockBox;
    bool phaseBox = false;
};

// The menu, owned by parent; its entries act when triggered.
QMenu* buildRulerMenu(harvik::ruler::RulerState& state, const RulerMenuHooks& hooks,
                      QWidget* parent);

} // namespace harvik::gui::ruler
