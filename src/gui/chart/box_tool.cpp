/*
 * Drives a box held in a BoxModel: mouse turns chart events into presses, drags and releases of
 * box_, draw paints its background and frame, and hint supplies texts. Each stage is also passed
 * to the owner's optional callbacks. At the BeforeTools paint stage the box is laid out against
 * the scene's plot rectangle and bounds, and OnDetectBoxRect may then resize it. mixedToward gives
 * the opaque colours used for pseudo-transparency and for the frame. rememberInitialSettings takes
 * a snapshot of the box and its colours, which restoreInitialSettings puts back.
 */
#include "gui/chart/box_tool.h"

#include "gui/chart/chart_scene.h"
#include "util/rounding.h"

#include <QPainter>

#include <algorithm>

namespace harvik::gui::chart {

using harvik::chart::DragState;
using harvik::chart::MouseButton;
using harvik::chart::MouseEvent;
using harvik::chart::MouseKind;

// t is the background's share: 0 keeps the colour and 100 gives the background. For example, with
// red 200 over a background red of 255 at 50 %, the channel is 0.5*255 + 0.5*200 = 227.5, which
// rounds to the even 228. Alpha is taken from neither input, so the result is opaque.
QColor mixedToward(const QColor& colour, const QColor& background, int transparency) {
    const double t = std::clamp(transparency, 0, 100) / 100.0;
    const auto mix = [t](int bg, int c) {
        return static_cast<int>(
            std::clamp<std::int64_t>(roundEvenToInt(t * bg + (1 - t) * c), 0, 255));
    };
    return QColor(mix(background.red(), colour.red()), mix(background.green(), colour.green()),
                  mix(background.blue(), colour.blue()));
}

BoxTool::BoxTool() {
    setEnabledShortCut(false);
}

void BoxTool::rememberInitialSettings() {
    initial_ = box_;
    initialBg_ = BgColor;
    initialRect_ = RectColor;
}

void BoxTool::restoreInitialSettings() {
    box_ = initial_;
    box_.setLeft(initial_.LeftEx);
    BgColor = initialBg_;
    RectColor = initialRect_;
    requestRepaint();
}

// OnBounding takes precedence when set. Otherwise the scene's bounds are used, or an empty
// rectangle when no scene is attached. mouse passes this as the limit for dragging.
harvik::chart::PixelRect BoxTool::bounding() const {
    if (OnBounding)
        return OnBounding();
    return scene() != nullptr ? scene()->bounds() : harvik::chart::PixelRect{};
}

void BoxTool::paintStage(harvik::chart::PaintStage stage) {
    if (stage != harvik::chart::PaintStage::BeforeTools || scene() == nullptr)
        return;
    // Keeps the old corner to tell whether the layout or OnDetectBoxRect moved the box.
    // OnGetSnapPoint is called only then, not at every paint.
    const int left = box_.LeftEx;
    const int top = box_.TopEx;
    box_.layout(scene()->plotRect(), scene()->bounds());
    detectBoxRect();
    if ((left != box_.LeftEx || top != box_.TopEx) && OnGetSnapPoint)
        OnGetSnapPoint();
}

void BoxTool::detectBoxRect() {
    if (!OnDetectBoxRect)
        return;
    // The owner gets a copy. An unchanged rectangle leaves box_ untouched; otherwise position and
    // size are taken from the returned rectangle.
    const harvik::chart::PixelRect before = box_.rect();
    harvik::chart::PixelRect r = before;
    OnDetectBoxRect(r);
    if (r == before)
        return;
    box_.setLeft(r.Left);
    box_.setTop(r.Top);
    box_.setSize(r.width(), r.height());
}

void BoxTool::bringToTop() {
    ChartTool::bringToTop();
    if (OnBringToTop)
        OnBringToTop();
}

// Events are handled in priority order. A drag in progress takes every move and the release
// wherever the pointer is. The right button comes next. Anything else counts only inside an
// enabled box. A right click fires only when both press and release hit the box: rightPressed_ is
// set only by an inside press and cleared by any right release.
void BoxTool::mouse(MouseEvent& event) {
    const DragState drag = box_.dragState();
    if (event.Kind == MouseKind::Move && drag != DragState::None) {
        box_.dragTo(event.X, event.Y, event.Mods, bounding());
        if (scene() != nullptr)
            scene()->wantedCursor = QString::fromUtf8(cursorNameOf(box_.dragZone()).data());
        // The drag state read before dragTo chooses between the move and the size callbacks.
        // release clears that state, so the end callbacks below use the same saved value.
        const auto& moved = drag == DragState::Moving ? OnMove : OnSize;
        if (moved)
            moved();
        event.Handled = true;
        requestRepaint();
        return;
    }
    if (event.Kind == MouseKind::Up && drag != DragState::None) {
        box_.release();
        const auto& ended = drag == DragState::Moving ? OnMoveEnd : OnSizeEnd;
        if (ended)
            ended();
        event.Handled = true;
        requestRepaint();
        return;
    }
    const bool inside = box_.Enabled && box_.rect().contains(event.X, event.Y);
    if (event.Kind == MouseKind::Up && event.Button == MouseButton::Right) {
        if (inside && rightPressed_ && OnRightClick)
            OnRightClick(event.X, event.Y);
        // A release outside the box, or one without a matching press, stays unhandled so that
        // other tools can take it.
        event.Handled = inside && rightPressed_;
        rightPressed_ = false;
        return;
    }
    if (!inside)
        return;
    if (event.Kind == MouseKind::DoubleClick) {
        if (OnDblClick)
            OnDblClick();
        event.Handled = true;
        return;
    }
    const BoxZone zone = box_.hitZone(event.X, event.Y);
    if (event.Kind == MouseKind::Down && event.Button == MouseButton::Right) {
        rightPressed_ = true;
        event.Handled = true;
        return;
    }
    if (zone == BoxZone::None)
        return;
    if (scene() != nullptr)
        scene()->wantedCursor = zone == BoxZone::Move && !Cursor.isEmpty()
                                    ? Cursor
                                    : QString::fromUtf8(cursorNameOf(zone).data());
    event.Handled = true;
    // The drag starts at the hit zone, and the box is raised before OnMoveStart or OnSizeStart, so
    // the owner already sees it on top.
    if (event.Kind == MouseKind::Down && event.Button == MouseButton::Left) {
        box_.press(zone, event.X, event.Y);
        bringToTop();
        const auto& started = zone == BoxZone::Move ? OnMoveStart : OnSizeStart;
        if (started)
            started();
    }
}

// The text is built first and then offered to the matching hook, which may rewrite it before it is
// returned. During a drag the numbers are box_'s current corner or size in pixels.
QString BoxTool::currentHint() const {
    QString text;
    switch (box_.dragState()) {
    case DragState::Moving:
        text = QStringLiteral("Горизонтальная позиция %1 px, вертикальная позиция %2 px")
                   .arg(box_.LeftEx)
                   .arg(box_.TopEx);
        if (OnHintMove)
            OnHintMove(text);
        break;
    case DragState::Sizing:
        text = QStringLiteral("Ширина %1 px, высота %2 px").arg(box_.Width).arg(box_.Height);
        if (OnHintSize)
            OnHintSize(text);
        break;
    case DragState::None:
        text = Hint;
        if (OnHint)
            OnHint(text);
        break;
    }
    return text;
}

void BoxTool::hint(harvik::chart::HintRequest& request) {
    // While dragging, the hint is given wherever the pointer is; otherwise only over the box's
    // rectangle.
    if (box_.dragState() == DragState::None && !box_.rect().contains(request.X, request.Y))
        return;
    request.Text = currentHint().toStdString();
    request.Handled = true;
}

// For the background, transparency 0 or below fills solid. From 1 to 99 it either mixes toward the
// chart colour (pseudo) or fills with alpha (100 - t)/100, so t = 25 gives 0.75. At 100 or above
// nothing is drawn. The frame is always mixed toward the chart colour, so it stays opaque. Without
// a scene the chart colour is white.
void BoxTool::drawBackgroundAndFrame(QPainter& painter, const QColor& bg, int bgTransparency,
                                     const QColor& frame, int frameTransparency) {
    const QColor chartColour =
        scene() != nullptr ? scene()->colors().Background : QColor(Qt::white);
    const QRect r(box_.LeftEx, box_.TopEx, box_.Width, box_.Height);
    if (BgVisible && bgTransparency < 100) {
        if (bgTransparency <= 0) {
            painter.fillRect(r, bg);
        } else if (BgPseudoTrans) {
            painter.fillRect(r, mixedToward(bg, chartColour, bgTransparency));
        } else {
            QColor blended = bg;
            blended.setAlphaF((100 - bgTransparency) / 100.0);
            painter.fillRect(r, blended);
        }
    }
    if (OnAfterDrawBg)
        OnAfterDrawBg(painter);
    if (RectVisible && frameTransparency < 100) {
        painter.setPen(mixedToward(frame, chartColour, frameTransparency));
        painter.setBrush(Qt::NoBrush);
        // A 1-pixel pen outlines width + 1 by height + 1 pixels, so the rectangle is shrunk by one
        // to keep the frame inside r.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (OnAfterDrawRect)
        OnAfterDrawRect(painter);
}

void BoxTool::draw(QPainter& painter) {
    if (OnBeforeDraw)
        OnBeforeDraw(painter);
    drawBackgroundAndFrame(painter, BgColor, BgTransparency, RectColor, RectTransparency);
}

} // namespace harvik::gui::chart
