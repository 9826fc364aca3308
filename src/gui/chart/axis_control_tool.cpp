/*
 * Binds one axis-control model to a ChartScene. The listener set in the constructor calls
 * applyToScene on every model change; it copies band, limits, side, colours, grid and label flags
 * onto the scene's axis and series, and shows or hides the three parameter boxes. The scene's
 * mouse, key, hint and paint calls go to the model's mouse handler and key commands, together with
 * the geometry and peer list computed here. Menus open and repaints happen as the outcomes ask.
 * colorOf and bgrOf convert between Qt colours and the stored byte order.
 */
#include "gui/chart/axis_control_tool.h"

#include "chart/axis_scale.h"
#include "gui/chart/box_tool.h"
#include "gui/chart/chart_scene.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <cmath>

namespace harvik::gui::chart {
namespace {

namespace hc = harvik::chart;

// This is read when a menu command fires, not when the menu opens; Ctrl held at that moment
// applies the command to all peers.
bool ctrlHeld() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

QAction* addEntry(QMenu* menu, const hc::AxisMenuEntry& e) {
    QString caption = QString::fromStdString(e.Caption);
    // The key text goes after a tab, which QMenu shows as the shortcut column.
    if (!e.Key.empty())
        caption += QLatin1Char('\t') + QString::fromStdString(e.Key);
    QAction* a = menu->addAction(caption);
    a->setToolTip(QString::fromStdString(e.Hint));
    a->setStatusTip(a->toolTip());
    return a;
}

int row(double y) {
    // Rounds to the nearest pixel row, with halves away from zero: 2.5 gives 3, and -2.5 gives -3.
    return static_cast<int>(std::lround(y));
}

} // namespace

QColor colorOf(std::uint32_t bgr) {
    // The low byte is red: 0x00FF8000 gives red 0, green 0x80 and blue 0xFF.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF),
                  static_cast<int>(bgr >> 16 & 0xFF));
}

std::uint32_t bgrOf(const QColor& color) {
    return static_cast<std::uint32_t>(color.red()) |
           static_cast<std::uint32_t>(color.green()) << 8 |
           static_cast<std::uint32_t>(color.blue()) << 16;
}

AxisControlTool::AxisControlTool(std::size_t axis, std::optional<std::size_t> series)
    : axis_(axis), series_(series) {
    // Started once; its elapsed milliseconds give the mouse handler a time for each event.
    clock_.start();
    std::vector<hc::ShortcutKey> keys;
    for (const hc::AxisKeyBinding& b : hc::axisKeyBindings())
        keys.push_back({b.Key.Key, {b.Key.Shift, b.Key.Ctrl, b.Key.Alt}});
    setShortcutKeys(std::move(keys));
    // Every model property change pushes all properties to the scene again.
    model_.addListener([this](hc::ActxProperty p) { changed(p); });
    model_.VisibleValues = [this] {
        return visibleValues();
    };
    // A right click on a box opens the box's own menu.
    for (AxisParamBoxTool* box : {&captionBox_, &signalBox_, &markerBox_}) {
        // Without MenuParent, a right click on a box does nothing.
        box->OnRightClick = [this, box](int x, int y) {
            if (MenuParent != nullptr)
                popupAt(box->buildMenu(MenuParent), {x, y});
        };
        box->OnBoxSetup = [this, box] {
            // The box's look is replaced only when the dialog is accepted, and the dialog uses
            // this tool's ChooseColor.
            BoxSetupDialog dialog(box->look(), MenuParent);
            dialog.ChooseColor = ChooseColor;
            if (dialog.exec() == QDialog::Accepted)
                box->setLook(dialog.look());
        };
    }
}

AxisControlTool::~AxisControlTool() = default;

hc::AxisPeers AxisControlTool::peers() const {
    hc::AxisPeers out;
    // Off a scene, both lists stay empty.
    if (scene() == nullptr)
        return out;
    // Every axis control on the scene, this one included, goes into All; hidden ones are left out
    // of Visible.
    for (hc::ChartToolBase* t : scene()->tools().tools())
        if (auto* a = dynamic_cast<AxisControlTool*>(t)) {
            out.All.push_back(&a->model_);
            if (a->visible())
                out.Visible.push_back(&a->model_);
        }
    return out;
}

hc::AxisControlGeometry AxisControlTool::geometry() const {
    if (scene() == nullptr)
        return {};
    const PixelRect plot = scene()->plotRect();
    const bool right = model_.props().Layout == hc::AxisLayout::alRight;
    const int column = ChartScene::kAxisColumn;
    // A strip kAxisColumn wide lies just outside the plot on the layout's side; on the left it
    // ends where the plot begins.
    const PixelRect strip = right
                                ? PixelRect{plot.Right, plot.Top, plot.Right + column, plot.Bottom}
                                : PixelRect{plot.Left - column, plot.Top, plot.Left, plot.Bottom};
    return {plot, strip};
}

std::optional<hc::AxisLimits> AxisControlTool::visibleValues() const {
    // There is no range without a scene, a source, a series index inside the scene's series, a
    // trace for it, and data in the view.
    if (scene() == nullptr || scene()->source() == nullptr || !series_ ||
        *series_ >= scene()->series().size())
        return std::nullopt;
    const ChartSeries& s = scene()->series()[*series_];
    // The view is shifted by the series' own time shift, so the range matches what is drawn.
    const hc::ViewWindow view = scene()->viewWindow(s.TimeShift);
    auto traces = hc::traceView(*scene()->source(), view);
    if (!traces || s.SourceSeries >= traces->size())
        return std::nullopt;
    const auto range = hc::traceRange((*traces)[s.SourceSeries], view);
    if (!range)
        return std::nullopt;
    return hc::AxisLimits{range->Min, range->Max};
}

void AxisControlTool::applyToScene() {
    // An axis index past the scene's axes leaves everything unchanged.
    if (scene() == nullptr || axis_ >= scene()->axes().size())
        return;
    const hc::AxisControlProperties& p = model_.props();
    ValueAxis& a = scene()->axes()[axis_];
    a.StartPercent = p.StartPosition;
    a.EndPercent = p.EndPosition;
    // A range loaded with Minimum >= Maximum is not drawn (it would turn the axis over): the
    // axis keeps the limits it has.
    if (model_.rangeValid()) {
        const hc::AxisLimits l = model_.limits();
        a.Minimum = l.Minimum;
        a.Maximum = l.Maximum;
    }
    a.RightSide = p.Layout == hc::AxisLayout::alRight;
    a.Color = colorOf(p.Color);
    a.Caption = QString::fromStdString(p.Caption);
    // The grid lies under the series, blended with the chart colour.
    const QColor background = scene()->colors().Background;
    a.Grid = p.Flags[static_cast<int>(hc::AxisFlag::VisibleGrid)];
    a.GridMinor = p.Flags[static_cast<int>(hc::AxisFlag::VisibleGridMinor)];
    a.GridColor = mixedToward(colorOf(p.Color), background, p.GridTransparency);
    // The minor grid's value lies halfway between the grid's and 100: 40 gives 70.
    a.GridMinorColor = mixedToward(colorOf(p.Color), background, (100 + p.GridTransparency) / 2);
    a.Labels = p.Flags[static_cast<int>(hc::AxisFlag::VisibleLabel)];
    a.Visible = visible();
    // Inversion flows the other way, from the scene's axis into the model.
    model_.Inverted = a.Inverted;
    if (series_ && *series_ < scene()->series().size()) {
        ChartSeries& s = scene()->series()[*series_];
        s.Color = a.Color;
        s.Width = p.SeriesWidth;
        s.Visible = visible();
    }
    const std::pair<AxisParamBoxTool*, hc::AxisFlag> boxes[] = {
        {&captionBox_, hc::AxisFlag::VisibleCaptionBox},
        {&signalBox_, hc::AxisFlag::VisibleSignalBox},
        {&markerBox_, hc::AxisFlag::VisibleMarkerBox},
    };
    for (const auto& [box, flag] : boxes) {
        // A box with no parent list is attached on the first call and then kept.
        if (box->parentList() == nullptr)
            scene()->attach(*box);
        box->AxisColor = a.Color;
        box->setVisible(visible() && p.Flags[static_cast<int>(flag)]);
    }
    // Series are invalidated because their colour, width and visibility may have changed.
    scene()->invalidateSeries();
    requestRepaint();
}

void AxisControlTool::paintStage(hc::PaintStage stage) {
    if (stage != hc::PaintStage::BeforeTools || scene() == nullptr)
        return;
    // The caption box stands at the top of the band, inside the plot beside the marks.
    const hc::AxisControlGeometry g = geometry();
    const hc::AxisMarks m = hc::axisMarks(model_, g);
    captionBox_.Caption = QString::fromStdString(model_.props().Caption);
    const int width = captionBox_.box().Width;
    const bool left = model_.props().Layout == hc::AxisLayout::alLeft;
    // With a left layout the box starts one pixel right of the scale column; with a right layout
    // it ends one pixel left of it.
    captionBox_.box().setLeft(left ? m.ScaleColumn.Right + 1 : m.ScaleColumn.Left - 1 - width);
    captionBox_.box().setTop(row(m.Top) + 1);
    // Boxes glued to the axis move with its band (a resized chart moves them by itself).
    const double bandStart = model_.band().Start;
    // The first paint only records the start. Later, a band moved from 20 to 30 per cent on a
    // 400-row plot gives dy = 40, which is added to each snapped box's TopEx.
    if (lastBandStart_ && *lastBandStart_ != bandStart) {
        const int dy = row((bandStart - *lastBandStart_) / 100 * scene()->plotRect().height());
        for (AxisParamBoxTool* box : {&signalBox_, &markerBox_})
            if (box->box().SnapToPoint)
                box->box().setTop(box->box().TopEx + dy);
    }
    lastBandStart_ = bandStart;
}

void AxisControlTool::changed(hc::ActxProperty) {
    applyToScene();
}

void AxisControlTool::setVisible(bool visible) {
    ChartTool::setVisible(visible);
    applyToScene();
}

void AxisControlTool::mouse(hc::MouseEvent& event) {
    if (scene() == nullptr || axis_ >= scene()->axes().size())
        return;
    const hc::AxisMouseOutcome out =
        mouse_.mouse(model_, event, geometry(), peers(), clock_.elapsed());
    // While this is set, the marks are drawn even when VisibleMarker is off.
    hovered_ = out.Handled || !out.Cursor.empty() || !out.Hint.empty();
    hint_ = QString::fromStdString(out.Hint);
    if (!out.Cursor.empty())
        scene()->wantedCursor = QString::fromStdString(out.Cursor);
    if (!out.Handled)
        return;
    event.Handled = true;
    // A press on the axis raises the tool over the others and tells the owner through
    // OnBringToTop.
    if (event.Kind == hc::MouseKind::Down) {
        bringToTop();
        if (model_.Events.OnBringToTop)
            model_.Events.OnBringToTop(model_);
    }
    if (mouse_.drag() == hc::AxisDrag::Viewfinder)
        requestRepaint();
    if (out.OpenMenu != hc::AxisMenu::None)
        popup(out.OpenMenu, out.MenuAt);
}

void AxisControlTool::hint(hc::HintRequest& request) {
    if (scene() == nullptr)
        return;
    const bool dragging = mouse_.drag() != hc::AxisDrag::None;
    // Answers only over one of the axis zones, or anywhere while a drag runs, using the hint from
    // the last mouse call.
    if (!dragging && hc::axisZoneAt(model_, geometry(), request.X, request.Y) == hc::AxisZone::None)
        return;
    request.Text = hint_.toStdString();
    request.Handled = true;
}

void AxisControlTool::key(hc::KeyEvent& event) {
    if (scene() == nullptr || axis_ >= scene()->axes().size())
        return;
    if (event.Key == hc::keys::Escape) {
        // Escape only cancels a drag; when there is nothing to cancel, the key stays unhandled.
        if (mouse_.cancel()) {
            event.Handled = true;
            requestRepaint();
        }
        return;
    }
    const hc::AxisKeyOutcome out = hc::applyAxisKey(
        model_, {event.Key, event.Mods.Shift, event.Mods.Ctrl, event.Mods.Alt}, peers());
    if (out == hc::AxisKeyOutcome::Ignored)
        return;
    event.Handled = true;
    if (out == hc::AxisKeyOutcome::OpenBasicMenu) {
        const hc::AxisControlGeometry g = geometry();
        const hc::AxisMarks m = hc::axisMarks(model_, g);
        // A menu opened by key appears at the middle of the label strip, halfway between the
        // band's top and bottom.
        popup(hc::AxisMenu::Basic,
              {(g.LabelStrip.Left + g.LabelStrip.Right) / 2, row((m.Top + m.Bottom) / 2)});
    }
}

void AxisControlTool::popup(hc::AxisMenu menu, hc::PixelPoint at) {
    // Without MenuParent, no menu is built.
    if (MenuParent == nullptr)
        return;
    popupAt(menu == hc::AxisMenu::Basic ? buildBasicMenu(MenuParent) : buildZeroMenu(MenuParent),
            at);
}

void AxisControlTool::popupAt(QMenu* menu, hc::PixelPoint at) const {
    menu->setToolTipsVisible(true);
    // popup does not block; the menu deletes itself when closed, so the pointer is not kept.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(MenuParent->mapToGlobal(QPoint(at.X, at.Y)));
}

QMenu* AxisControlTool::buildBasicMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setToolTipsVisible(true);
    const auto add = [this](QMenu* to, const hc::AxisMenuEntry& e) {
        const auto item = static_cast<hc::BasicMenuItem>(e.Id);
        QAction* a = addEntry(to, e);
        // The setup entry needs an owner that opens a setup window.
        a->setEnabled(model_.basicItemEnabled(item) &&
                      (item != hc::BasicMenuItem::bmSetup || model_.Events.OnSetup));
        // Only items for which the model reports a checked state become checkable.
        if (const auto checked = hc::basicItemChecked(model_, item)) {
            a->setCheckable(true);
            a->setChecked(*checked);
        }
        QObject::connect(a, &QAction::triggered, to, [this, item] {
            const bool all = ctrlHeld();
            if (item != hc::BasicMenuItem::bmColor) {
                hc::applyBasicItem(model_, item, all, peers());
                return;
            }
            if (!ChooseColor)
                return;
            // The colour item asks ChooseColor with the current colour and applies the choice as
            // 0x00BBGGRR; a cancelled dialog changes nothing.
            if (const auto c = ChooseColor(colorOf(model_.props().Color)))
                hc::applyColor(model_, bgrOf(*c), all, peers());
        });
        return a;
    };
    for (const hc::AxisMenuEntry& e : hc::basicMenu()) {
        if (e.separator()) {
            menu->addSeparator();
        } else if (!e.Sub.empty()) {
            QMenu* sub = menu->addMenu(QString::fromStdString(e.Caption));
            sub->setToolTipsVisible(true);
            sub->menuAction()->setToolTip(QString::fromStdString(e.Hint));
            sub->setEnabled(model_.basicItemEnabled(static_cast<hc::BasicMenuItem>(e.Id)));
            for (const hc::AxisMenuEntry& w : e.Sub)
                add(sub, w);
        } else {
            add(menu, e);
        }
    }
    return menu;
}

QMenu* AxisControlTool::buildZeroMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setToolTipsVisible(true);
    for (const hc::AxisMenuEntry& e : hc::zeroMenu()) {
        if (e.separator()) {
            menu->addSeparator();
            continue;
        }
        const int item = e.Id;
        // Each action carries its entry id and applies it when triggered, to all peers if Ctrl is
        // held.
        QObject::connect(addEntry(menu, e), &QAction::triggered, menu,
                         [this, item] { hc::applyZeroItem(model_, item, ctrlHeld(), peers()); });
    }
    return menu;
}

void AxisControlTool::drawMarks(QPainter& painter, const hc::AxisMarks& m) const {
    const QColor colour = colorOf(model_.props().Color);
    const bool left = model_.props().Layout == hc::AxisLayout::alLeft;
    painter.setPen(colour);
    painter.setBrush(colour);
    const PixelRect e = m.EdgeColumn;
    const int top = row(m.Top);
    const int bottom = row(m.Bottom);
    // Edge handles: triangles pointing out of the band; the body a bar between them.
    painter.drawPolygon(QPolygon({QPoint(e.Left, top + hc::kAxisEdgeRows),
                                  QPoint(e.Right - 1, top + hc::kAxisEdgeRows),
                                  QPoint((e.Left + e.Right) / 2, top)}));
    // An edge column from 10 to 20, with the right edge exclusive, gives triangles spanning x 10
    // to 19 with the apex and the bar at x 15.
    painter.drawPolygon(QPolygon({QPoint(e.Left, bottom - hc::kAxisEdgeRows),
                                  QPoint(e.Right - 1, bottom - hc::kAxisEdgeRows),
                                  QPoint((e.Left + e.Right) / 2, bottom)}));
    const int bar = (e.Left + e.Right) / 2;
    painter.drawLine(bar, top + hc::kAxisEdgeRows, bar, bottom - hc::kAxisEdgeRows);
    // The zero mark points into the plot from the axis line; the scale control is a diamond.
    const PixelRect z = m.ZeroColumn;
    const int zero = row(m.Zero);
    // The tip lies on the side facing the plot: the zero column's right edge on a left axis, and
    // its left edge on a right one.
    const int tip = left ? z.Right - 1 : z.Left;
    const int base = left ? z.Left : z.Right - 1;
    painter.drawPolygon(QPolygon({QPoint(base, zero - hc::kAxisMarkHalfRows),
                                  QPoint(base, zero + hc::kAxisMarkHalfRows), QPoint(tip, zero)}));
    const PixelRect s = m.ScaleColumn;
    const int sy = row(m.ScaleMark);
    const int sx = (s.Left + s.Right) / 2;
    // Without a brush the diamond is an outline, unlike the filled triangles.
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygon({QPoint(sx, sy - hc::kAxisMarkHalfRows), QPoint(s.Right - 1, sy),
                                  QPoint(sx, sy + hc::kAxisMarkHalfRows), QPoint(s.Left, sy)}));
}

void AxisControlTool::draw(QPainter& painter) {
    if (scene() == nullptr || axis_ >= scene()->axes().size())
        return;
    painter.save();
    const hc::AxisControlGeometry g = geometry();
    const hc::AxisMarks m = hc::axisMarks(model_, g);
    if (model_.flag(hc::AxisFlag::VisibleFrame)) {
        painter.setPen(colorOf(model_.props().Color));
        painter.setBrush(Qt::NoBrush);
        // With a pen, drawRect covers one pixel more than its width, so width - 1 keeps the frame
        // inside the plot.
        painter.drawRect(g.Plot.Left, row(m.Top), g.Plot.width() - 1, row(m.Bottom) - row(m.Top));
    }
    // Marks always, or only while the pointer is on the axis.
    if (model_.flag(hc::AxisFlag::VisibleMarker) || hovered_)
        drawMarks(painter, m);
    if (const auto rows = mouse_.viewfinderRows()) {
        const hc::AxisControlProperties& p = model_.props();
        QColor brush = colorOf(p.ZoomRectBrusColor);
        // Transparency is in per cent: 25 gives an alpha of 0.75.
        brush.setAlphaF((100 - p.ZoomRectTransparency) / 100.0);
        painter.setPen(colorOf(p.ZoomRectPenColor));
        painter.setBrush(brush);
        // The viewfinder spans both the label strip and the plot, whichever side the strip is on.
        const int left = std::min(g.LabelStrip.Left, g.Plot.Left);
        const int right = std::max(g.LabelStrip.Right, g.Plot.Right);
        painter.drawRect(left, rows->first, right - left - 1, rows->second - rows->first);
    }
    // Restoring undoes the pen and brush changes for whatever the painter draws next.
    painter.restore();
}

} // namespace harvik::gui::chart
