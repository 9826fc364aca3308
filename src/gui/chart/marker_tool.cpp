/*
 * Draws a marker line across the plotting area at a value. It has an icon at one edge of the area,
 * which can be dragged, and an optional remark box beside the line. The value, pixel, drag and
 * hidden state live in the model. Before the tools paint, updatePosition looks up the axis by name
 * and lets the model map the value to a pixel; a vertical marker sits at an x pixel, the others at
 * a y pixel. draw then paints the line, the icon and the remark, and it records the icon rectangle
 * that mouse and hint hit-test against until the next draw.
 */
#include "gui/chart/marker_tool.h"

#include "gui/chart/chart_scene.h"
#include "util/eng_format.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace harvik::gui::chart {

using harvik::chart::MouseButton;
using harvik::chart::MouseEvent;
using harvik::chart::MouseKind;
namespace keys = harvik::chart::keys;

MarkerTool::MarkerTool() {
    harvik::chart::Modifiers shiftCtrl;
    shiftCtrl.Shift = true;
    shiftCtrl.Ctrl = true;
    // Registers Ctrl+Shift+M, the combination that key() handles.
    setShortcutKeys({{keys::M, shiftCtrl}});
}

void MarkerTool::setAxisName(const QString& name) {
    // Only the name is kept; the axis is looked up again on each updatePosition. placed_ stops
    // updatePosition from calling axisChanged a second time.
    axisName_ = name;
    model_.axisChanged();
    placed_ = true;
    requestRepaint();
}

void MarkerTool::setValue(double value) {
    model_.setValue(value);
    requestRepaint();
}

AxisMapping MarkerTool::mapping() const {
    // When no axis is resolved, the time mapping is used.
    return axis_ ? scene()->valueMapping(*axis_) : scene()->timeMapping();
}

std::pair<double, double> MarkerTool::extentAlong() const {
    // This is the pixel range along which the marker lies: left to right for a vertical marker,
    // top to bottom otherwise.
    const auto plot = scene()->plotRect();
    return vertical() ? std::pair<double, double>{plot.Left, plot.Right}
                      : std::pair<double, double>{plot.Top, plot.Bottom};
}

void MarkerTool::valueChanged() {
    // With ValueInRemark, the remark text follows the value, formatted with RemarkValueDecimals
    // decimals.
    if (model_.Options.ValueInRemark)
        Remark = QString::fromStdString(
            harvik::formatGrouped(model_.value(), RemarkValueDecimals, '.', ','));
    if (OnChange)
        OnChange();
}

void MarkerTool::updatePosition() {
    if (scene() == nullptr)
        return;
    // The axis is looked up on every repaint, so the marker follows whichever axis carries the
    // name at that moment.
    axis_ = scene()->axisByName(axisName_);
    if (!placed_) {
        // Never given an axis: the bottom axis is its first.
        model_.axisChanged();
        placed_ = true;
    }
    const auto [lo, hi] = extentAlong();
    // valueChanged, and with it OnChange, runs only when the model reports a change.
    if (model_.update(mapping(), lo, hi))
        valueChanged();
}

void MarkerTool::paintStage(harvik::chart::PaintStage stage) {
    // This runs before the tools draw, so draw and the icon rectangle use the current pixel.
    if (stage == harvik::chart::PaintStage::BeforeTools)
        updatePosition();
}

void MarkerTool::mouse(MouseEvent& event) {
    if (scene() == nullptr)
        return;
    const double along = vertical() ? event.X : event.Y;
    // A drag takes every mouse event, wherever the pointer is, until a button is released. Events
    // other than move and release are swallowed without action.
    if (model_.dragging()) {
        if (event.Kind == MouseKind::Move) {
            const auto [lo, hi] = extentAlong();
            // The remark is shown during the drag only when it carries the value.
            if (model_.Options.ValueInRemark)
                RemarkVisible = true;
            // OnMove fires on every move, but valueChanged only when the value changes.
            const bool changed = model_.dragTo(along, mapping(), lo, hi);
            if (OnMove)
                OnMove();
            if (changed)
                valueChanged();
            requestRepaint();
        } else if (event.Kind == MouseKind::Up) {
            // The release of any button ends the drag.
            model_.endDrag();
            if (model_.Options.ValueInRemark)
                RemarkVisible = false;
            if (OnMoveEnd)
                OnMoveEnd();
            requestRepaint();
        }
        scene()->wantedCursor = vertical() ? QStringLiteral("MOVE_WE") : QStringLiteral("MOVE_NS");
        event.Handled = true;
        return;
    }
    // iconRect_ is the rectangle from the last draw.
    const bool onIcon = Enabled && !model_.hidden() && iconRect_.contains(event.X, event.Y);
    if (event.Kind == MouseKind::Up && event.Button == MouseButton::Right) {
        // A right click counts only when both the press and the release are on the icon. Any right
        // release clears the press, so pressing on the icon and releasing elsewhere does nothing.
        if (onIcon && rightPressed_ && OnRightClick)
            OnRightClick(event.X, event.Y);
        event.Handled = onIcon && rightPressed_;
        rightPressed_ = false;
        return;
    }
    // Events off the icon are left unhandled, for other tools.
    if (!onIcon)
        return;
    event.Handled = true;
    // Hovering the icon already shows the move cursor.
    scene()->wantedCursor = vertical() ? QStringLiteral("MOVE_WE") : QStringLiteral("MOVE_NS");
    if (event.Kind == MouseKind::Down && event.Button == MouseButton::Left) {
        // The drag starts from the pixel along the marker's axis: x for a vertical marker, y
        // otherwise.
        model_.startDrag(along);
        if (OnMoveStart)
            OnMoveStart();
    } else if (event.Kind == MouseKind::Down && event.Button == MouseButton::Right) {
        rightPressed_ = true;
    } else if (event.Kind == MouseKind::DoubleClick && OnDblClick) {
        OnDblClick();
    }
}

void MarkerTool::hint(harvik::chart::HintRequest& request) {
    // A hint is given during a drag wherever the mouse is, or when the mouse is over the visible
    // icon.
    if (!model_.dragging() && (model_.hidden() || !iconRect_.contains(request.X, request.Y)))
        return;
    QString text = Hint;
    // When the remark is hidden and RemarkHideInHint is set, the remark goes into the hint
    // instead. Hint "Level" and Remark "12.5" give "Level (12.5)"; an empty Hint gives just the
    // remark.
    if (!RemarkVisible && RemarkHideInHint && !Remark.isEmpty())
        text = text.isEmpty() ? Remark : text + QStringLiteral(" (") + Remark + QLatin1Char(')');
    request.Text = text.toStdString();
    request.Handled = true;
}

void MarkerTool::key(harvik::chart::KeyEvent& event) {
    // Only Ctrl+Shift+M on an enabled marker resets the model; any other key passes through.
    if (!Enabled || event.Key != keys::M || !event.Mods.Shift || !event.Mods.Ctrl)
        return;
    model_.reset();
    event.Handled = true;
    requestRepaint();
}

MarkerShape MarkerTool::effectiveShape(bool atStart) const {
    if (IconShape != MarkerShape::msTriangleAuto)
        return IconShape;
    // Points into the rectangle from the side the icon sits on.
    const bool outside = IconLayoutRect == MarkerLayoutRect::mlrOutside;
    if (vertical())
        return (atStart == outside) ? MarkerShape::msTriangleBottom : MarkerShape::msTriangleTop;
    return (atStart == outside) ? MarkerShape::msTriangleRight : MarkerShape::msTriangleLeft;
}

void MarkerTool::drawIcon(QPainter& painter) {
    const auto plot = scene()->plotRect();
    // The axis' own side: the bottom for the time axis, left or right for a vertical axis.
    const bool axisAtStart = vertical() ? false : !scene()->axes()[*axis_].RightSide;
    // mlaOnAxis keeps the icon on the axis side, and any other layout puts it on the opposite
    // side. Example: a horizontal marker with its axis on the right has axisAtStart false, so
    // on-axis gives atStart false and the icon sits at the right edge.
    const bool atStart = (IconLayoutAxis == MarkerLayoutAxis::mlaOnAxis) == axisAtStart;
    const MarkerShape shape = effectiveShape(atStart);
    // Left and right triangles are drawn with the sizes swapped, so IconWidth stays the base and
    // IconHeight the depth.
    const bool swap = IconShape == MarkerShape::msTriangleAuto && !vertical();
    const int w = swap ? IconHeight : IconWidth;
    const int h = swap ? IconWidth : IconHeight;
    const bool outside = IconLayoutRect == MarkerLayoutRect::mlrOutside;
    const int p = static_cast<int>(std::lround(model_.pixel()));
    QRect r;
    if (vertical()) {
        // An outside icon sits just beyond the plot edge and an inside one just within it; either
        // way it is centred on the line.
        const int y = atStart ? (outside ? plot.Top - h : plot.Top)
                              : (outside ? plot.Bottom : plot.Bottom - h);
        r = QRect(p - w / 2, y, w, h);
    } else {
        const int x = atStart ? (outside ? plot.Left - w : plot.Left)
                              : (outside ? plot.Right : plot.Right - w);
        r = QRect(x, p - h / 2, w, h);
    }
    // The rectangle is kept for hit-testing in mouse and hint until the next draw.
    iconRect_ = r;
    QPainterPath path;
    const QRectF f(r);
    switch (shape) {
    case MarkerShape::msTriangleLeft:
        path.addPolygon(QPolygonF({f.topRight(), f.bottomRight(), {f.left(), f.center().y()}}));
        break;
    case MarkerShape::msTriangleRight:
        path.addPolygon(QPolygonF({f.topLeft(), f.bottomLeft(), {f.right(), f.center().y()}}));
        break;
    case MarkerShape::msTriangleTop:
        path.addPolygon(QPolygonF({f.bottomLeft(), f.bottomRight(), {f.center().x(), f.top()}}));
        break;
    case MarkerShape::msTriangleBottom:
    case MarkerShape::msTriangleAuto:
        path.addPolygon(QPolygonF({f.topLeft(), f.topRight(), {f.center().x(), f.bottom()}}));
        break;
    case MarkerShape::msRectangle:
        path.addRect(f);
        break;
    case MarkerShape::msEllipse:
        path.addEllipse(f);
        break;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, PenColor);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A space means no symbol. The font is one pixel under the smaller side, but at least 6 px: a
    // 9x7 icon gets 6 px, and so does a 5x5 one.
    if (IconSymbol != QLatin1Char(' ')) {
        QFont font = painter.font();
        font.setPixelSize(std::max(6, std::min(w, h) - 1));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(PenColor.lighter(190));
        painter.drawText(r, Qt::AlignCenter, QString(IconSymbol));
    }
}

void MarkerTool::drawRemark(QPainter& painter) {
    if (!RemarkVisible || Remark.isEmpty())
        return;
    const auto plot = scene()->plotRect();
    const QString text = QLatin1Char(' ') + Remark + QLatin1Char(' ');
    painter.setFont(RemarkFont);
    const QFontMetrics m(RemarkFont);
    const int tw = m.horizontalAdvance(text);
    const int th = m.height();
    const int p = static_cast<int>(std::lround(model_.pixel()));
    const bool nearIcon = RemarkPositionKind == RemarkPosition::rpNearMarker;
    const bool iconAtTop = iconRect_.top() < (plot.Top + plot.Bottom) / 2;
    const bool iconAtLeft = iconRect_.left() < (plot.Left + plot.Right) / 2;
    QColor fill = RemarkBrushColor;
    // RemarkTransparency is in per cent: 25 gives an alpha of 0.75.
    fill.setAlphaF((100 - RemarkTransparency) / 100.0);
    painter.save();
    if (vertical()) {
        // Beside the line on the side facing the centre.
        const bool right = p < (plot.Left + plot.Right) / 2;
        // rpNearMarker puts the remark at the icon's end of the line; other positions put it at
        // the far end.
        const bool top = nearIcon == iconAtTop;
        if (RemarkLayoutKind == RemarkLayout::rlInline) {
            // Inline text reads bottom to top. After translating to (x, y + tw) and turning by
            // -90°, the box covers x..x+th and y..y+tw on screen, 2 px clear of the line and of
            // the plot edge.
            const int x = right ? p + 2 : p - 2 - th;
            const int y = top ? plot.Top + 2 : plot.Bottom - 2 - tw;
            painter.translate(x, y + tw);
            painter.rotate(-90);
        } else {
            // Flat text is clamped so that the box stays within the plot width.
            const int x = std::clamp(right ? p + 2 : p - 2 - tw, plot.Left, plot.Right - tw);
            painter.translate(x, top ? plot.Top + 2 : plot.Bottom - 2 - th);
        }
    } else {
        // A line in the upper half gets its remark below it, and y is clamped to the plot height.
        const bool below = p < (plot.Top + plot.Bottom) / 2;
        const bool left = nearIcon == iconAtLeft;
        const int x = left ? plot.Left + 2 : plot.Right - 2 - tw;
        const int y = std::clamp(below ? p + 2 : p - 2 - th, plot.Top, plot.Bottom - th);
        painter.translate(x, y);
    }
    const QRect box(0, 0, tw, th);
    // The border is drawn one pixel in, so it lies inside the tw × th box; restore() then undoes
    // the translate and rotation.
    painter.fillRect(box, fill);
    painter.setPen(RemarkPenColor);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(PenColor);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

void MarkerTool::draw(QPainter& painter) {
    if (scene() == nullptr || model_.hidden())
        return;
    const auto plot = scene()->plotRect();
    const double p = model_.pixel();
    // A wide pen is drawn as a filled band centred on the unrounded pixel.
    if (PenWidth > 1) {
        const double half = PenWidth / 2.0;
        if (vertical())
            painter.fillRect(QRectF(p - half, plot.Top, PenWidth, plot.height()), PenColor);
        else
            painter.fillRect(QRectF(plot.Left, p - half, plot.width(), PenWidth), PenColor);
    } else {
        // Otherwise a cosmetic one-pixel line is drawn at the rounded pixel, ending one pixel
        // before Bottom or Right.
        painter.setPen(QPen(PenColor, 0));
        const int at = static_cast<int>(std::lround(p));
        if (vertical())
            painter.drawLine(at, plot.Top, at, plot.Bottom - 1);
        else
            painter.drawLine(plot.Left, at, plot.Right - 1, at);
    }
    // The icon is drawn after the line, updating iconRect_, and the remark is drawn last, over
    // both.
    drawIcon(painter);
    drawRemark(painter);
}

} // namespace harvik::gui::chart
