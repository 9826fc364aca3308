/*
 * Turns the chart's mouse events into one action at a time. A press that the rules allow picks the
 * action and records the plot, rules, button and press point. Moves update the current point and
 * drive the drag, and the release of the same button finishes the action. Strip drags and zooms
 * call the scroll model directly, while deselection, a new selection, the context menu and
 * repaints come back in the outcome for the chart to carry out.
 */
#include "chart/chart_mouse_actions.h"

#include <algorithm>
#include <cstdlib>

namespace harvik::chart {
namespace {

// The strip shares the plot's columns and lies directly below it: Plot.Bottom is its first row and
// StripBottom is just past its last.
bool inStrip(int x, int y, const ChartActionGeometry& g) {
    return x >= g.Plot.Left && x < g.Plot.Right && y >= g.Plot.Bottom && y < g.StripBottom;
}

// The middle button may always zoom (a click goes to kOneToOneStep); a press with no button never
// does.
bool zoomAllowed(MouseButton button, const ChartActionRules& rules) {
    switch (button) {
    case MouseButton::Left:
        return rules.ZoomIn;
    case MouseButton::Right:
        return rules.ZoomOut;
    case MouseButton::Middle:
        return true;
    case MouseButton::None:
        break;
    }
    return false;
}

} // namespace

// Tests the strip before the Ctrl zoom, as press does. The two areas cannot overlap because the
// strip starts at Plot.Bottom.
const char* ChartMouseActions::cursorAt(int x, int y, Modifiers mods, const ChartActionGeometry& g,
                                        const ChartActionRules& rules) {
    if (!rules.Enabled)
        return "";
    if (rules.Scroll && inStrip(x, y, g))
        return "SIZE_WE";
    if (mods.Ctrl && rules.Zoom && g.Plot.contains(x, y))
        return "MOVE_REF_PT";
    return "";
}

// Maps x linearly from the plot's columns onto axisMin ... axisMax and tests the result against
// sigMin ... sigMax. Example: Left 100, width 400 and x 300 give a fraction of 0.5, and an axis of
// 0 ... 10 gives 5. The max guards against an empty plot.
bool ChartMouseActions::inDataRange(int x) const {
    const double fraction = static_cast<double>(x - plot_.Left) / std::max(plot_.width(), 1);
    const double t = model_.axisMin() + fraction * (model_.axisMax() - model_.axisMin());
    return t >= model_.sigMin() && t <= model_.sigMax();
}

ChartActionOutcome ChartMouseActions::mouse(MouseEvent& event, const ChartActionGeometry& g,
                                            const ChartActionRules& rules) {
    ChartActionOutcome out;
    switch (event.Kind) {
    // A press during an action is ignored, so a second button cannot start another action; an Up
    // of any button other than the pressed one is ignored too.
    case MouseKind::Down:
        if (action_ == ChartAction::None && rules.Enabled)
            press(event, g, rules, out);
        break;
    case MouseKind::Move:
        move(event, out);
        break;
    case MouseKind::Up:
        if (event.Button == button_)
            release(event, out);
        break;
    case MouseKind::DoubleClick:
        break;
    }
    return out;
}

// Copies the geometry and rules at the press, and later moves and the release use these copies.
// The branches are tried in order, so a Ctrl press in the strip can only zoom, and a right press
// that matches nothing earlier becomes RightPress. Anything else leaves the event unhandled and
// action_ at None.
void ChartMouseActions::press(MouseEvent& e, const ChartActionGeometry& g,
                              const ChartActionRules& rules, ChartActionOutcome& out) {
    plot_ = g.Plot;
    rules_ = rules;
    press_ = current_ = {e.X, e.Y};
    button_ = e.Button;
    moved_ = false;
    const bool plain = !e.Mods.Ctrl && !e.Mods.Shift && !e.Mods.Alt;
    if (!e.Mods.Ctrl && rules.Scroll && inStrip(e.X, e.Y, g) &&
        (e.Button == MouseButton::Left || e.Button == MouseButton::Right)) {
        action_ = ChartAction::StripDrag;
        // The window start at the press: each move places the window relative to it, so the drag
        // is absolute rather than summed step by step.
        pressStart_ = model_.winStr();
    } else if (e.Mods.Ctrl && rules.Zoom && g.Plot.contains(e.X, e.Y) &&
               zoomAllowed(e.Button, rules)) {
        action_ = ChartAction::CtrlPress;
    } else if (plain && e.Button == MouseButton::Left && rules.Selection && model_.hasData() &&
               g.Plot.contains(e.X, e.Y) && inDataRange(e.X)) {
        action_ = ChartAction::SelectPress;
        // Any earlier selection is cleared at the press, before it is known whether a drag
        // follows.
        out.Deselect = true;
    } else if (e.Button == MouseButton::Right) {
        action_ = ChartAction::RightPress;
    } else {
        return;
    }
    e.Handled = true;
}

void ChartMouseActions::move(MouseEvent& e, ChartActionOutcome& out) {
    if (action_ == ChartAction::None)
        return;
    current_ = {e.X, e.Y};
    const int dx = e.X - press_.X;
    // Only horizontal motion counts, and once set, moved_ stays set even if the cursor returns to
    // the press column.
    moved_ = moved_ || dx != 0;
    e.Handled = true;
    switch (action_) {
    case ChartAction::StripDrag: {
        // The signal follows the cursor: dragging to the right shows earlier times.
        const double speed = button_ == MouseButton::Right ? kRightDragSpeed : 1;
        // Example: a plot width of 500 and dx of 50 give a shift of 0.1 window lengths with the
        // left button and 0.5 with the right.
        const double shift = static_cast<double>(dx) / std::max(plot_.width(), 1) * speed;
        model_.moveWindowTo(pressStart_ - shift * model_.winLen());
        break;
    }
    case ChartAction::CtrlPress:
        // A dx of 5 keeps the press a click; 6 or more turns it into a rectangle.
        if (std::abs(dx) >= kDragThreshold) {
            action_ = ChartAction::ZoomRect;
            out.Repaint = true;
        }
        break;
    case ChartAction::ZoomRect:
        out.Repaint = true;
        break;
    case ChartAction::SelectPress:
        if (std::abs(dx) >= kDragThreshold) {
            // The selection tool takes over from here. action_ returns to None, so later moves go
            // unhandled and the release finds nothing to finish.
            out.BeginSelection = std::pair{press_.X, e.X};
            action_ = ChartAction::None;
        }
        break;
    default:
        break;
    }
}

void ChartMouseActions::release(MouseEvent& e, ChartActionOutcome& out) {
    const ChartAction finished = action_;
    action_ = ChartAction::None;
    e.Handled = finished != ChartAction::None;
    switch (finished) {
    case ChartAction::CtrlPress:
        clickZoom();
        break;
    case ChartAction::ZoomRect:
        rectangleZoom();
        out.Repaint = true;
        break;
    case ChartAction::StripDrag:
        // A right press in the strip starts a fast drag; only if it never moved does it count as a
        // right click for the menu.
        if (button_ == MouseButton::Right && !moved_ && rules_.PopupMenu)
            out.OpenMenu = PixelPoint{e.X, e.Y};
        break;
    case ChartAction::RightPress:
        if (rules_.PopupMenu)
            out.OpenMenu = PixelPoint{e.X, e.Y};
        break;
    default:
        break;
    }
    button_ = MouseButton::None;
}

void ChartMouseActions::clickZoom() {
    // With no button, the step stays at the current zoomIndex. The press column is passed with
    // KeepPoint as a plot fraction: Left 100, width 400 and a press at 200 give 0.25.
    int step = model_.zoomIndex();
    if (button_ == MouseButton::Left)
        step = model_.zoomInTarget();
    else if (button_ == MouseButton::Right)
        step = model_.zoomOutTarget();
    else if (button_ == MouseButton::Middle)
        step = kOneToOneStep;
    const double x = static_cast<double>(press_.X - plot_.Left) / std::max(plot_.width(), 1);
    model_.applyStep(step, Placement::KeepPoint, x);
}

void ChartMouseActions::rectangleZoom() {
    const double width = std::abs(current_.X - press_.X);
    const double plotWidth = std::max(plot_.width(), 1);
    // zoomIndex must be a valid index into kZoomFactors.
    const double factor = kZoomFactors[static_cast<std::size_t>(model_.zoomIndex())];
    if (button_ == MouseButton::Middle) {
        clickZoom();
        return;
    }
    // The left button sizes by the rectangle's share of the plot and the right by its inverse:
    // factor 1, width 100 and plot 400 give nearestStep(0.25) and nearestStep(4).
    const int step = button_ == MouseButton::Left ? model_.nearestStep(factor * width / plotWidth)
                                                  : model_.nearestStep(factor * plotWidth / width);
    // The rectangle's middle column as a plot fraction: press 150, current 250, Left 100 and width
    // 400 give 0.25.
    const double middle = (press_.X + current_.X) / 2.0;
    model_.applyStep(step, Placement::AroundPoint, (middle - plot_.Left) / plotWidth);
}

bool ChartMouseActions::cancel() {
    // Only the zooming states are dropped; a strip drag or a selection press carries on.
    if (action_ != ChartAction::ZoomRect && action_ != ChartAction::CtrlPress)
        return false;
    action_ = ChartAction::None;
    button_ = MouseButton::None;
    return true;
}

// The edges are clamped to the plot, so a drag that leaves it ends at the plot's border; Right and
// Bottom may equal the plot's past-the-end values.
std::optional<PixelRect> ChartMouseActions::zoomRect() const {
    if (action_ != ChartAction::ZoomRect)
        return std::nullopt;
    const auto clampX = [&](int x) {
        return std::clamp(x, plot_.Left, plot_.Right);
    };
    const auto clampY = [&](int y) {
        return std::clamp(y, plot_.Top, plot_.Bottom);
    };
    return PixelRect{clampX(std::min(press_.X, current_.X)), clampY(std::min(press_.Y, current_.Y)),
                     clampX(std::max(press_.X, current_.X)),
                     clampY(std::max(press_.Y, current_.Y))};
}

} // namespace harvik::chart
