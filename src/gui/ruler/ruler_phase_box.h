#pragma once
// The ruler's phase table: the strokes of each marked cylinder as coloured bands between two
// ruler angles (its left and right edges), with the spark moment, the dead centres and the
// stroke names; Up and Down change the background transparency.

#include "gui/chart/box_tool.h"

namespace harvik::gui::ruler {

class RulerTool;

class RulerPhaseBox : public chart::BoxTool {
public:
    explicit RulerPhaseBox(RulerTool& ruler);

    void key(harvik::chart::KeyEvent& event) override;
    void draw(QPainter& painter) override;

private:
    int rows() const;

    RulerTool& ruler_;
};

} // namespace harvik::gui::ruler
