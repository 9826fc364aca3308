/*
 * Shows the ruler's readings at two time markers and their difference as three coloured cells,
 * laid out in a row or a column as the shared ruler state's markerBoxVertical says. The
 * constructor hooks fitSize into the box's sizing, so each layout clamps the height and widens the
 * box to the widest reading. draw then splits the box evenly and paints an icon and a text per
 * cell. Both go through texts, which asks OnMarkerTime for each marker's time and formats the
 * readings from the state.
 */
#include "gui/ruler/ruler_marker_box.h"

#include "ruler/ruler_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <array>

namespace harvik::gui::ruler {

namespace rl = harvik::ruler;
using harvik::chart::PixelRect;

namespace {

// Cells in order: marker 1, marker 2, their difference, matching the texts and colours.
constexpr int kCells = 3;
constexpr int kRowMin = 10;
constexpr int kRowMax = 30;
constexpr int kIconTransparency = 40;
constexpr int kCellTransparency = 90;

QFont cellFont(int height, int rows) {
    QFont font(QStringLiteral("Arial"));
    font.setFixedPitch(true);
    // Two pixels per row are kept as margin, and the size never drops below 1; e.g. height 39 with
    // 3 rows gives (39 - 6) / 3 = 11 pixels.
    font.setPixelSize(std::max((height - 2 * rows) / rows, 1));
    return font;
}

} // namespace

RulerMarkerBox::RulerMarkerBox(const rl::RulerState& state) : state_(state) {
    BgPseudoTrans = true;
    BgTransparency = 10;
    RectColor = QColor(0x80, 0x80, 0x80);
    box_.Width = 239;
    box_.Height = 13;
    OnDetectBoxRect = [this](PixelRect& rect) {
        fitSize(rect);
    };
}

QStringList RulerMarkerBox::texts() const {
    const auto time = [this](int marker) {
        // Without a time source every marker counts as not placed.
        return OnMarkerTime ? OnMarkerTime(marker) : std::nullopt;
    };
    const rl::MarkerReadings r = rl::markerReadings(state_, time(1), time(2));
    return {QString::fromStdString(r.firstText), QString::fromStdString(r.secondText),
            QString::fromStdString(r.differenceText)};
}

void RulerMarkerBox::fitSize(PixelRect& rect) const {
    const int rows = vertical() ? kCells : 1;
    // E.g. vertical with a requested height of 100 is clamped to 30 ... 90, giving 90 and cells 30
    // high.
    const int height = std::clamp(rect.height(), kRowMin * rows, kRowMax * rows);
    const QFontMetrics metrics(cellFont(height, rows));
    const int cellHeight = height / rows;
    int widest = 0;
    for (const QString& text : texts())
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // An icon as wide as the cell is high, then the text.
    const int cellWidth = cellHeight + widest + 4;
    // The width only grows: a wider box is kept. Horizontally the box needs three cells; e.g. cell
    // height 13 and widest text 60 give 77 per cell, 231 in all.
    const int width = std::max(rect.width(), vertical() ? cellWidth : kCells * cellWidth);
    rect.Right = rect.Left + width;
    rect.Bottom = rect.Top + height;
}

void RulerMarkerBox::draw(QPainter& painter) {
    BoxTool::draw(painter);
    const int rows = vertical() ? kCells : 1;
    // Cells divide the box's current extent; integer division may leave a few pixels unused at the
    // far end.
    const QRect r(box_.LeftEx, box_.TopEx, box_.Width, box_.Height);
    painter.setFont(cellFont(r.height(), rows));
    const QStringList lines = texts();
    const std::array<QColor, kCells> colours = {M1Color, M2Color, M21Color};
    const int cellW = vertical() ? r.width() : r.width() / kCells;
    const int cellH = r.height() / rows;
    for (int i = 0; i < kCells; ++i) {
        const QRect cell = vertical() ? QRect(r.left(), r.top() + i * cellH, cellW, cellH)
                                      : QRect(r.left() + i * cellW, r.top(), cellW, cellH);
        const QColor colour = colours[static_cast<std::size_t>(i)];
        // Each fill is inset one pixel on every side, leaving a gap between neighbouring cells.
        painter.fillRect(cell.adjusted(1, 1, -1, -1),
                         chart::mixedToward(colour, BgColor, kCellTransparency));
        // The icon: a downward triangle with a stem and the marker's digit, or a "V".
        const QColor icon = chart::mixedToward(colour, BgColor, kIconTransparency);
        // The icon is a square two pixels inside the cell.
        const int s = cellH - 4;
        const QRect iconRect(cell.left() + 2, cell.top() + 2, s, s);
        painter.setPen(icon);
        painter.setBrush(icon);
        // Cells 0 and 1 are the markers and get their digit; cell 2 is the difference.
        if (i < 2) {
            const int third = s / 3;
            painter.drawPolygon(QPolygon({iconRect.topLeft(), iconRect.topRight(),
                                          QPoint(iconRect.center().x(), iconRect.top() + third)}));
            painter.drawLine(iconRect.center().x(), iconRect.top() + third, iconRect.center().x(),
                             iconRect.bottom());
            // The digit sits right of the stem and below the triangle's third.
            painter.drawText(iconRect.adjusted(s / 2 + 1, third, 0, 0), Qt::AlignCenter,
                             QString::number(i + 1));
        } else {
            painter.drawText(iconRect, Qt::AlignCenter, QStringLiteral("V"));
        }
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        // The text starts after the icon and its margins and keeps two pixels from the right.
        painter.drawText(cell.adjusted(s + 4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         lines[i]);
    }
}

} // namespace harvik::gui::ruler
