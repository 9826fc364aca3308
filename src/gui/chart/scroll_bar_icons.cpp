/*
 * Draws each scroll-bar button picture on a 12-pixel transparent pixmap and wraps it in an icon,
 * so no image files are needed. All shapes are filled in navy with no outline, except Play, which
 * is green, and the magnifiers, which are drawn as outlines. Every triangle has the same form: its
 * tip is on the middle row at y 6, and its base runs 5 pixels behind it, from row 1.5 to row 10.5.
 */
#include "gui/chart/scroll_bar_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace harvik::gui::chart {
namespace {

constexpr int kSize = 12;

// A triangle pointing left or right with its tip at x, on the middle row.
void triangle(QPainter& p, double x, bool right) {
    const double w = 5;
    // The base lies behind the tip. For a right-pointing triangle with its tip at 9.5, the base is
    // at 4.5; for a left-pointing one with its tip at 3.5, the base is at 8.5.
    const double back = right ? x - w : x + w;
    p.drawPolygon(QPolygonF({QPointF(x, 6), QPointF(back, 1.5), QPointF(back, 10.5)}));
}

// A magnifier with a minus or a plus in its glass.
void magnifier(QPainter& p, bool plus) {
    // barIcon sets a fill brush, so it is cleared here and the glass stays hollow.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1.2));
    p.drawEllipse(QRectF(0.5, 0.5, 8, 8));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(7.5, 7.5), QPointF(11, 11));
    p.setPen(QPen(Qt::black, 1.2));
    p.drawLine(QPointF(2.5, 4.5), QPointF(6.5, 4.5));
    if (plus)
        p.drawLine(QPointF(4.5, 2.5), QPointF(4.5, 6.5));
}

} // namespace

QIcon barIcon(BarIcon kind) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Filled shapes get no outline. magnifier sets its own pens.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    switch (kind) {
    case BarIcon::ZoomOut:
    case BarIcon::ZoomIn:
        magnifier(p, kind == BarIcon::ZoomIn);
        break;
    case BarIcon::First:
        p.drawRect(QRectF(1.5, 1.5, 2, 9));
        triangle(p, 4, false);
        break;
    case BarIcon::Prev:
        triangle(p, 3.5, false);
        break;
    case BarIcon::Next:
        triangle(p, 8.5, true);
        break;
    case BarIcon::Last:
        triangle(p, 8, true);
        p.drawRect(QRectF(8.5, 1.5, 2, 9));
        break;
    case BarIcon::Play:
        // Play alone overrides the navy fill.
        p.setBrush(QColor(0, 110, 0));
        triangle(p, 9.5, true);
        break;
    case BarIcon::Pause:
        p.drawRect(QRectF(2.5, 1.5, 2.5, 9));
        p.drawRect(QRectF(7, 1.5, 2.5, 9));
        break;
    }
    // Painting must finish before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pixmap);
}

} // namespace harvik::gui::chart
