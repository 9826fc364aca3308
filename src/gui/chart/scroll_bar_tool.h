#pragma once
// The scroll bar's part on its chart: a tool dispatched after every other tool that runs the
// bar's mouse actions (time-strip drag, Ctrl+click and rectangle zoom, selection start, context
// menu), draws the zoom rectangle and the viewfinder, and gives the cursor-position hint.

#include "chart/chart_mouse_actions.h"
#include "gui/chart/chart_tool.h"

#include <QString>

#include <optional>

namespace harvik::gui::chart {

class ChartScrollControlBar;

class ScrollBarChartTool : public ChartTool {
public:
    explicit ScrollBarChartTool(ChartScrollControlBar& bar);

    const harvik::chart::ChartMouseActions& actions() const { return actions_; }

    void mouse(harvik::chart::MouseEvent& event) override;
    void key(harvik::chart::KeyEvent& event) override;
    void hint(harvik::chart::HintRequest& request) override;
    void draw(QPainter& painter) override;

private:
    harvik::chart::ChartActionGeometry geometry() const;
    harvik::chart::ChartActionRules rules() const;
    QString cursorPosition(int x, int y) const;

    ChartScrollControlBar& bar_;
    harvik::chart::ChartMouseActions actions_;
    std::optional<harvik::chart::PixelPoint> pointer_;
};

} // namespace harvik::gui::chart
