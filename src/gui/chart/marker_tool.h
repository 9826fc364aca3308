#pragma once
// A marker: a line across the plotting rectangle at one value of one axis (a time on the
// bottom axis, a level on a vertical axis) with an icon at one end by which it is dragged, an
// optional remark, and the reset key Shift+Ctrl+M.

#include "chart/marker_model.h"
#include "gui/chart/chart_tool.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace harvik::gui::chart {

using harvik::chart::AxisMapping;
using harvik::chart::MarkerAttach;
using harvik::chart::MarkerInitPos;

enum class MarkerShape : std::uint8_t {
    msTriangleLeft,
    msTriangleTop,
    msTriangleBottom,
    msTriangleRight,
    msTriangleAuto,
    msRectangle,
    msEllipse,
};
enum class MarkerLayoutAxis : std::uint8_t { mlaOnAxis, mlaOtherSide };
enum class MarkerLayoutRect : std::uint8_t { mlrInside, mlrOutside };
enum class RemarkLayout : std::uint8_t { rlInline, rlAcross };
enum class RemarkPosition : std::uint8_t { rpNearMarker, rpOtherSide };

class MarkerTool : public ChartTool {
public:
    MarkerTool();

    // The axis by name ("Custom Axis N"); an unknown name means the bottom (time) axis.
    void setAxisName(const QString& name);
    const QString& axisName() const { return axisName_; }
    harvik::chart::MarkerModel& model() { return model_; }
    double value() const { return model_.value(); }
    void setValue(double value);

    bool Enabled = true;
    QString Hint;
    QColor PenColor = Qt::black;
    int PenWidth = 1;
    QChar IconSymbol = QLatin1Char(' ');
    MarkerLayoutAxis IconLayoutAxis = MarkerLayoutAxis::mlaOtherSide;
    MarkerLayoutRect IconLayoutRect = MarkerLayoutRect::mlrOutside;
    MarkerShape IconShape = MarkerShape::msTriangleBottom;
    int IconWidth = 15;
    int IconHeight = 8;
    QString Remark;
    bool RemarkVisible = false;
    bool RemarkHideInHint = true;
    QFont RemarkFont = QFont(QStringLiteral("Tahoma"), 8);
    RemarkLayout RemarkLayoutKind = RemarkLayout::rlInline;
    RemarkPosition RemarkPositionKind = RemarkPosition::rpOtherSide;
    QColor RemarkBrushColor = QColor(255, 255, 225);
    QColor RemarkPenColor = QColor(240, 240, 240);
    int RemarkTransparency = 0;
    // Decimals of the value when it is shown as the remark ("#,##0.###").
    int RemarkValueDecimals = 3;

    std::function<void()> OnChange, OnMoveStart, OnMove, OnMoveEnd, OnDblClick;
    std::function<void(int x, int y)> OnRightClick;

    // The icon's rectangle as last drawn (for hit tests).
    QRect iconRect() const { return iconRect_; }
    bool hidden() const { return model_.hidden(); }
    // Pixel of the line: x for a time marker, y for a level marker.
    double pixel() const { return model_.pixel(); }

    void paintStage(harvik::chart::PaintStage stage) override;
    void mouse(harvik::chart::MouseEvent& event) override;
    void hint(harvik::chart::HintRequest& request) override;
    void key(harvik::chart::KeyEvent& event) override;
    void draw(QPainter& painter) override;

    // Brings value and pixel up to date with the axis (runs before each drawing).
    void updatePosition();

private:
    bool vertical() const { return !axis_.has_value(); } // a time marker is a vertical line
    AxisMapping mapping() const;
    std::pair<double, double> extentAlong() const;
    MarkerShape effectiveShape(bool atStart) const;
    void valueChanged();
    void drawIcon(QPainter& painter);
    void drawRemark(QPainter& painter);

    harvik::chart::MarkerModel model_;
    QString axisName_;
    std::optional<std::size_t> axis_;
    QRect iconRect_;
    bool rightPressed_ = false;
    bool placed_ = false;
};

} // namespace harvik::gui::chart
