/*
 * Puts a ChartScene on screen as a QWidget. Each paint sizes the scene to the widget and paints it
 * through the cached series layer. Each mouse or key event is turned into the tool list's own
 * event types and dispatched to the tools. After a mouse event the widget shows the cursor a tool
 * named in wantedCursor and asks the tools for a hint at the pointer, which becomes its tool tip.
 * The tool list's repaint handler is bound to update(), so a tool that asks for a repaint
 * schedules a normal widget repaint.
 */
#include "gui/chart/chart_widget.h"

#include "gui/chart/cursor_registry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace harvik::gui::chart {
namespace {

// The tools see the toolkit's key codes unchanged.
static_assert(harvik::chart::keys::Escape == Qt::Key_Escape);
// dispatchKey passes QKeyEvent::key() through unchanged while the tools compare it with these
// constants, so the build stops if the two sets of codes ever differ.
static_assert(harvik::chart::keys::Home == Qt::Key_Home && harvik::chart::keys::End == Qt::Key_End);
static_assert(harvik::chart::keys::Left == Qt::Key_Left && harvik::chart::keys::Up == Qt::Key_Up);
static_assert(harvik::chart::keys::Right == Qt::Key_Right &&
              harvik::chart::keys::Down == Qt::Key_Down);
static_assert(harvik::chart::keys::PageUp == Qt::Key_PageUp &&
              harvik::chart::keys::PageDown == Qt::Key_PageDown);
static_assert(harvik::chart::keys::M == Qt::Key_M);

// Any other button, including NoButton on a plain move, reaches the tools as MouseButton::None.
harvik::chart::MouseButton buttonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return harvik::chart::MouseButton::Left;
    case Qt::RightButton:
        return harvik::chart::MouseButton::Right;
    case Qt::MiddleButton:
        return harvik::chart::MouseButton::Middle;
    default:
        return harvik::chart::MouseButton::None;
    }
}

// Only Shift, Ctrl and Alt are carried over; other Qt modifier flags are dropped.
harvik::chart::Modifiers modifiersOf(Qt::KeyboardModifiers m) {
    harvik::chart::Modifiers out;
    out.Shift = m.testFlag(Qt::ShiftModifier);
    out.Ctrl = m.testFlag(Qt::ControlModifier);
    out.Alt = m.testFlag(Qt::AltModifier);
    return out;
}

} // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
    // Tracking delivers moves with no button pressed, so tools can set cursors and hints on hover.
    // StrongFocus lets the widget receive the tools' shortcut keys. The opaque-paint attribute
    // skips Qt's erase, because the scene paints its own background.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    scene_.tools().setRepaintHandler([this] { update(); });
}

void ChartWidget::refresh() {
    // Bumping the generation makes the cached series layer stale, so the next paint redraws the
    // series instead of reusing the image.
    scene_.invalidateSeries();
    update();
}

void ChartWidget::paintEvent(QPaintEvent*) {
    // The size is set before every paint, so the plot rectangle and axis mappings follow the
    // widget's current geometry.
    scene_.setSize(width(), height());
    QPainter painter(this);
    scene_.paint(painter, true);
}

void ChartWidget::dispatch(QMouseEvent* event, harvik::chart::MouseKind kind) {
    harvik::chart::MouseEvent e;
    e.Kind = kind;
    e.Button = buttonOf(event->button());
    e.Mods = modifiersOf(event->modifiers());
    // Positions are truncated to whole pixels, e.g. 10.7 becomes 10.
    e.X = static_cast<int>(event->position().x());
    e.Y = static_cast<int>(event->position().y());
    // It is cleared before dispatch, so when no tool asks for a cursor, cursorFor gets an empty
    // name and returns the arrow.
    scene_.wantedCursor.clear();
    scene_.tools().dispatchMouse(e);
    setCursor(cursorFor(scene_.wantedCursor));
    // The hint is recomputed at the event's position after every mouse event, presses and releases
    // included.
    updateHint(e.X, e.Y);
}

void ChartWidget::updateHint(int x, int y) {
    harvik::chart::HintRequest request;
    request.X = x;
    request.Y = y;
    scene_.tools().dispatchHint(request);
    const QString hint = QString::fromStdString(request.Text);
    // An empty hint text clears the tool tip.
    if (hint != toolTip())
        setToolTip(hint);
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
    dispatch(event, harvik::chart::MouseKind::Down);
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
    dispatch(event, harvik::chart::MouseKind::Move);
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
    dispatch(event, harvik::chart::MouseKind::Up);
}

void ChartWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    dispatch(event, harvik::chart::MouseKind::DoubleClick);
}

// Returns whether a tool handled the key, so a caller that forwards keys can pass an unhandled one
// on.
bool ChartWidget::dispatchKey(const QKeyEvent& event) {
    harvik::chart::KeyEvent e;
    e.Key = event.key();
    e.Mods = modifiersOf(event.modifiers());
    return scene_.tools().dispatchKey(e);
}

void ChartWidget::keyPressEvent(QKeyEvent* event) {
    // Keys that no tool handles go to QWidget's default handler, which ignores them so they reach
    // the parent.
    if (!dispatchKey(*event))
        QWidget::keyPressEvent(event);
}

} // namespace harvik::gui::chart
