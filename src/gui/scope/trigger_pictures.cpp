/*
 * Draws the sweep schematic and the differential level picture with QPainter on transparent
 * pixmaps, choosing each feature by whether a token occurs in the picture's name. sweepSchematic
 * lays out a time line with the record window's end ticks, an optional trigger point and level
 * line, and the signal curve from signalPath. triggerLevelPicture draws one edge with a delta
 * sign. Tokens are matched anywhere in the name, so their order does not matter and an unknown
 * token is ignored.
 */
#include "gui/scope/trigger_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace harvik::gui {
namespace {

constexpr int kSchematicWidth = 96;
constexpr int kSchematicHeight = 40;
constexpr int kLevelSize = 22;

// Filled transparent because a new QPixmap's contents are undefined and the pictures draw only
// strokes over it.
QPixmap emptyPixmap(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The signal: a slow wave without a trigger; with one, a wave that crosses the trigger point
// (x, mid) with the chosen edge, or logic pulses.
QPainterPath signalPath(bool trigger, bool logic, bool rising, double x, double top, double bottom,
                        double width) {
    // high and low are the levels after and before the edge; y grows downwards, so a rising edge
    // ends at top and a falling one at bottom.
    const double high = rising ? top : bottom;
    const double low = rising ? bottom : top;
    QPainterPath path;
    if (!trigger) {
        // Four periods of a smooth wave, each a quarter of width minus 8, split into a rise and a
        // fall. For width 96 the period is 22 and the step 11, so period i starts at 4 + 22·i and
        // the last ends at 92, 4 from the right edge.
        path.moveTo(4, bottom);
        for (int i = 0; i < 4; ++i) {
            const double x0 = 4 + i * (width - 8) / 4;
            const double step = (width - 8) / 8;
            path.cubicTo(x0 + step / 2, bottom, x0 + step / 2, top, x0 + step, top);
            path.cubicTo(x0 + 1.5 * step, top, x0 + 1.5 * step, bottom, x0 + 2 * step, bottom);
        }
        return path;
    }
    if (logic) {
        // The first transition at x is the chosen edge. A pulse 16 wide follows, the signal stays
        // at low until x + 34, then it holds high to the end; with x 28.8 the second edge falls at
        // 62.8.
        path.moveTo(4, low);
        path.lineTo(x, low);
        path.lineTo(x, high);
        path.lineTo(x + 16, high);
        path.lineTo(x + 16, low);
        path.lineTo(x + 34, low);
        path.lineTo(x + 34, high);
        path.lineTo(width - 4, high);
        return path;
    }
    path.moveTo(4, low);
    // The curve crosses mid-height (top + bottom) / 2 exactly at x, where the dashed trigger and
    // level lines meet, then returns to low by the right edge.
    path.cubicTo(x - 6, low, x - 4, low, x, (top + bottom) / 2);
    path.cubicTo(x + 4, high, x + 6, high, x + 14, high);
    path.cubicTo(x + 30, high, x + 34, low, width - 4, low);
    return path;
}

} // namespace

QPixmap sweepSchematic(const QString& name) {
    // Each flag is a substring test; a name without "_NO_TRIGGER" counts as triggered, and one
    // without "_RISING" as falling.
    const bool recorder = name.contains(QStringLiteral("_REC"));
    const bool trigger = !name.contains(QStringLiteral("_NO_TRIGGER"));
    const bool logic = name.contains(QStringLiteral("_LOGIC"));
    const bool differential = name.contains(QStringLiteral("_DIF"));
    const bool rising = name.contains(QStringLiteral("_RISING"));
    QPixmap pixmap = emptyPixmap(kSchematicWidth, kSchematicHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = kSchematicWidth;
    const double top = 8;
    const double bottom = 28;
    const double axisY = 34;
    // 30% of the width: 28.8 for width 96.
    const double triggerX = w * 0.3;

    // The record window on the time line; the recorder's window runs on (an arrow).
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawLine(QPointF(2, axisY), QPointF(w - 2, axisY));
    // The recorder's window is dark red with an arrowhead at its right end; the oscilloscope's is
    // plain red without one.
    p.setPen(QPen(recorder ? QColor(0x80, 0, 0) : QColor(Qt::red), 2));
    p.drawLine(QPointF(4, axisY - 3), QPointF(4, axisY + 3));
    p.drawLine(QPointF(w - 4, axisY - 3), QPointF(w - 4, axisY + 3));
    if (recorder) {
        p.drawLine(QPointF(w - 12, axisY - 3), QPointF(w - 4, axisY));
        p.drawLine(QPointF(w - 12, axisY + 3), QPointF(w - 4, axisY));
    }

    if (trigger) {
        // The trigger point and, for an absolute level, the level line.
        p.setPen(QPen(QColor(0, 0x80, 0), 1, Qt::DashLine));
        p.drawLine(QPointF(triggerX, 2), QPointF(triggerX, axisY));
        // The horizontal level line appears only when neither logic nor differential is named,
        // i.e. for the absolute analogue kind.
        if (!logic && !differential)
            p.drawLine(QPointF(2, (top + bottom) / 2), QPointF(w - 2, (top + bottom) / 2));
    }
    p.setPen(QPen(logic ? QColor(0, 0xC0, 0) : QColor(Qt::blue), 1.5));
    p.drawPath(signalPath(trigger, logic, rising, triggerX, top, bottom, w));
    // The delta sign goes with an analogue differential trigger only. Its baseline is at bottom
    // for a rising edge and at top + 8 for a falling one, so it sits beside the start of the edge.
    if (trigger && differential && !logic) {
        // The steep step the differential trigger reacts to.
        p.setPen(QPen(Qt::black, 1));
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        p.drawText(QPointF(triggerX - 13, rising ? bottom : top + 8), QStringLiteral("Δ"));
    }
    return pixmap;
}

QPixmap triggerLevelPicture(const QString& name) {
    const bool rising = name.contains(QStringLiteral("_RISING"));
    const bool enabled = name.contains(QStringLiteral("_ENA"));
    QPixmap pixmap = emptyPixmap(kLevelSize, kLevelSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Without "_ENA" both the edge and the sign are grey.
    const QColor colour = enabled ? QColor(Qt::blue) : QColor(Qt::gray);
    // Rising runs from y 18 up to y 4 and falling the reverse, with the edge between x 9 and 12.
    // The sign's box moves with the direction so it stays right of the edge, clear of the high
    // segment.
    const double low = rising ? 18 : 4;
    const double high = rising ? 4 : 18;
    p.setPen(QPen(colour, 1.5));
    p.drawPolyline(QPolygonF({{2, low}, {9, low}, {12, high}, {20, high}}));
    p.setPen(QPen(enabled ? QColor(Qt::black) : QColor(Qt::gray), 1));
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    p.drawText(QRectF(13, rising ? 8 : 2, 9, 11), Qt::AlignCenter, QStringLiteral("Δ"));
    return pixmap;
}

} // namespace harvik::gui
