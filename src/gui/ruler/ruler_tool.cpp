/*
 * Implements the engine-angle ruler tool over a chart's time axis. Positions come from the owner's
 * RulerState combined with the scene's time mapping and plot rectangle, and every mouse edit
 * writes straight back into that state. Mouse handling works as a small state machine: a left
 * press on the strip or on a moment line starts a drag, moves update the state, and the release
 * ends it. Each of these steps calls OnChange and requests a repaint. Drawing rebuilds the list of
 * moment lines, and moment hit-testing reads that list, so only lines from the last drawing can be
 * grabbed.
 */
#include "gui/ruler/ruler_tool.h"

#include "gui/chart/chart_scene.h"
#include "ruler/messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::gui::ruler {

namespace rl = harvik::ruler;
using harvik::chart::MouseButton;
using harvik::chart::MouseEvent;
using harvik::chart::MouseKind;
using harvik::chart::PixelRect;

namespace {

// The strip's place below the plot's top when not set: room for a box docked above it.
constexpr int kDefaultTopOffset = 16;
// Passed to lineNear as how close the pointer's x must come to a moment line's pixel for that line
// to be picked.
constexpr double kMomentTolerance = 2;
constexpr double kNewPointHeight = 0.5;

} // namespace

// Takes the tool's visibility from the state, so a ruler stored as hidden starts hidden.
RulerTool::RulerTool(rl::RulerState& state) : state_(state) {
    ChartTool::setVisible(state_.Visible);
}

// Keeps the state's flag and the tool's own visibility in step; the constructor reads the flag
// back from the state.
void RulerTool::setVisible(bool visible) {
    state_.Visible = visible;
    ChartTool::setVisible(visible);
}

// Copies the scene's current time mapping: the value range and the pixel range it spans.
rl::TimePixels RulerTool::timePixels() const {
    const auto m = scene()->timeMapping();
    return {m.Minimum, m.Maximum, m.PixelStart, m.PixelEnd};
}

int RulerTool::stripTop() const {
    const PixelRect plot = scene()->plotRect();
    const double fraction = state_.boxes.valueBox.top;
    const int top = fraction >= 0 ? static_cast<int>(roundEvenToInt(fraction * scene()->height()))
                                  : plot.Top + kDefaultTopOffset;
    return std::clamp(top, plot.Top, std::max(plot.Top, plot.Bottom - rl::kStripHeight));
}

// Stores the inverse of stripTop's scaling. It is skipped on a zero-height chart, which avoids a
// division by zero and keeps the old fraction.
void RulerTool::setStripTop(int top) {
    if (scene()->height() > 0)
        state_.boxes.valueBox.top = static_cast<double>(top) / scene()->height();
}

// Widens the strip's fractional span outward to whole pixels, so the rectangle covers all of it.
PixelRect RulerTool::stripRect() const {
    const rl::StripSpan span = stripSpan(state_, timePixels());
    const int top = stripTop();
    return {static_cast<int>(std::floor(span.left)), top, static_cast<int>(std::ceil(span.right)),
            top + rl::kStripHeight};
}

// Cuts the strip's span to the plot's width and maps both edges back to angles. Returns nothing
// when no width is left or when either angle is not finite. The angles are ordered with min and
// max, so from < to whichever way angleAtPixel runs.
std::optional<RulerTool::Visible> RulerTool::visiblePart() const {
    const PixelRect plot = scene()->plotRect();
    const rl::TimePixels axis = timePixels();
    const rl::StripSpan span = stripSpan(state_, axis);
    Visible v;
    v.left = std::max(span.left, double(plot.Left));
    v.right = std::min(span.right, double(plot.Right));
    // Written as a negated test so that NaN edges are rejected too.
    if (!(v.left < v.right))
        return std::nullopt;
    const double a = angleAtPixel(state_, axis, v.left);
    const double b = angleAtPixel(state_, axis, v.right);
    v.from = std::min(a, b);
    v.to = std::max(a, b);
    if (!std::isfinite(v.from) || !std::isfinite(v.to))
        return std::nullopt;
    return v;
}

// Refreshes the signal window before any tool draws, so the ruler lays out against the current
// range. Without a callback the state keeps its previous window.
void RulerTool::paintStage(harvik::chart::PaintStage stage) {
    if (stage == harvik::chart::PaintStage::BeforeTools && OnSignalWindow)
        setSignalWindow(state_, OnSignalWindow());
}

// Works only while moment moves are enabled and the point lies inside the plot. The returned index
// points into lines_, the lines recorded by the last drawing.
std::optional<std::size_t> RulerTool::momentLineAt(int x, int y) const {
    if (!state_.EnabledValveTimeMove || !scene()->plotRect().contains(x, y))
        return std::nullopt;
    std::vector<double> pixels;
    pixels.reserve(lines_.size());
    for (const MomentLine& line : lines_)
        pixels.push_back(line.pixel);
    return rl::lineNear(pixels, x, kMomentTolerance);
}

// Every mouse edit ends here: the owner hears of it first, then a repaint is requested.
void RulerTool::changed() {
    if (OnChange)
        OnChange();
    requestRepaint();
}

void RulerTool::mouse(MouseEvent& event) {
    if (scene() == nullptr)
        return;
    const rl::TimePixels axis = timePixels();
    // While a drag runs, moves and the release are consumed here; other events fall through to the
    // hit-testing below.
    if (drag_ != Drag::None) {
        if (event.Kind == MouseKind::Move) {
            if (drag_ == Drag::Moment) {
                dragMomentTo(state_, moment_, angleAtPixel(state_, axis, event.X), event.Mods.Ctrl);
                scene()->wantedCursor = QStringLiteral("MOVE_WE");
            } else {
                // Strip drags are replayed from the state saved at the press: the state is reset
                // to pressed_ and the whole offset since the press is applied again, so rounding
                // in single moves cannot build up. The vertical fraction is carried across the
                // reset because it is handled separately by setStripTop.
                const double at = rl::fractionAtPixel(state_, axis, event.X);
                const double from = rl::fractionAtPixel(state_, axis, pressX_);
                const auto top = state_.boxes.valueBox.top;
                state_ = pressed_;
                state_.boxes.valueBox.top = top;
                if (zone_ == rl::StripZone::Move) {
                    moveStrip(state_, at - from);
                    setStripTop(pressTop_ + event.Y - pressY_);
                    scene()->wantedCursor = QStringLiteral("MOVE");
                } else {
                    // Ctrl continues the scale while resizing, but only on a continuous scale.
                    resizeEnd(state_,
                              zone_ == rl::StripZone::Start ? rl::RulerEnd::Start
                                                            : rl::RulerEnd::End,
                              at, event.Mods.Ctrl && state_.Scale == rl::RulerScale::rsContinuous);
                    scene()->wantedCursor = QStringLiteral("SIZE_WE");
                }
            }
            event.Handled = true;
            changed();
            return;
        }
        // The release ends either kind of drag; changed() runs once more so the owner sees the
        // final state.
        if (event.Kind == MouseKind::Up) {
            drag_ = Drag::None;
            event.Handled = true;
            changed();
            return;
        }
    }
    // Moment lines are hit-tested only off the strip, so the strip wins where the two overlap.
    const rl::StripZone zone = stripZoneAt(stripSpan(state_, axis), stripTop(), event.X, event.Y);
    const auto line = zone == rl::StripZone::None ? momentLineAt(event.X, event.Y) : std::nullopt;
    // A right release opens the popup only if the right press also landed on the strip. The flag
    // is cleared on every right release, whether or not the popup opened.
    if (event.Kind == MouseKind::Up && event.Button == MouseButton::Right) {
        event.Handled = rightPressed_ && zone != rl::StripZone::None;
        if (event.Handled && OnPopupMenu)
            OnPopupMenu(event.X, event.Y);
        rightPressed_ = false;
        return;
    }
    // Events that miss both the strip and every moment line stay unhandled and are left for other
    // tools.
    if (zone == rl::StripZone::None && !line)
        return;
    event.Handled = true;
    if (line) {
        scene()->wantedCursor = QStringLiteral("MOVE_WE");
        // A left press on a moment line starts a moment drag from the line's position and moment
        // and from the angle under the pointer.
        if (event.Kind == MouseKind::Down && event.Button == MouseButton::Left) {
            const rl::MomentMark& mark = lines_[*line].mark;
            moment_ = rl::beginMomentDrag(mark.position, mark.moment,
                                          angleAtPixel(state_, axis, event.X));
            drag_ = Drag::Moment;
        }
        return;
    }
    scene()->wantedCursor =
        zone == rl::StripZone::Move ? QStringLiteral("MOVE") : QStringLiteral("SIZE_WE");
    switch (event.Kind) {
    case MouseKind::Down:
        if (event.Button == MouseButton::Right) {
            rightPressed_ = true;
        } else if (event.Button == MouseButton::Left) {
            // A left press saves everything the strip drag replays from: the zone grabbed, the
            // whole state, the pointer and the strip's top.
            drag_ = Drag::Strip;
            zone_ = zone;
            pressed_ = state_;
            pressX_ = event.X;
            pressY_ = event.Y;
            pressTop_ = stripTop();
            bringToTop();
        }
        break;
    case MouseKind::DoubleClick:
        // Alt and Ctrl are forwarded to addControlPoint; on success, the next line sets the last
        // entry of points.
        if (addControlPoint(state_, angleAtPixel(state_, axis, event.X), event.Mods.Alt,
                            event.Mods.Ctrl)) {
            // Without an axis a point keeps its relative height: it starts mid-plot.
            state_.points.back().value = kNewPointHeight;
            changed();
        }
        break;
    default:
        break;
    }
}

// Uses the same precedence as mouse(). A moment drag, or a moment line off the strip, gives the
// moment hint. A strip drag, or any strip zone, gives the strip hint. Otherwise the request is
// left unhandled.
void RulerTool::hint(harvik::chart::HintRequest& request) {
    if (scene() == nullptr)
        return;
    if (drag_ == Drag::Moment || (drag_ == Drag::None &&
                                  stripZoneAt(stripSpan(state_, timePixels()), stripTop(),
                                              request.X, request.Y) == rl::StripZone::None &&
                                  momentLineAt(request.X, request.Y))) {
        request.Text = std::string(rl::text::kMomentLineHint);
        request.Handled = true;
        return;
    }
    if (drag_ == Drag::Strip || stripZoneAt(stripSpan(state_, timePixels()), stripTop(), request.X,
                                            request.Y) != rl::StripZone::None) {
        request.Text = std::string(rl::text::kStripHint);
        request.Handled = true;
    }
}

// lines_ is emptied first, so hit-testing never finds lines from an earlier drawing when the strip
// is out of view. The status text is drawn even then.
void RulerTool::draw(QPainter& painter) {
    lines_.clear();
    if (scene() == nullptr)
        return;
    const auto visible = visiblePart();
    if (visible) {
        drawZones(painter, *visible);
        drawDeadCentres(painter, *visible);
        drawMoments(painter, *visible);
        drawStrip(painter, *visible);
        drawScale(painter, *visible);
        drawSpeed(painter, *visible);
    }
    drawStatus(painter);
}

} // namespace harvik::gui::ruler
