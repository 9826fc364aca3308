#pragma once
// The trigger marker: a horizontal marker on the trigger channel's vertical axis, in that axis'
// colour, shown while the absolute trigger kind is selected and enabled. Dragging it sets the
// absolute trigger level through the sweep panel (the level field and a running triggered
// acquisition follow); it follows the level, the trigger channel and the axes the chart shows.
// User-interface thread only.

#include "gui/chart/marker_tool.h"
#include "scope/sweep_settings.h"

#include <QObject>

#include <optional>

namespace harvik::gui {

namespace chart {
class ChartWidget;
}
class ScopeChart;
class SweepPanel;

class TriggerMarker final : public chart::MarkerTool {
public:
    // Attaches itself to the widget's chart; every reference outlives the marker.
    TriggerMarker(chart::ChartWidget& widget, const ScopeChart& chart,
                  const scope::SweepSettings& sweep, SweepPanel& panel);

    // The axis the marker stands on; none while it is hidden.
    std::optional<std::size_t> axis() const { return axis_; }

    void paintStage(harvik::chart::PaintStage stage) override;
    void mouse(harvik::chart::MouseEvent& event) override;
    void hint(harvik::chart::HintRequest& request) override;
    void draw(QPainter& painter) override;

private:
    // Takes the trigger channel's axis, its colour and the level from the settings.
    void follow();

    const ScopeChart& chart_;
    const scope::SweepSettings& sweep_;
    SweepPanel& panel_;
    std::optional<std::size_t> axis_;
    int channel_ = -1;
    QObject connections_; // ends the panel's connection with the marker
};

} // namespace harvik::gui
