/*
 * Hooks the scroll control bar into the chart as a tool. Each mouse event goes to an action
 * handler built on the bar's model, together with the current plot geometry and the bar's enable
 * switches. The tool then applies the outcome the handler returns: deselecting, starting a
 * selection, repainting or opening the bar's menu. It also chooses the mouse cursor, writes the
 * cursor-position hint, and draws the zoom rectangle and the viewfinder crosshair. Geometry and
 * rules are recomputed on every event, so changes to the bar's switches take effect at once.
 */
#include "gui/chart/scroll_bar_tool.h"

#include "gui/chart/chart_scene.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/selection_target.h"
#include "util/eng_format.h"

#include <QPainter>

#include <cmath>

namespace harvik::gui::chart {

using harvik::chart::MouseEvent;
using harvik::chart::MouseKind;

ScrollBarChartTool::ScrollBarChartTool(ChartScrollControlBar& bar)
    : bar_(bar), actions_(bar.model()) {
    setLayer(0); // over every other tool
}

harvik::chart::ChartActionGeometry ScrollBarChartTool::geometry() const {
    const PixelRect plot = scene()->plotRect();
    // The action area extends below the plot by the bottom strip but never past the scene. For
    // example, a plot bottom of 380, a strip of 20 and a scene height of 390 give 390.
    return {plot, std::min(plot.Bottom + ChartScene::kBottomStrip, scene()->height())};
}

harvik::chart::ChartActionRules ScrollBarChartTool::rules() const {
    harvik::chart::ChartActionRules r;
    r.Enabled = bar_.EnabledActionChart;
    r.Scroll = bar_.controlEnabled(bcScrollBar);
    r.Zoom = bar_.controlEnabled(bcZoomButton);
    r.ZoomIn = bar_.controlEnabled(bcZoomButtonIn);
    r.ZoomOut = bar_.controlEnabled(bcZoomButtonOut);
    const SelectionTarget* selection = bar_.selectionTarget();
    r.Selection = selection != nullptr && selection->selectionEnabled();
    r.PopupMenu = bar_.EnabledPopupMenu;
    return r;
}

void ScrollBarChartTool::mouse(MouseEvent& event) {
    if (scene() == nullptr)
        return;
    const auto g = geometry();
    const auto r = rules();
    if (event.Kind == MouseKind::Move) {
        // The last pointer position is kept so that draw can place the viewfinder. A repaint is
        // requested only while the viewfinder is shown.
        pointer_ = harvik::chart::PixelPoint{event.X, event.Y};
        if (bar_.viewfinder())
            requestRepaint();
    }
    const harvik::chart::ChartActionOutcome out = actions_.mouse(event, g, r);
    SelectionTarget* selection = bar_.selectionTarget();
    // Deselecting is applied before a new selection begins, so the new selection starts with no
    // old one in place.
    if (selection != nullptr && out.Deselect)
        selection->deselect();
    if (selection != nullptr && out.BeginSelection)
        selection->beginSelection(out.BeginSelection->first, out.BeginSelection->second);
    if (out.Repaint)
        requestRepaint();
    if (out.OpenMenu)
        bar_.popupMenu(QPoint(out.OpenMenu->X, out.OpenMenu->Y));
    // The cursor is set only if another tool has not already chosen one for this event. If the
    // actions want no cursor, a point inside the plot gets the small precise cross while that aid
    // is on.
    if (scene()->wantedCursor.isEmpty()) {
        QString name = QString::fromLatin1(
            harvik::chart::ChartMouseActions::cursorAt(event.X, event.Y, event.Mods, g, r));
        if (name.isEmpty() && bar_.preciseCursor() && g.Plot.contains(event.X, event.Y))
            name = QStringLiteral("MOVE_REF_PT"); // the small cross
        scene()->wantedCursor = name;
    }
}

void ScrollBarChartTool::key(harvik::chart::KeyEvent& event) {
    if (event.Key == harvik::chart::keys::Escape && actions_.cancel()) {
        event.Handled = true;
        requestRepaint();
    }
}

// The owner's OnGetCursorPos wins whenever it returns non-empty text. Otherwise the text is "X = "
// with the time, followed by "; Y = " with the value of the first visible axis whose band contains
// y.
QString ScrollBarChartTool::cursorPosition(int x, int y) const {
    const ChartScene& s = *scene();
    const double t = s.timeMapping().valueAt(x);
    if (bar_.OnGetCursorPos)
        if (QString own = bar_.OnGetCursorPos(t, x, y); !own.isEmpty())
            return own;
    QString text =
        QStringLiteral("X = ") +
        QString::fromStdString(harvik::chart::cursorTimeText(t, bar_.model().labelContext()));
    for (std::size_t i = 0; i < s.axes().size(); ++i) {
        const auto [top, bottom] = s.bandOf(i);
        // A band covers y values from top up to but not including bottom.
        if (!s.axes()[i].Visible || y < top || y >= bottom)
            continue;
        const double v = s.valueMapping(i).valueAt(y);
        // Values within ±0.001, zero included, use engineering notation. Larger values are grouped
        // with 3 decimals and the model's decimal separator.
        const std::string value =
            std::fabs(v) <= 0.001
                ? harvik::joinEngValue(harvik::FormatEngValue(v, 0, -3, 1e-15), " ")
                : harvik::formatGrouped(v, 3, bar_.model().DecimalSeparator);
        return text + QStringLiteral("; Y = ") + QString::fromStdString(value);
    }
    return text;
}

void ScrollBarChartTool::hint(harvik::chart::HintRequest& request) {
    if (scene() == nullptr || !bar_.CursorPosHint ||
        !scene()->plotRect().contains(request.X, request.Y))
        return;
    request.Text = cursorPosition(request.X, request.Y).toStdString();
    request.Handled = true;
}

void ScrollBarChartTool::draw(QPainter& painter) {
    if (scene() == nullptr)
        return;
    const PixelRect plot = scene()->plotRect();
    if (const auto r = actions_.zoomRect()) {
        QColor fill = bar_.ZoomRectBrusColor;
        // Transparency is given in percent and clamped to 0 to 100. For example, 30 gives an alpha
        // of 0.7.
        fill.setAlphaF(std::clamp(100 - bar_.ZoomRectTransparency, 0, 100) / 100.0);
        painter.setPen(bar_.ZoomRectPenColor);
        painter.setBrush(fill);
        painter.drawRect(r->Left, r->Top, r->width(), r->height());
    }
    if (bar_.viewfinder() && pointer_ && plot.contains(pointer_->X, pointer_->Y)) {
        // A pen width of 0 draws a one-pixel line whatever the painter's transform. The crosshair
        // is drawn only while the pointer is inside the plot.
        painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
        painter.drawLine(plot.Left, pointer_->Y, plot.Right - 1, pointer_->Y);
        painter.drawLine(pointer_->X, plot.Top, pointer_->X, plot.Bottom - 1);
    }
}

} // namespace harvik::gui::chart
