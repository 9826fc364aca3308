#pragma once
// The ruler's control points on the chart: each a 9 x 9 circle at its angle and its value on its
// vertical axis (or at its relative height without one) with its label at the chosen corner;
// dragged with the left button, set up with a right click, deleted with a double click.

#include "gui/chart/chart_tool.h"
#include "ruler/ruler_state.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace harvik::gui::ruler {

class RulerTool;

class RulerPointsTool : public chart::ChartTool {
public:
    static constexpr int kSize = 9;

    // The ruler tool outlives this one.
    explicit RulerPointsTool(RulerTool& ruler);

    // The chart axis that shows a channel (none when it is not shown), the axis value's text in
    // the axis' units, and its colour.
    std::function<std::optional<std::size_t>(int channel)> OnAxisOfChannel;
    std::function<QString(int channel, double value)> OnAxisValueText;
    std::function<QColor(int channel)> OnAxisColor;
    // A right click on a point, by its index.
    std::function<void(std::size_t point)> OnPointSetup;
    std::function<void()> OnChange;

    // The pixel centre of a point.
    QPointF centreOf(const RulerPoint& point) const;

    void mouse(harvik::chart::MouseEvent& event) override;
    void hint(harvik::chart::HintRequest& request) override;
    void draw(QPainter& painter) override;

private:
    std::optional<std::size_t> pointAt(int x, int y) const;
    std::optional<std::size_t> axisOf(const RulerPoint& point) const;
    bool shown() const;
    void changed();

    RulerTool& ruler_;
    std::optional<std::size_t> dragged_;
    bool rightPressed_ = false;
};

} // namespace harvik::gui::ruler
