/*
 * Draws the ruler's control points as labelled circles over the chart's plot area, and lets the
 * mouse move, set up and delete them in the ruler state's point list. Positions convert both ways:
 * between angle and x through the ruler, and between value and y through the point's axis, or as a
 * fraction of the plot height when the point has no axis. List order is draw order, so the last
 * point is on top and is hit first, and a grabbed point is moved to the end. Callbacks supply axis
 * lookups, colours and value text, and report changes and set-up requests to the owner.
 */
#include "gui/ruler/ruler_points_tool.h"

#include "gui/chart/chart_scene.h"
#include "gui/ruler/ruler_tool.h"
#include "ruler/messages.h"
#include "ruler/ruler_view.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace harvik::gui::ruler {

namespace rl = harvik::ruler;
using harvik::chart::MouseButton;
using harvik::chart::MouseEvent;
using harvik::chart::MouseKind;

namespace {

constexpr int kLabelFontPixels = 10;

QColor colourOf(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

} // namespace

RulerPointsTool::RulerPointsTool(RulerTool& ruler) : ruler_(ruler) {
    // Above the ruler's strip and lines.
    setLayer(254);
}

bool RulerPointsTool::shown() const {
    // Nothing is drawn, hit or hinted unless the tool is in a scene, the ruler is visible and its
    // points are enabled.
    return scene() != nullptr && ruler_.visible() && ruler_.state().EnabledPoints;
}

std::optional<std::size_t> RulerPointsTool::axisOf(const RulerPoint& point) const {
    // A negative channel or an unset callback means the point has no axis.
    if (point.channel < 0 || !OnAxisOfChannel)
        return std::nullopt;
    return OnAxisOfChannel(point.channel);
}

QPointF RulerPointsTool::centreOf(const RulerPoint& point) const {
    const auto plot = scene()->plotRect();
    const double x = rl::pixelOfAngle(ruler_.state(), ruler_.timePixels(), point.position);
    const auto axis = axisOf(point);
    // Without an axis the value is a fraction of the plot height: on a plot starting at y 100 and
    // 200 pixels high, a value of 0.25 gives y 150.
    const double y = axis ? scene()->valueMapping(*axis).pixelOf(point.value)
                          : plot.Top + point.value * plot.height();
    return {x, y};
}

std::optional<std::size_t> RulerPointsTool::pointAt(int x, int y) const {
    const auto& points = ruler_.state().points;
    // The last drawn is on top.
    for (std::size_t i = points.size(); i-- > 0;) {
        const QPointF c = centreOf(points[i]);
        // With kSize 9 the hit square reaches 4 + 1 = 5 pixels on each side of the centre.
        if (std::abs(c.x() - x) <= kSize / 2 + 1 && std::abs(c.y() - y) <= kSize / 2 + 1)
            return i;
    }
    return std::nullopt;
}

void RulerPointsTool::changed() {
    if (OnChange)
        OnChange();
    requestRepaint();
}

void RulerPointsTool::mouse(MouseEvent& event) {
    if (!shown())
        return;
    auto& points = ruler_.state().points;
    // An index past the end of the list is ignored, and the event is treated as if no drag were in
    // progress.
    if (dragged_ && *dragged_ < points.size()) {
        if (event.Kind == MouseKind::Move) {
            const auto plot = scene()->plotRect();
            // The pointer is clamped inside the plot so a dragged point cannot leave it.
            const int x = std::clamp(event.X, plot.Left, plot.Right - 1);
            const int y = std::clamp(event.Y, plot.Top, plot.Bottom - 1);
            RulerPoint& p = points[*dragged_];
            p.position = rl::angleAtPixel(ruler_.state(), ruler_.timePixels(), x);
            const auto axis = axisOf(p);
            // This is the inverse of centreOf: y 150 on that plot gives 0.25 again. The max guards
            // against a plot of zero height.
            p.value = axis ? scene()->valueMapping(*axis).valueAt(y)
                           : double(y - plot.Top) / std::max(plot.height(), 1);
            scene()->wantedCursor = QStringLiteral("MOVE");
            event.Handled = true;
            changed();
            return;
        }
        // Releasing any button ends the drag.
        if (event.Kind == MouseKind::Up) {
            dragged_.reset();
            event.Handled = true;
            changed();
            return;
        }
    }
    const auto at = pointAt(event.X, event.Y);
    if (event.Kind == MouseKind::Up && event.Button == MouseButton::Right) {
        // The set-up callback fires only when both the right-button press and the release landed
        // on a point; a release anywhere clears the press.
        event.Handled = at && rightPressed_;
        if (event.Handled && OnPointSetup)
            OnPointSetup(*at);
        rightPressed_ = false;
        return;
    }
    if (!at)
        return;
    event.Handled = true;
    scene()->wantedCursor = QStringLiteral("MOVE");
    if (event.Kind == MouseKind::Down && event.Button == MouseButton::Right) {
        rightPressed_ = true;
    } else if (event.Kind == MouseKind::Down && event.Button == MouseButton::Left) {
        // The point comes to the top: the end of the list is drawn last.
        std::rotate(points.begin() + static_cast<std::ptrdiff_t>(*at),
                    points.begin() + static_cast<std::ptrdiff_t>(*at) + 1, points.end());
        // After the rotation the grabbed point sits at the end, so its index is the last one. The
        // reordering is reported through changed() on the next move or release.
        dragged_ = points.size() - 1;
    } else if (event.Kind == MouseKind::DoubleClick) {
        // Deleting also ends any drag, since the stored index could now refer to a different
        // point.
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(*at));
        dragged_.reset();
        changed();
    }
}

void RulerPointsTool::hint(harvik::chart::HintRequest& request) {
    // The hint stays up while dragging, even when the pointer has left the point.
    if (!shown() || (!dragged_ && !pointAt(request.X, request.Y)))
        return;
    request.Text = std::string(rl::text::kPointHint);
    request.Handled = true;
}

void RulerPointsTool::draw(QPainter& painter) {
    if (!shown())
        return;
    const rl::RulerState& s = ruler_.state();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kLabelFontPixels);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.save();
    const auto plot = scene()->plotRect();
    painter.setClipRect(QRect(plot.Left, plot.Top, plot.width(), plot.height()));
    for (const RulerPoint& p : s.points) {
        const QPointF c = centreOf(p);
        // The axis colour is used only when the point asks for it, has a channel and a colour
        // callback is set; otherwise the point's own colour is used.
        const QColor fill = p.defaultColor && p.channel >= 0 && OnAxisColor ? OnAxisColor(p.channel)
                                                                            : colourOf(p.color);
        painter.setPen(Qt::black);
        painter.setBrush(fill);
        painter.drawEllipse(c, kSize / 2.0, kSize / 2.0);
        // The axis value is shown only when requested and the point's axis is on the chart.
        const QString axisValue = p.showAxisValue && axisOf(p) && OnAxisValueText
                                      ? OnAxisValueText(p.channel, p.value)
                                      : QString();
        const std::string label = rl::pointLabelText(s, p, axisValue.toStdString());
        // A point with nothing to show still gets its circle, just no label box.
        if (label.empty())
            continue;
        // A space on each side pads the label inside its background.
        const QString text = QLatin1Char(' ') + QString::fromStdString(label) + QLatin1Char(' ');
        const QSize size(metrics.horizontalAdvance(text), metrics.height());
        // Corners: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left of the circle.
        const bool right = p.labelCorner == 1 || p.labelCorner == 2;
        const bool above = p.labelCorner == 0 || p.labelCorner == 1;
        const double half = kSize / 2.0;
        // For corner 2 with the centre at (100, 100), the box's top-left is (104.5, 104.5).
        // Corners on the left or above are also shifted by the box's own width or height.
        const QPointF corner(right ? c.x() + half : c.x() - half - size.width(),
                             above ? c.y() - half - size.height() : c.y() + half);
        const QRectF box(corner, size);
        if (p.drawBackground) {
            painter.fillRect(box, QColor(255, 255, 225));
            painter.setPen(QColor(240, 240, 240));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

} // namespace harvik::gui::ruler
