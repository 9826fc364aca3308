/*
 * Turns mouse events over an axis control into direct changes of that control. axisMarks places
 * the band, zero mark and scale control in pixel rows and columns, axisZoneAt tests a point
 * against them, and axisZoneCursor and axisZoneHint describe each zone while hovering.
 * AxisControlMouse passes each event to press, move or release. A press chooses a drag kind and
 * records the press point, button and modifiers, plus a group of peer axes for Ctrl drags; move
 * then follows the drag and release clears it. Release completes the click-like drags and, when no
 * drag is running, turns a right click on the label strip or zero mark into a menu request in the
 * outcome.
 */
#include "chart/axis_control_mouse.h"

#include "chart/axis_control_commands.h"
#include "util/eng_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace harvik::chart {
namespace {

// Appended only to the zero mark and scale control hints when action groups are enabled.
constexpr std::string_view kGroupHint = ". Применить ко всем - удерживайте Ctrl";
// Zooming on the label strip takes Alt; many desktops move windows with Alt+drag, so Shift does
// the same there.
constexpr const char* kLabelZoomKeys = "Alt (Shift)";

// Either modifier counts. press uses this test to tell a zoom click from a plain label press that
// is passed on.
bool labelZoomHeld(const Modifiers& mods) {
    return mods.Alt || mods.Shift;
}

// Half-open in x: Right itself lies outside, so neighbouring mark columns never both claim a
// pixel.
bool inColumn(const PixelRect& r, int x) {
    return x >= r.Left && x < r.Right;
}

// printf-style text of one number.
std::string printed(const char* pattern, double value) {
    char buffer[160];
    // Formats one double into a fixed 160-byte buffer; snprintf cuts off longer text there.
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Replaces each %s, left to right, with the next argument. Once the arguments run out, further %s
// stay literal, e.g. ("(%s, %s)", {"Up"}) gives "(Up, %s)".
std::string substituted(std::string_view pattern, std::initializer_list<std::string> args) {
    std::string out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' &&
            arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string key(AxisKeyAction action, int arg = 0) {
    return keyTextOf(action, arg);
}

double percentOf(const AxisControlGeometry& g, int y) {
    const int h = g.Plot.height();
    // Percent of the plot height from its top, e.g. row 150 in a plot spanning 100..300 gives 25.
    // Rows outside the plot fall below 0 or above 100, and a zero-height plot gives 0.
    return h > 0 ? 100.0 * (y - g.Plot.Top) / h : 0;
}

// Drift moved so that `value`, shown at `row` before `change`, is shown there again after it.
template <typename Change>
void keepValueAt(AxisControl& tool, const AxisControlGeometry& g, double row, Change change) {
    // The change must run between the two reads, which is why it is passed as a callable. E.g. a
    // value of 40 before and 25 after raises the drift by 15.
    const double before = axisMapping(tool, g).valueAt(row);
    change();
    const double after = axisMapping(tool, g).valueAt(row);
    tool.setDrift(tool.props().Drift + before - after);
}

} // namespace

AxisMarks axisMarks(const AxisControl& tool, const AxisControlGeometry& g) {
    AxisMarks m;
    const PixelRect& plot = g.Plot;
    // Start and end positions are percents of the plot height, e.g. plot 100..300 with positions
    // 25 and 75 gives Top 150 and Bottom 250. Scale 1 puts ScaleMark exactly on Top.
    m.Top = plot.Top + plot.height() * tool.props().StartPosition / 100;
    m.Bottom = plot.Top + plot.height() * tool.props().EndPosition / 100;
    const double h = m.height();
    m.Zero = tool.Inverted ? m.Bottom - tool.props().Shift * h : m.Top + tool.props().Shift * h;
    m.ScaleMark = (m.Top + m.Bottom) / 2 - tool.props().Scale * h / 2;
    // The columns cover the band in whole pixels, with one extra row below it.
    const int top = static_cast<int>(std::floor(m.Top));
    const int bottom = static_cast<int>(std::ceil(m.Bottom)) + 1;
    const auto column = [&](int left) {
        return PixelRect{left, top, left + kAxisMarkWidth, bottom};
    };
    // On a left axis the edge column lies just outside the plot and the zero and scale columns
    // step inward. A right axis mirrors that order.
    if (tool.props().Layout == AxisLayout::alLeft) {
        m.AxisX = plot.Left;
        m.EdgeColumn = column(plot.Left - kAxisMarkWidth);
        m.ZeroColumn = column(plot.Left);
        m.ScaleColumn = column(plot.Left + kAxisMarkWidth);
    } else {
        m.AxisX = plot.Right;
        m.EdgeColumn = column(plot.Right);
        m.ZeroColumn = column(plot.Right - kAxisMarkWidth);
        m.ScaleColumn = column(plot.Right - 2 * kAxisMarkWidth);
    }
    return m;
}

AxisMapping axisMapping(const AxisControl& tool, const AxisControlGeometry& g) {
    const AxisMarks m = axisMarks(tool, g);
    const AxisLimits l = tool.limits();
    // Minimum maps to Bottom and Maximum to Top; an inverted axis swaps the two.
    return tool.Inverted ? AxisMapping{l.Minimum, l.Maximum, m.Top, m.Bottom}
                         : AxisMapping{l.Minimum, l.Maximum, m.Bottom, m.Top};
}

AxisZone axisZoneAt(const AxisControl& tool, const AxisControlGeometry& g, int x, int y) {
    const AxisMarks m = axisMarks(tool, g);
    const double row = y;
    // Rows more than kAxisMarkHalfRows beyond the band are rejected first. The scale control then
    // takes precedence over every other zone.
    if (row < m.Top - kAxisMarkHalfRows || row > m.Bottom + kAxisMarkHalfRows)
        return AxisZone::None;
    const bool inBand = row >= m.Top && row <= m.Bottom;
    const bool edgeColumn = inColumn(m.EdgeColumn, x) && inBand;
    if (inColumn(m.ScaleColumn, x) && std::fabs(row - m.ScaleMark) <= kAxisMarkHalfRows)
        return AxisZone::ScaleControl;
    // In the edge column, band 150..250 gives a top edge on rows 150..155, the body on 156..243
    // and the bottom edge on 244..250. A band shorter than twice kAxisEdgeRows has no body rows.
    if (edgeColumn && row < m.Top + kAxisEdgeRows)
        return AxisZone::TopEdge;
    if (edgeColumn && row < m.Bottom - kAxisEdgeRows)
        return AxisZone::Body;
    if (edgeColumn)
        return AxisZone::BottomEdge;
    if (inColumn(m.ZeroColumn, x) && std::fabs(row - m.Zero) <= kAxisMarkHalfRows)
        return AxisZone::ZeroMark;
    if (inColumn(g.LabelStrip, x) && inBand)
        return AxisZone::LabelStrip;
    return AxisZone::None;
}

std::string_view axisZoneCursor(AxisZone zone, Modifiers mods) {
    switch (zone) {
    case AxisZone::ScaleControl:
        return "MARKER_SCALE";
    case AxisZone::TopEdge:
        return "MARKER_UP";
    case AxisZone::Body:
        // Shift is tested before Ctrl, as in press and release, so holding both gives the Shift
        // cursor and the Shift action.
        return mods.Shift ? "MAXIMIZE_AXISV" : mods.Ctrl ? "MINIMIZE_AXISV" : "MARKER_MOVE";
    case AxisZone::BottomEdge:
        return "MARKER_DOWN";
    case AxisZone::ZeroMark:
        return mods.Shift ? "MARKER_DRIFT" : "MARKER_SHIFT";
    case AxisZone::LabelStrip:
        return labelZoomHeld(mods) ? "ZOOM_AXISV_START" : "";
    case AxisZone::None:
        break;
    }
    return "";
}

std::string axisZoneHint(const AxisControl& tool, AxisZone zone, Modifiers mods) {
    using A = AxisKeyAction;
    const std::string group =
        tool.props().EnabledActionGroup ? std::string(kGroupHint) : std::string();
    switch (zone) {
    case AxisZone::TopEdge:
        return substituted("Переместить верхнюю границу оси (%s, %s)",
                           {key(A::TopEdge, -1), key(A::TopEdge, 1)});
    case AxisZone::BottomEdge:
        return substituted("Переместить нижнюю границу оси (%s, %s)",
                           {key(A::BottomEdge, -1), key(A::BottomEdge, 1)});
    case AxisZone::Body:
        if (mods.Shift)
            return "Развернуть выбранную ось на весь экран или восстановить предыдущий размер оси";
        if (mods.Ctrl)
            return "Свернуть выбранную ось или восстановить предыдущий размер оси";
        return substituted("Переместить ось (%s, %s). Растянуть ось - двойной щелчок. Развернуть "
                           "/ свернуть ось - щелчок + Shift / Ctrl",
                           {key(A::MoveBand, -1), key(A::MoveBand, 1)});
    // ZeroItem 11 and 15 are the -50% and +50% drift rows, the drift items that have keys.
    case AxisZone::ZeroMark:
        return substituted("Всплывающее меню - щелчок правой кнопкой. Сместить ноль в пределах "
                           "оси (%s, %s). Сдвинуть ноль (%s, %s)",
                           {key(A::ShiftStep, 1), key(A::ShiftStep, -1), key(A::ZeroItem, 11),
                            key(A::ZeroItem, 15)}) +
               group;
    case AxisZone::ScaleControl:
        return substituted("Увеличить / уменьшить масштаб ([+] %s, 1:1 %s, [-] %s)",
                           {key(A::ScaleIn), key(A::ScaleOne), key(A::ScaleOut)}) +
               group;
    case AxisZone::LabelStrip:
        return substituted("Всплывающее меню - щелчок правой кнопкой. Увеличить - щелчок левой "
                           "кнопкой + %s. Уменьшить - щелчок правой кнопкой + %s",
                           {kLabelZoomKeys, kLabelZoomKeys});
    case AxisZone::None:
        break;
    }
    return {};
}

AxisMouseOutcome AxisControlMouse::mouse(AxisControl& tool, const MouseEvent& event,
                                         const AxisControlGeometry& geometry,
                                         const AxisPeers& peers, std::int64_t timeMs) {
    switch (event.Kind) {
    case MouseKind::Down:
    case MouseKind::DoubleClick:
        // Double clicks go through press like single presses; the body's own double click is timed
        // from timeMs instead.
        return press(tool, event, geometry, peers, timeMs);
    case MouseKind::Move:
        return move(tool, event, geometry);
    case MouseKind::Up:
        return release(tool, event, geometry, peers);
    }
    return {};
}

bool AxisControlMouse::cancel() {
    // Only a viewfinder can be cancelled. Other drags get false and keep running until release.
    if (drag_ != AxisDrag::Viewfinder)
        return false;
    drag_ = AxisDrag::None;
    group_.clear();
    return true;
}

std::optional<std::pair<int, int>> AxisControlMouse::viewfinderRows() const {
    if (drag_ != AxisDrag::Viewfinder)
        return std::nullopt;
    // Top row first, whichever way the drag went.
    return std::pair{std::min(press_.Y, current_.Y), std::max(press_.Y, current_.Y)};
}

void AxisControlMouse::startGroup(AxisControl& tool, const AxisPeers& peers, ActionGroup action) {
    // The group always starts with the tool itself, so move can copy values to group_ uniformly.
    // Peers join only when Ctrl was held at the press and the group option is enabled on both the
    // tool and the peer; only then does OnGroupEvent fire.
    group_ = {&tool};
    if (!pressMods_.Ctrl || !tool.props().EnabledActionGroup)
        return;
    for (AxisControl* t : peers.Visible)
        if (t != &tool && t->props().EnabledActionGroup)
            group_.push_back(t);
    if (tool.Events.OnGroupEvent)
        tool.Events.OnGroupEvent(tool, group_, action);
}

AxisMouseOutcome AxisControlMouse::press(AxisControl& tool, const MouseEvent& e,
                                         const AxisControlGeometry& g, const AxisPeers& peers,
                                         std::int64_t timeMs) {
    // A press during a running drag, on a disabled tool or outside every zone is not handled.
    if (drag_ != AxisDrag::None || !tool.Enabled)
        return {};
    const AxisZone zone = axisZoneAt(tool, g, e.X, e.Y);
    if (zone == AxisZone::None)
        return {};
    button_ = e.Button;
    pressMods_ = e.Mods;
    press_ = current_ = {e.X, e.Y};
    AxisMouseOutcome out{true, std::string(axisZoneCursor(zone, e.Mods))};
    // A modified press on the label strip starts a zoom click with any button. The button is kept
    // so release can choose between zooming in, zooming out and resetting.
    if (zone == AxisZone::LabelStrip && labelZoomHeld(e.Mods)) {
        drag_ = AxisDrag::ZoomClick;
        return out;
    }
    // Other right and middle presses wait for their release (the menus).
    if (e.Button != MouseButton::Left)
        return out;
    switch (zone) {
    case AxisZone::ScaleControl:
        drag_ = AxisDrag::Scale;
        startGroup(tool, peers, ActionGroup::agScale);
        break;
    case AxisZone::TopEdge:
        drag_ = AxisDrag::TopEdge;
        break;
    case AxisZone::BottomEdge:
        drag_ = AxisDrag::BottomEdge;
        break;
    case AxisZone::Body: {
        // A second body press within kAxisDoubleClickMs arranges at once (0 with Shift, 1 with
        // Ctrl, otherwise 3) and starts no drag. Resetting lastBodyPress_ stops a third press from
        // counting as another double click.
        const bool second = lastBodyPress_ && timeMs - *lastBodyPress_ < kAxisDoubleClickMs;
        if (second) {
            lastBodyPress_.reset();
            Arrange(tool, e.Mods.Shift ? 0 : e.Mods.Ctrl ? 1 : 3, peers.Visible);
            return out;
        }
        lastBodyPress_ = timeMs;
        if (e.Mods.Shift || e.Mods.Ctrl) {
            drag_ = AxisDrag::BodyClick;
        } else {
            drag_ = AxisDrag::Body;
            // grab_ keeps the pointer's offset inside the band, so the band does not jump its
            // start to the pointer. E.g. a press at 40 % on a band starting at 30 % keeps 10.
            grab_ = percentOf(g, e.Y) - tool.props().StartPosition;
        }
        break;
    }
    case AxisZone::ZeroMark:
        if (e.Mods.Shift) {
            drag_ = AxisDrag::Drift;
            // A drift drag is measured from the press, so the drift at that moment is kept.
            startDrift_ = tool.props().Drift;
            startGroup(tool, peers, ActionGroup::agDrift);
        } else {
            drag_ = AxisDrag::Shift;
            startGroup(tool, peers, ActionGroup::agShift);
        }
        break;
    case AxisZone::LabelStrip:
        // A plain press on the labels leaves the event to the tools below.
        return {};
    case AxisZone::None:
        break;
    }
    // A body click changes nothing until release, so it gets no value hint.
    if (drag_ != AxisDrag::BodyClick && drag_ != AxisDrag::None)
        out.Hint = dragHint(tool);
    return out;
}

AxisMouseOutcome AxisControlMouse::move(AxisControl& tool, const MouseEvent& e,
                                        const AxisControlGeometry& g) {
    // Updated on every move, with or without a drag, so viewfinderZoomsIn and viewfinderRows see
    // the latest row.
    current_ = {e.X, e.Y};
    if (drag_ == AxisDrag::None) {
        const AxisZone zone = axisZoneAt(tool, g, e.X, e.Y);
        return {false, std::string(axisZoneCursor(zone, e.Mods)), axisZoneHint(tool, zone, e.Mods)};
    }
    const AxisMarks m = axisMarks(tool, g);
    const double h = m.height();
    const double y = e.Y;
    const auto toGroup = [this](auto set) {
        for (AxisControl* t : group_)
            set(*t);
    };
    switch (drag_) {
    case AxisDrag::TopEdge:
        tool.moveTopEdge(percentOf(g, e.Y));
        break;
    case AxisDrag::BottomEdge:
        tool.moveBottomEdge(percentOf(g, e.Y));
        break;
    case AxisDrag::Body:
        tool.moveBandTo(percentOf(g, e.Y) - grab_);
        break;
    case AxisDrag::Shift:
        if (h > 0) {
            // The pointer's fraction of the band, from the top or, when inverted, from the bottom.
            // Row 175 in band 150..250 gives 0.25, or 0.75 when inverted. The group copies the
            // value the tool holds after setShift.
            const double shift = tool.Inverted ? (m.Bottom - y) / h : (y - m.Top) / h;
            tool.setShift(shift);
            toGroup([&](AxisControl& t) { t.setShift(tool.props().Shift); });
        }
        break;
    case AxisDrag::Drift:
        if (h > 0) {
            // Moving by the band's height drifts by one axis span, e.g. 50 rows down on a 100-row
            // band with span 200 adds 100 to the press drift. An inverted axis subtracts it
            // instead.
            const double moved = (y - press_.Y) * tool.limits().span() / h;
            tool.setDrift(startDrift_ + (tool.Inverted ? -moved : moved));
            toGroup([&](AxisControl& t) { t.setDrift(tool.props().Drift); });
        }
        break;
    case AxisDrag::Scale:
        if (h > 0) {
            // Inverse of the ScaleMark formula: the pointer on Top gives 1, on the band centre 0,
            // and above Top more than 1.
            tool.setScale((m.Top + m.Bottom - 2 * y) / h);
            toGroup([&](AxisControl& t) { t.setScale(tool.props().Scale); });
        }
        break;
    case AxisDrag::ZoomClick:
        // The viewfinder starts only after kAxisViewfinderThreshold rows of vertical movement and
        // only with the viewfinder flag on. Otherwise the zoom click stays a click.
        if (std::abs(e.Y - press_.Y) >= kAxisViewfinderThreshold &&
            tool.flag(AxisFlag::VisibleZoomViewfinder))
            drag_ = AxisDrag::Viewfinder;
        break;
    case AxisDrag::BodyClick:
    case AxisDrag::Viewfinder:
    case AxisDrag::None:
        break;
    }
    AxisMouseOutcome out{true};
    if (drag_ == AxisDrag::Viewfinder)
        out.Cursor = viewfinderZoomsIn() ? "ZOOM_AXISV_IN" : "ZOOM_AXISV_OUT";
    out.Hint = dragHint(tool);
    return out;
}

AxisMouseOutcome AxisControlMouse::release(AxisControl& tool, const MouseEvent& e,
                                           const AxisControlGeometry& g, const AxisPeers& peers) {
    // The drag and group are taken and reset first, so every release ends them, even on the early
    // returns below.
    const AxisDrag drag = drag_;
    drag_ = AxisDrag::None;
    group_.clear();
    const AxisZone zone = axisZoneAt(tool, g, e.X, e.Y);
    const AxisControlProperties& p = tool.props();
    AxisMouseOutcome out{true};
    switch (drag) {
    case AxisDrag::BodyClick:
        // Acts only if the pointer is released still over the body, so moving off before releasing
        // abandons the click.
        if (zone == AxisZone::Body)
            Arrange(tool, pressMods_.Shift ? 0 : 1, peers.Visible);
        return out;
    case AxisDrag::ZoomClick:
        // Middle resets drift and scale. Left divides the scale by 1.5 and right multiplies it,
        // and the value under the pressed row stays on that row.
        if (button_ == MouseButton::Middle) {
            tool.setDrift(0);
            tool.setScale(1);
        } else {
            const double factor = button_ == MouseButton::Left ? 1 / 1.5 : 1.5;
            keepValueAt(tool, g, press_.Y, [&] { tool.setScale(p.Scale * factor); });
        }
        return out;
    case AxisDrag::Viewfinder: {
        const AxisMarks m = axisMarks(tool, g);
        if (!(m.height() > 0))
            return out;
        // Dragging down multiplies Scale by dragged / height, e.g. 50 rows on a 200-row band turns
        // 1 into 0.25; dragging up uses the reciprocal ratio. Drift then moves the value from the
        // viewfinder's centre to the band's centre.
        const double dragged = std::abs(current_.Y - press_.Y);
        const double centreRow = (current_.Y + press_.Y) / 2.0;
        const double centreValue = axisMapping(tool, g).valueAt(centreRow);
        tool.setScale(viewfinderZoomsIn() ? dragged * p.Scale / m.height()
                                          : m.height() * p.Scale / dragged);
        const double shown = axisMapping(tool, g).valueAt((m.Top + m.Bottom) / 2);
        tool.setDrift(p.Drift + centreValue - shown);
        return out;
    }
    case AxisDrag::None:
        break;
    default:
        return out;
    }
    // Only a right release with no drag can open a menu. Any other release without a drag is
    // reported unhandled.
    if (e.Button != MouseButton::Right)
        return {};
    // The menu itself is only requested through the outcome; the popup handler runs first as a
    // notification.
    if (zone == AxisZone::LabelStrip && p.EnabledBasicPM) {
        if (tool.Events.OnBasicPopupMenu)
            tool.Events.OnBasicPopupMenu(tool);
        out.OpenMenu = AxisMenu::Basic;
    } else if (zone == AxisZone::ZeroMark && p.EnabledZeroPM) {
        if (tool.Events.OnZeroPopupMenu)
            tool.Events.OnZeroPopupMenu(tool);
        out.OpenMenu = AxisMenu::Zero;
    } else {
        return {};
    }
    out.MenuAt = {e.X, e.Y};
    return out;
}

std::string AxisControlMouse::dragHint(const AxisControl& tool) const {
    const AxisControlProperties& p = tool.props();
    switch (drag_) {
    case AxisDrag::TopEdge:
    case AxisDrag::BottomEdge:
        return printed("Относительная высота оси %.0f %%", tool.band().height());
    case AxisDrag::Body:
        return printed("Относительное положение центра оси %.0f %%", tool.band().centre());
    case AxisDrag::Shift:
        return printed("Относительное смещение нуля %.0f %%", p.Shift * 100);
    case AxisDrag::Drift:
        return "Абсолютный сдвиг нуля " +
               formatGrouped(p.Drift, 3, tool.DecimalSeparator, tool.GroupSeparator);
    case AxisDrag::Scale:
        // Scale is shown as 100 / Scale percent, e.g. Scale 0.25 reads as 400 %.
        return printed("Масштаб %.0f %%", 100 / p.Scale);
    default:
        return {};
    }
}

} // namespace harvik::chart
