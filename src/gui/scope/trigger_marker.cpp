/*
 * Keeps a chart marker tool in step with the absolute trigger level. follow() finds the trigger
 * channel's axis from the settings and the chart's axis channels, copies that axis' colour, and
 * places the level onto the axis range through levelOnAxis. It runs at construction, on every
 * panel refresh and before tools are painted. While no axis is found, painting, mouse, hint and
 * drawing are all skipped, so the marker is hidden and inert. A drag reaches the settings only
 * through the panel's setAbsoluteLevel, and the panel's refresh then comes back here.
 */
#include "gui/scope/trigger_marker.h"

#include "gui/chart/chart_scene.h"
#include "gui/chart/chart_widget.h"
#include "gui/scope/scope_chart.h"
#include "gui/scope/sweep_panel.h"
#include "scope/trigger_level.h"

namespace harvik::gui {

using harvik::chart::MarkerAttach;
using harvik::chart::MarkerInitPos;

TriggerMarker::TriggerMarker(chart::ChartWidget& widget, const ScopeChart& chart,
                             const scope::SweepSettings& sweep, SweepPanel& panel)
    : chart_(chart), sweep_(sweep), panel_(panel) {
    Hint = QString::fromUtf8(scope::kTriggerMarkerHint);
    IconShape = chart::MarkerShape::msTriangleAuto;
    IconLayoutAxis = chart::MarkerLayoutAxis::mlaOnAxis;
    IconLayoutRect = chart::MarkerLayoutRect::mlrInside;
    auto& model = this->model();
    model.Attach = MarkerAttach::maToSignal;
    model.InitAxisPos = 0.75;
    // The level comes from the settings: the first axis and every later one keep it, clamped.
    model.InitPos = MarkerInitPos::mipValue;
    model.InitRePos = MarkerInitPos::mipValue;
    model.Options.ClipOutsideRect = true;
    model.Options.ValueInRemark = true;
    setEnabledShortCut(false);
    // Reports only while an axis is held and the marker's value differs from the stored level, so
    // an unchanged value never reaches the panel as a trigger change.
    OnChange = [this] {
        if (axis_ && value() != sweep_.trigger.absoluteLevel)
            panel_.setAbsoluteLevel(value());
    };
    widget.scene().attach(*this);
    // connections_ is the connection's context, so destroying the marker ends the connection
    // before the lambda could run with a dead this.
    QObject::connect(&panel, &SweepPanel::refreshed, &connections_, [this] {
        follow();
        requestRepaint();
    });
    // Places the marker once now, before any refresh arrives.
    follow();
}

void TriggerMarker::follow() {
    // Without a scene there are no axes to look the trigger channel up in.
    if (scene() == nullptr)
        return;
    // An empty result hides the marker: every override below skips its work while axis_ is empty,
    // and the colour and value stay as last set.
    axis_ = scope::triggerMarkerAxis(sweep_.trigger, chart_.axisChannels());
    if (!axis_)
        return;
    const chart::ValueAxis& axis = scene()->axes()[*axis_];
    PenColor = axis.Color;
    const double level =
        scope::levelOnAxis(sweep_.trigger.absoluteLevel, {axis.Minimum, axis.Maximum});
    // The axis is addressed by a name built from its index, e.g. index 2 gives "Custom Axis 2", so
    // a different name means a different axis.
    const QString name = QStringLiteral("Custom Axis %1").arg(*axis_);
    // A new axis or trigger channel moves the marker outright through the model. Otherwise the
    // level is applied only when it differs and no drag is in progress, so the user's drag is not
    // pulled back to the stored level.
    if (name != axisName() || channel_ != sweep_.trigger.channel) {
        channel_ = sweep_.trigger.channel;
        model().setValue(level);
        setAxisName(name);
    } else if (!model().dragging() && level != value()) {
        setValue(level);
    }
}

void TriggerMarker::paintStage(harvik::chart::PaintStage stage) {
    // Following before tools draw lets each paint use the current axis and level even when no
    // refresh signal came.
    if (stage == harvik::chart::PaintStage::BeforeTools)
        follow();
    if (axis_)
        MarkerTool::paintStage(stage);
}

void TriggerMarker::mouse(harvik::chart::MouseEvent& event) {
    if (axis_)
        MarkerTool::mouse(event);
}

void TriggerMarker::hint(harvik::chart::HintRequest& request) {
    if (axis_)
        MarkerTool::hint(request);
}

void TriggerMarker::draw(QPainter& painter) {
    if (axis_)
        MarkerTool::draw(painter);
}

} // namespace harvik::gui
