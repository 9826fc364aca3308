/*
 * Draws a strip of coloured stroke bands for each marked cylinder inside a box tool, reading the
 * ruler tool's state on every paint. The constructor hooks OnDetectBoxRect so the box height
 * follows the number of marked positions. key() shifts the background transparency, and draw()
 * also applies it to the bands. draw() lays out one row per marked position, with its order number
 * in a left column and its bands clipped to the right of that column.
 */
#include "gui/ruler/ruler_phase_box.h"

#include "gui/chart/qt_text.h"
#include "gui/ruler/ruler_tool.h"
#include "ruler/ruler_view.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace harvik::gui::ruler {

namespace rl = harvik::ruler;
namespace keys = harvik::chart::keys;
using harvik::chart::PixelRect;

namespace {

// Per-row height limits in pixels; the box height is kept between these values times the row
// count.
constexpr int kRowMin = 10;
constexpr int kRowMax = 30;
constexpr int kMinWidth = 30;
// Up and Down move BgTransparency by this step, never below zero or above kTransparencyMax.
constexpr int kTransparencyStep = 5;
constexpr int kTransparencyMax = 80;

// Indexed by PhaseKind.
const std::array<QColor, 6> kPhaseColours = {QColor(0xFF, 0x60, 0x60), QColor(0xD0, 0xA0, 0x80),
                                             QColor(0xB8, 0xC0, 0xC0), QColor(0xA0, 0xE0, 0xFF),
                                             QColor(0x40, 0xC0, 0xFF), QColor(0xFF, 0xF0, 0x40)};

} // namespace

RulerPhaseBox::RulerPhaseBox(RulerTool& ruler) : ruler_(ruler) {
    BgVisible = false;
    RectColor = QColor(0x80, 0x80, 0x80);
    box_.Height = 13;
    harvik::chart::Modifiers none;
    setShortcutKeys({{keys::Up, none}, {keys::Down, none}});
    setEnabledShortCut(true);
    // With 3 marked positions a dragged height is clamped to 30..90 pixels, and the width never
    // drops under 30.
    OnDetectBoxRect = [this](PixelRect& rect) {
        const int n = rows();
        rect.Bottom = rect.Top + std::clamp(rect.height(), kRowMin * n, kRowMax * n);
        rect.Right = std::max(rect.Right, rect.Left + kMinWidth);
    };
}

int RulerPhaseBox::rows() const {
    // At least one row, so an empty marking still leaves a box one row high.
    return std::max<int>(static_cast<int>(rl::markedPositions(ruler_.state()).size()), 1);
}

void RulerPhaseBox::key(harvik::chart::KeyEvent& event) {
    if (event.Key != keys::Up && event.Key != keys::Down)
        return;
    const int step = event.Key == keys::Up ? kTransparencyStep : -kTransparencyStep;
    // draw() turns this into the bands' alpha: at the maximum of 80 it is 255 * 20 / 100 = 51.
    BgTransparency = std::clamp(BgTransparency + step, 0, kTransparencyMax);
    event.Handled = true;
    requestRepaint();
}

void RulerPhaseBox::draw(QPainter& painter) {
    BoxTool::draw(painter);
    const rl::RulerState& s = ruler_.state();
    const QRect r(box_.LeftEx, box_.TopEx, box_.Width, box_.Height);
    const std::vector<std::size_t> positions = rl::markedPositions(s);
    // This uses the same at-least-one rule as rows(), so the division never sees zero; a 39-pixel
    // box with 3 rows gives 13 pixels per row.
    const int rowH = r.height() / std::max<int>(static_cast<int>(positions.size()), 1);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(rowH - 3, 6));
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    // The left column is sized for a two-digit number plus a margin; the bands are clipped to the
    // rest of the box.
    const int numberW = metrics.horizontalAdvance(QStringLiteral("12")) + 4;
    const QRect bands = r.adjusted(numberW, 0, 0, 0);
    painter.setClipRect(bands);
    const double from = s.boxes.phaseStart;
    const double to = s.boxes.phaseEnd;
    // The bands run over the box's width from its start angle to its end angle.
    const auto xOf = [&](double angle) {
        // This maps angles over the whole width starting at r.left(). With from 0, to 720 and a
        // width of 360, angle 180 lands 90 pixels right of the left edge; whatever falls under the
        // number column is clipped.
        return r.left() + (angle - from) / (to - from) * r.width();
    };
    const int alpha = 255 * (100 - BgTransparency) / 100;
    for (std::size_t row = 0; row < positions.size(); ++row) {
        const int top = r.top() + static_cast<int>(row) * rowH;
        for (const rl::PhaseBand& band : rl::phaseBands(s, positions[row], from, to)) {
            QColor colour = kPhaseColours[static_cast<std::size_t>(band.kind)];
            colour.setAlpha(alpha);
            const double x0 = xOf(band.from);
            const double x1 = xOf(band.to);
            // The spark is drawn as a fixed 3-pixel stripe centred on its start angle, whatever
            // its span.
            if (band.kind == rl::PhaseKind::Spark) {
                painter.fillRect(QRectF(x0 - 1, top, 3, rowH), colour);
                continue;
            }
            // Bands narrower than one pixel are skipped, along with their names.
            if (x1 - x0 < 1)
                continue;
            painter.fillRect(QRectF(x0, top, x1 - x0, rowH), colour);
            const QString name = qtText(rl::phaseName(band.kind));
            // The name is drawn only when names are turned on and it fits with 4 pixels to spare.
            if (s.boxes.phaseVisibleName && !name.isEmpty() &&
                metrics.horizontalAdvance(name) + 4 <= x1 - x0) {
                painter.setPen(Qt::black);
                painter.drawText(QRectF(x0, top, x1 - x0, rowH), Qt::AlignCenter, name);
            }
        }
        // Clipping is lifted so the order number can be drawn in the left column, then put back
        // for the next row's bands.
        painter.setClipping(false);
        painter.setPen(Qt::black);
        painter.drawText(QRect(r.left(), top, numberW, rowH), Qt::AlignCenter,
                         QString::number(s.order[positions[row]]));
        painter.setClipRect(bands);
    }
    if (s.boxes.phaseVisibleDp) {
        painter.setPen(RectColor);
        // Lines at every multiple of the cylinder period between the two edge angles, drawn inside
        // the band clip.
        for (double angle : rl::multiplesWithin(rl::cylinderPeriod(s), from, to))
            painter.drawLine(QPointF(xOf(angle), r.top()), QPointF(xOf(angle), r.bottom()));
    }
    painter.restore();
}

} // namespace harvik::gui::ruler
