#pragma once
// The ruler's angle table: per firing-order position the intake opening advance, the exhaust
// closing delay and their overlap.

#include "gui/chart/box_tool.h"
#include "ruler/ruler_state.h"

namespace harvik::gui::ruler {

class RulerTableBox : public chart::BoxTool {
public:
    explicit RulerTableBox(const harvik::ruler::RulerState& state);

    QColor InColor = Qt::blue;
    QColor OutColor = Qt::red;

    void draw(QPainter& painter) override;

private:
    const harvik::ruler::RulerState& state_;
    std::size_t columns_ = 0; // the firing order's length the width was last fitted to
};

} // namespace harvik::gui::ruler
