/*
 * Draws a box with a header row of firing-order numbers and three rows of values per cylinder,
 * read from the ruler state it holds by reference. Its rect hook keeps column widths when the
 * order's length changes, and draw() sizes rows, columns and font from the box's current size.
 */
#include "gui/ruler/ruler_table_box.h"

#include "gui/chart/qt_text.h"
#include "ruler/messages.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace harvik::gui::ruler {

namespace rl = harvik::ruler;
namespace tx = harvik::ruler::text;
using harvik::chart::PixelRect;

namespace {

// One header row plus the three value rows.
constexpr int kRows = 4;
constexpr int kHeaderShade = 115; // darker (or on a dark background lighter) by this factor

QString degrees(double value) {
    // One decimal place, using the system locale's separator, followed by a degree sign.
    return QLocale::system().toString(value, 'f', 1) + QStringLiteral("°");
}

QColor halfway(const QColor& a, const QColor& b) {
    // Each channel is the integer mean of the two colours.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

RulerTableBox::RulerTableBox(const rl::RulerState& state) : state_(state) {
    BgPseudoTrans = true;
    BgTransparency = 10;
    RectColor = QColor(0x80, 0x80, 0x80);
    box_.Width = 200;
    box_.Height = 60;
    // A new firing-order length scales the width so that the columns keep theirs.
    OnDetectBoxRect = [this](PixelRect& rect) {
        // Going from 5 to 6 columns turns a 200-pixel width into 240. While columns_ is 0, the
        // count is only recorded.
        const std::size_t columns = state_.order.size() + 1;
        if (columns_ != 0 && columns != columns_)
            rect.Right = rect.Left + static_cast<int>(rect.width() * columns / columns_);
        columns_ = columns;
    };
}

void RulerTableBox::draw(QPainter& painter) {
    BoxTool::draw(painter);
    const QRect r(box_.LeftEx, box_.TopEx, box_.Width, box_.Height);
    const int columns = static_cast<int>(state_.order.size()) + 1;
    // A scale derived from the height: a 60-pixel box gives 1.3, so rows are max(15, 13) = 15
    // pixels and the font is 13 pixels.
    const double b = (r.height() - 8) / 40.0;
    const int rowH = std::max(r.height() / kRows, static_cast<int>(10 * b));
    // 200 pixels over 5 columns gives 40 pixels each, never narrower than 6 * b.
    const int colW = std::max(r.width() / columns, static_cast<int>(6 * b));
    QFont font(QStringLiteral("Arial"));
    font.setFixedPitch(true);
    font.setPixelSize(std::max(static_cast<int>(10 * b), 6));
    painter.save();
    painter.setClipRect(r);
    // The header is shaded away from the background: lighter on a dark one, darker on a light one.
    const bool dark = BgColor.lightness() < 128;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), rowH),
                     dark ? BgColor.lighter(kHeaderShade) : BgColor.darker(kHeaderShade));
    const auto cell = [&](int row, int column) {
        return QRect(r.left() + column * colW, r.top() + row * rowH, colW, rowH);
    };
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(cell(0, 0), Qt::AlignCenter, qtText(tx::kTableHeader));
    for (int i = 1; i < columns; ++i)
        painter.drawText(cell(0, i), Qt::AlignCenter,
                         QString::number(state_.order[static_cast<std::size_t>(i - 1)]));
    painter.setFont(font);
    const QColor zone = halfway(InColor, OutColor);
    const std::array<std::pair<std::string_view, QColor>, 3> rows = {
        std::pair{tx::kTableOpen, InColor}, std::pair{tx::kTableClose, OutColor},
        std::pair{tx::kTableZone, zone}};
    for (int row = 0; row < 3; ++row) {
        painter.setPen(rows[static_cast<std::size_t>(row)].second);
        painter.drawText(cell(row + 1, 0), Qt::AlignCenter,
                         qtText(rows[static_cast<std::size_t>(row)].first));
        for (int i = 1; i < columns; ++i) {
            // valveAngles needs an entry for each entry of order, indexed by column minus one.
            const rl::ValveAngles& a = state_.valveAngles[static_cast<std::size_t>(i - 1)];
            // The third row shows the sum of the values in the first two rows.
            const double value = row == 0 ? a.OO : row == 1 ? a.CO : a.OO + a.CO;
            painter.drawText(cell(row + 1, i), Qt::AlignCenter, degrees(value));
        }
    }
    painter.restore();
}

} // namespace harvik::gui::ruler
