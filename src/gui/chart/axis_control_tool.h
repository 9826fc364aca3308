#pragma once
// The axis control of one trace on a ChartScene: drives the scene's vertical axis (band, limits,
// side, colour, caption, grid blended with the chart colour, labels) and the trace's series
// (colour, width, visibility) from its model, draws the frame, the control marks and the zoom
// viewfinder, and takes the model's mouse zones, keys and two pop-up menus.

#include "chart/axis_control.h"
#include "chart/axis_control_commands.h"
#include "chart/axis_control_mouse.h"
#include "gui/chart/axis_param_box_tool.h"
#include "gui/chart/chart_tool.h"

#include <QColor>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace harvik::gui::chart {

class AxisControlTool : public ChartTool {
public:
    // Drives the scene's vertical axis `axis` and, when given, the scene's series `series`.
    explicit AxisControlTool(std::size_t axis, std::optional<std::size_t> series = std::nullopt);
    ~AxisControlTool() override;

    harvik::chart::AxisControl& model() { return model_; }
    const harvik::chart::AxisControl& model() const { return model_; }
    std::size_t axisIndex() const { return axis_; }
    const harvik::chart::AxisControlMouse& mouseActions() const { return mouse_; }
    // The boxes beside the axis; shown by VisibleCaptionBox, VisibleSignalBox, VisibleMarkerBox
    // while the tool is visible, and attached to the scene with the tool (applyToScene).
    AxisParamBoxTool& captionBox() { return captionBox_; }
    AxisParamBoxTool& signalBox() { return signalBox_; }
    AxisParamBoxTool& markerBox() { return markerBox_; }

    // The widget the pop-up menus open over (and map their position from); none: no menus.
    QWidget* MenuParent = nullptr;
    // The colour dialog of the basic menu; returns the chosen colour or nullopt. Without it the
    // command does nothing.
    std::function<std::optional<QColor>(const QColor& current)> ChooseColor;

    // Pushes every property to the scene and the boxes, attaching the boxes to the scene the
    // first time (call after attaching, or after the scene's axes changed).
    void applyToScene();
    // The axis controls of the scene this tool is on: all, and the visible ones.
    harvik::chart::AxisPeers peers() const;
    // Where the axis lies on the scene now.
    harvik::chart::AxisControlGeometry geometry() const;
    // The lowest and highest values the tool's series shows in the view (as drawn).
    std::optional<harvik::chart::AxisLimits> visibleValues() const;

    // The two menus, built from the model's entries (the caller owns them).
    QMenu* buildBasicMenu(QWidget* parent);
    QMenu* buildZeroMenu(QWidget* parent);

    void setVisible(bool visible) override;
    void paintStage(harvik::chart::PaintStage stage) override;
    void mouse(harvik::chart::MouseEvent& event) override;
    void hint(harvik::chart::HintRequest& request) override;
    void key(harvik::chart::KeyEvent& event) override;
    void draw(QPainter& painter) override;

private:
    void changed(harvik::chart::ActxProperty property);
    void popup(harvik::chart::AxisMenu menu, harvik::chart::PixelPoint at);
    // Shows `menu` (deleted when closed) at a point of the chart.
    void popupAt(QMenu* menu, harvik::chart::PixelPoint at) const;
    void drawMarks(QPainter& painter, const harvik::chart::AxisMarks& marks) const;

    harvik::chart::AxisControl model_;
    harvik::chart::AxisControlMouse mouse_;
    AxisParamBoxTool captionBox_{AxisBoxKind::Caption};
    AxisParamBoxTool signalBox_{AxisBoxKind::Signal};
    AxisParamBoxTool markerBox_{AxisBoxKind::Marker};
    std::size_t axis_;
    std::optional<std::size_t> series_;
    QElapsedTimer clock_;
    QString hint_;
    bool hovered_ = false;
    std::optional<double> lastBandStart_; // the band's start at the last paint, per cent
};

// 0x00BBGGRR as the settings store colours, and back.
QColor colorOf(std::uint32_t bgr);
std::uint32_t bgrOf(const QColor& color);

} // namespace harvik::gui::chart
