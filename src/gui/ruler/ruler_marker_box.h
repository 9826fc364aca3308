#pragma once
// The ruler's marker box: the ruler's readings at the two time markers and their difference,
// each in a cell with its icon, side by side or one below the other.

#include "gui/chart/box_tool.h"
#include "ruler/ruler_state.h"

#include <functional>
#include <optional>

namespace harvik::gui::ruler {

class RulerMarkerBox : public chart::BoxTool {
public:
    explicit RulerMarkerBox(const harvik::ruler::RulerState& state);

    QColor M1Color = QColor(0x80, 0x00, 0x80);
    QColor M2Color = QColor(0x00, 0x80, 0x00);
    QColor M21Color = QColor(0x80, 0x00, 0x00);
    // The time of marker 1 or 2; none while it is not placed.
    std::function<std::optional<double>(int marker)> OnMarkerTime;

    void draw(QPainter& painter) override;

private:
    // The height kept within 10 ... 30 pixels per row and the width grown to the texts.
    void fitSize(harvik::chart::PixelRect& rect) const;
    QStringList texts() const;
    bool vertical() const { return state_.markerBoxVertical; }

    const harvik::ruler::RulerState& state_;
};

} // namespace harvik::gui::ruler
