// The ruler tool's drawing: zones, dead centres, moment lines with their arrows, pictograms and
// labels, the strip with its scale, the speed boxes and the status text.

#include "gui/chart/chart_scene.h"
#include "gui/ruler/ruler_tool.h"
#include "ruler/scale_labels.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace harvik::gui::ruler {

namespace rl = harvik::ruler;
using harvik::chart::PixelRect;

namespace {

constexpr int kLabelFontPixels = 10; // moment labels and speed boxes
// Arrow, icon and tick sizes in pixels; kEdgeGap keeps icons and labels off the plot's edge.
constexpr int kArrowWidth = 8;
constexpr int kArrowHeight = 7;
constexpr int kIconSide = 9;
constexpr int kEdgeGap = 3;
constexpr int kTickLong = 5;
constexpr int kTickShort = 3;

// Transparency is a percentage clamped to 0 ... 100, where 0 is opaque; e.g. 30 gives alpha 0.7.
QColor withTransparency(QColor colour, int transparency) {
    colour.setAlphaF(std::clamp(100 - transparency, 0, 100) / 100.0);
    return colour;
}

QFont arial(int pixels) {
    QFont font(QStringLiteral("Arial"));
    // Kept at 1 or more, since QFont rejects pixel sizes below 1.
    font.setPixelSize(std::max(pixels, 1));
    return font;
}

// A text box: fill, frame and the lines centred.
void drawTextBox(QPainter& painter, const QRect& box, const QStringList& lines, const QColor& fill,
                 const QColor& frame, const QColor& text) {
    painter.fillRect(box, fill);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one so the outline stays inside the filled box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(text);
    // Lines stack from one pixel below the top, each one font line high; nothing here keeps them
    // inside the box.
    const int lineHeight = painter.fontMetrics().height();
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(box.left(), box.top() + 1 + i * lineHeight, box.width(), lineHeight),
                         Qt::AlignCenter, lines[i]);
}

} // namespace

// Each zone between the visible angles becomes a band across the plot's full height, in the
// exhaust or the intake colour from look.
void RulerTool::drawZones(QPainter& painter, const Visible& v) const {
    const PixelRect plot = scene()->plotRect();
    const rl::TimePixels axis = timePixels();
    for (const rl::Zone& zone : rl::zones(state_, v.from, v.to)) {
        const double a = pixelOfAngle(state_, axis, zone.from);
        const double b = pixelOfAngle(state_, axis, zone.to);
        const QColor colour = zone.exhaust
                                  ? withTransparency(look.RangeOutColor, look.RangeOutTransparency)
                                  : withTransparency(look.RangeInColor, look.RangeInTransparency);
        // min and max order the edges, so a zone whose end maps left of its start still fills.
        painter.fillRect(
            QRectF(QPointF(std::min(a, b), plot.Top), QPointF(std::max(a, b), plot.Bottom)),
            colour);
    }
}

void RulerTool::drawDeadCentres(QPainter& painter, const Visible& v) const {
    const PixelRect plot = scene()->plotRect();
    const rl::TimePixels axis = timePixels();
    QPen pen(withTransparency(look.DeadPointColor, state_.DeadPointTransparency));
    pen.setStyle(Qt::DashDotLine);
    painter.setPen(pen);
    for (double angle : rl::deadCentres(state_, v.from, v.to)) {
        // Rounded to a whole pixel so the line falls on one pixel column.
        const double x = std::round(pixelOfAngle(state_, axis, angle));
        painter.drawLine(QPointF(x, plot.Top), QPointF(x, plot.Bottom));
    }
}

// Not const: every drawn moment line and its pixel go into lines_, which only grows here; clearing
// it between paints is left to the caller.
void RulerTool::drawMoments(QPainter& painter, const Visible& v) {
    const PixelRect plot = scene()->plotRect();
    const rl::TimePixels axis = timePixels();
    const int top = stripTop();
    // Pictograms and labels go near the bottom edge when there is room below the strip.
    const bool nearBottom = plot.Bottom - (top + rl::kStripHeight) > 60;
    painter.setFont(arial(kLabelFontPixels));
    const QFontMetrics metrics = painter.fontMetrics();
    for (const rl::MomentMark& mark : rl::momentMarks(state_, v.from, v.to)) {
        const double x = std::round(pixelOfAngle(state_, axis, mark.angle));
        lines_.push_back({x, mark});
        const QColor base =
            rl::isExhaust(mark.moment) ? look.ValveTimeOutColor : look.ValveTimeInColor;
        painter.setPen(withTransparency(base, look.ValveTimeTransparency));
        painter.drawLine(QPointF(x, plot.Top), QPointF(x, plot.Bottom));
        // Opening moments get an upward arrow and a hollow raised valve; closing ones a downward
        // arrow and a filled one.
        const bool up = rl::isOpening(mark.moment);
        const int xi = static_cast<int>(x);
        if (state_.ValveTimeArrow) {
            // Below the strip, pointing the way the valve moves.
            const int y0 = top + rl::kStripHeight + 1;
            const QPolygon arrow =
                up ? QPolygon({QPoint(xi - kArrowWidth / 2, y0 + kArrowHeight),
                               QPoint(xi + kArrowWidth / 2, y0 + kArrowHeight), QPoint(xi, y0)})
                   : QPolygon({QPoint(xi - kArrowWidth / 2, y0), QPoint(xi + kArrowWidth / 2, y0),
                               QPoint(xi, y0 + kArrowHeight)});
            painter.setPen(base);
            painter.setBrush(base);
            painter.drawPolygon(arrow);
        }
        // edge is where the next item stacks; after the icon it moves past it, upward near the
        // bottom and downward near the top.
        int edge = nearBottom ? plot.Bottom - kEdgeGap : plot.Top + kEdgeGap;
        if (state_.ValveTimeIcon) {
            // The valve: a disc on its stem, raised when it opens.
            const QRect icon(xi - kIconSide / 2, nearBottom ? edge - kIconSide : edge, kIconSide,
                             kIconSide);
            painter.setPen(base);
            painter.setBrush(up ? QBrush(look.ValveTimeTextBgColor) : QBrush(base));
            // A closed valve keeps only the lower half of the square as its body.
            painter.drawRect(icon.adjusted(0, up ? 0 : kIconSide / 2, -1, -1));
            painter.drawLine(icon.center().x(), icon.top(), icon.center().x(), icon.bottom());
            edge = nearBottom ? icon.top() - 1 : icon.bottom() + 2;
        }
        QStringList lines;
        for (const std::string& line : rl::momentLabelLines(state_, mark))
            lines << QString::fromStdString(line);
        // Without label lines the line, arrow and icon are still drawn; only the text box is
        // skipped.
        if (lines.isEmpty())
            continue;
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        // The extra two pixels leave room for drawTextBox's one-pixel top offset.
        const int height = static_cast<int>(lines.size()) * metrics.height() + 2;
        // Centred on the line; e.g. text width 30 gives a box 34 wide starting 17 pixels left of
        // it.
        const QRect box(xi - (width + 4) / 2, nearBottom ? edge - height : edge, width + 4, height);
        drawTextBox(painter, box, lines, look.ValveTimeTextBgColor, look.ValveTimeTextRectColor,
                    base);
    }
    // The arrow and icon set solid brushes; later drawing should not inherit them.
    painter.setBrush(Qt::NoBrush);
}

void RulerTool::drawStrip(QPainter& painter, const Visible& v) const {
    const QRectF strip(QPointF(v.left, stripTop()),
                       QPointF(v.right, stripTop() + rl::kStripHeight));
    painter.fillRect(strip, look.StripColor);
    painter.setPen(look.TickColor);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
}

void RulerTool::drawScale(QPainter& painter, const Visible& v) const {
    const rl::TimePixels axis = timePixels();
    const double span = v.to - v.from;
    const double largest = std::max(std::abs(v.from), std::abs(v.to));
    painter.setFont(arial(rl::kStripHeight - 7));
    const QFontMetrics metrics = painter.fontMetrics();
    const auto label = [&](double value) {
        return QString::fromStdString(rl::scaleLabelText(state_, value, span, largest));
    };
    const double widest =
        std::max(metrics.horizontalAdvance(label(v.from)), metrics.horizontalAdvance(label(v.to)));
    // A zero or negative span is taken as 1 so the division stays defined.
    const double pixelsPerUnit = (v.right - v.left) / (span > 0 ? span : 1);
    // labelStep proposes a step for the format and span; fitLabelStep adjusts it from the pixels
    // per unit and the widest end label.
    const double step = rl::fitLabelStep(rl::labelStep(state_.Format, span), pixelsPerUnit, widest);
    const int top = stripTop();
    const int bottom = top + rl::kStripHeight - 1;
    painter.setPen(look.TickColor);
    // Half-step ticks are drawn first; the long ticks below redraw the ones at whole steps.
    for (double value : rl::multiplesWithin(step / 2, v.from, v.to)) {
        const double x = std::round(pixelOfAngle(state_, axis, value));
        painter.drawLine(QPointF(x, bottom - kTickShort), QPointF(x, bottom));
    }
    const QRectF strip(QPointF(v.left, top), QPointF(v.right, top + rl::kStripHeight));
    // Ticks and labels at whole steps are clipped to the strip; clipping is switched off again at
    // the end.
    painter.setClipRect(strip);
    for (double value : rl::multiplesWithin(step, v.from, v.to)) {
        const double x = std::round(pixelOfAngle(state_, axis, value));
        painter.setPen(look.TickColor);
        painter.drawLine(QPointF(x, bottom - kTickLong), QPointF(x, bottom));
        painter.setPen(look.LabelColor);
        const QString text = label(value);
        const double w = metrics.horizontalAdvance(text);
        // A label cut by the strip's visible ends is left out.
        if (x - w / 2 < v.left || x + w / 2 > v.right)
            continue;
        // The label stops kTickShort above the strip's bottom, leaving room for the ticks.
        painter.drawText(QRectF(x - w / 2, top, w + 1, rl::kStripHeight - kTickShort),
                         Qt::AlignCenter, text);
    }
    painter.setClipping(false);
}

void RulerTool::drawSpeed(QPainter& painter, const Visible& v) const {
    // With no interval from the state there are no speed boxes at all.
    const auto interval = rl::speedInterval(state_);
    if (!interval)
        return;
    const rl::TimePixels axis = timePixels();
    painter.setFont(arial(kLabelFontPixels));
    const QFontMetrics metrics = painter.fontMetrics();
    const int top = stripTop();
    // The visible ends come from pixels: an interval starting right at an end stays in.
    const double slack = (v.to - v.from) * 1e-9;
    for (const rl::SpeedMark& mark :
         rl::speedMarks(state_, *interval, v.from - slack, v.to + slack)) {
        if (!mark.shown)
            continue;
        const double x0 = pixelOfAngle(state_, axis, mark.startAngle);
        const double x1 = pixelOfAngle(state_, axis, mark.endAngle);
        // The speed is shown rounded to a whole number.
        const QString text = QString::number(mark.rpm, 'f', 0);
        const int width = metrics.horizontalAdvance(text) + 4;
        // Only a box that fits inside its interval and the strip is shown.
        if (std::abs(x1 - x0) < width + 2 || std::min(x0, x1) + width + 1 > v.right)
            continue;
        // The box starts one pixel inside the interval's left end and one below the strip's top,
        // two pixels shorter than the strip.
        const QRect box(static_cast<int>(std::round(std::min(x0, x1))) + 1, top + 1, width,
                        rl::kStripHeight - 2);
        drawTextBox(painter, box, {text}, look.ValveTimeTextBgColor, look.ValveTimeTextRectColor,
                    look.LabelColor);
    }
}

void RulerTool::drawStatus(QPainter& painter) const {
    // Nothing is drawn while the status text is empty.
    if (state_.statusText.empty())
        return;
    const PixelRect strip = stripRect();
    const PixelRect plot = scene()->plotRect();
    painter.setFont(arial(kLabelFontPixels));
    const QString text = QString::fromStdString(state_.statusText);
    const int width = painter.fontMetrics().horizontalAdvance(text) + 4;
    // The box's right edge follows the strip's right but stays in the plot; e.g. plot 0 ... 500,
    // width 80 and strip right 40 give right 80, so the box spans 0 ... 80.
    const int right = std::clamp(strip.Right, plot.Left + width, plot.Right);
    const QRect box(right - width, strip.Top + 1, width, rl::kStripHeight - 2);
    drawTextBox(painter, box, {text}, look.ValveTimeTextBgColor, look.ValveTimeTextRectColor,
                look.LabelColor);
}

} // namespace harvik::gui::ruler
