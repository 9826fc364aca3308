/*
 * Implements the selection band. Its range is kept in axis values (lower_, upper_) and its edges
 * in pixels (leftPx_, rightPx_), and only one of the two drives the other at a time. Outside a
 * drag, updateEdges derives the pixels from the values; during a drag the pixels lead, and
 * valuesFromEdges derives the values after each move. A press on a handle starts a drag through
 * selectPixels, moves go through dragTo, and release ends it, dropping a selection narrower than
 * kMinimumWidth. Keys step an edge by a hundredth of the visible span or select a range through
 * setSelection. selectionBand and blendSelection compute the drawing geometry and colours.
 */
#include "chart/selection_model.h"

#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace harvik::chart {
namespace {

// Far beyond any screen, well inside int.
constexpr double kPixelLimit = 1e9;

// NaN maps to pixel 0, and huge or infinite values are clamped to ±1e9 before rounding, which
// keeps the int conversion in range.
int pixelOf(const AxisMapping& axis, double value) {
    const double p = axis.pixelOf(value);
    if (std::isnan(p))
        return 0;
    return static_cast<int>(roundEvenToInt(std::clamp(p, -kPixelLimit, kPixelLimit)));
}

enum class KeyAction : std::uint8_t {
    LowerDown,
    LowerUp,
    UpperUp,
    UpperDown,
    SelectVisible,
    SelectFull,
    Deselect
};

struct KeyBinding {
    int key;
    bool shift;
    bool ctrl;
    KeyAction action;
};

// Shift with the arrows moves the lower value, Ctrl with the arrows the upper one. Ctrl+A selects
// the full range, Ctrl+Shift+A the visible one, and Ctrl+Shift+D deselects. Modifiers must match
// exactly, so Ctrl+Shift+Left matches nothing.
constexpr KeyBinding kKeys[] = {
    {keys::Left, true, false, KeyAction::LowerDown},
    {keys::Right, true, false, KeyAction::LowerUp},
    {keys::Right, false, true, KeyAction::UpperUp},
    {keys::Left, false, true, KeyAction::UpperDown},
    {SelectionModel::kKeyA, true, true, KeyAction::SelectVisible},
    {SelectionModel::kKeyA, false, true, KeyAction::SelectFull},
    {SelectionModel::kKeyD, true, true, KeyAction::Deselect},
};

const KeyBinding* bindingOf(const KeyEvent& event) {
    // With Alt held, no key is bound.
    if (event.Mods.Alt)
        return nullptr;
    const auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyBinding& b) {
        return b.key == event.Key && b.shift == event.Mods.Shift && b.ctrl == event.Mods.Ctrl;
    });
    return it != std::end(kKeys) ? &*it : nullptr;
}

// These two actions also work while nothing is selected.
bool selectsByItself(KeyAction action) {
    return action == KeyAction::SelectVisible || action == KeyAction::SelectFull;
}

} // namespace

void SelectionModel::fire(const std::function<void()>& event) const {
    if (event)
        event();
}

void SelectionModel::setSelection(bool show, double a, double b) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // With show false an unchanged range does nothing; with show true the events fire even for the
    // same range. When show turns the selection on, OnChangeSelected fires before Repaint and
    // OnChange.
    if (!show && lo == lower_ && hi == upper_)
        return;
    lower_ = lo;
    upper_ = hi;
    if (show && !selected_) {
        selected_ = true;
        fire(OnChangeSelected);
    }
    if (selected_)
        fire(Repaint);
    fire(OnChange);
}

void SelectionModel::valuesFromEdges(const AxisMapping& bottom) {
    const double a = bottom.valueAt(leftPx_);
    const double b = bottom.valueAt(rightPx_);
    // Sorted again so that lower_ <= upper_, whichever way the axis maps pixels to values.
    lower_ = std::min(a, b);
    upper_ = std::max(a, b);
}

void SelectionModel::selectPixels(int x1, int x2, const AxisMapping& bottom) {
    leftPx_ = std::min(x1, x2);
    rightPx_ = std::max(x1, x2);
    // The edge at x2 follows the mouse: x1 < x2 moves the right edge, and equal pixels give
    // LeftEdge. OnChangeSelected fires even if the selection already existed.
    dragMode_ = x1 < x2 ? SelectionDrag::RightEdge : SelectionDrag::LeftEdge;
    dragByHandle_ = false;
    dragOffset_ = 0;
    valuesFromEdges(bottom);
    selected_ = true;
    fire(OnChangeSelected);
    fire(Repaint);
}

void SelectionModel::deselect() {
    if (!selected_)
        return;
    // lower_ and upper_ are kept, so a later setSelection with show false compares against them.
    selected_ = false;
    fire(Repaint);
    fire(OnChangeSelected);
    fire(OnChange);
}

void SelectionModel::setFullRange(double lo, double hi) {
    fullLower_ = lo;
    fullUpper_ = hi;
}

void SelectionModel::updateEdges(const AxisMapping& bottom) {
    if (dragging())
        return; // the edges are the truth while the mouse moves them
    const int a = pixelOf(bottom, lower_);
    const int b = pixelOf(bottom, upper_);
    leftPx_ = std::min(a, b);
    rightPx_ = std::max(a, b);
}

std::optional<PixelRect> SelectionModel::handleRect(SelectionHandle handle,
                                                    const PixelRect& plot) const {
    if (!selected_ || handle == SelectionHandle::None)
        return std::nullopt;
    const int edge = handle == SelectionHandle::Left ? leftPx_ : rightPx_;
    if (edge < plot.Left || edge > plot.Right)
        return std::nullopt;
    // The left box starts one pixel left of its edge and the right box ends one pixel past its
    // edge: edge 100 gives 99 to 107 for the left handle and 93 to 101 for the right.
    const int left = handle == SelectionHandle::Left ? edge - 1 : edge - (kHandleWidth - 1);
    return PixelRect{left, plot.Bottom, left + kHandleWidth, plot.Bottom + kHandleHeight};
}

SelectionHandle SelectionModel::handleAt(int x, int y, const PixelRect& plot) const {
    // Right is tested first, so it wins where the two boxes overlap.
    for (const SelectionHandle h : {SelectionHandle::Right, SelectionHandle::Left})
        if (const auto r = handleRect(h, plot); r && r->contains(x, y))
            return h;
    return SelectionHandle::None;
}

void SelectionModel::press(MouseEvent& event, const SelectionView& view, bool& cursor) {
    // Edges are refreshed from the values first, because the axis may have scrolled or zoomed
    // since the last paint.
    updateEdges(view.Bottom);
    const SelectionHandle handle = handleAt(event.X, event.Y, view.Plot);
    if (handle == SelectionHandle::None)
        return;
    cursor = true;
    const int grabbed = handle == SelectionHandle::Left ? leftPx_ : rightPx_;
    // The other edge stays where it is; the grabbed one follows the mouse.
    if (handle == SelectionHandle::Left) {
        // The grabbed edge is passed second, and dragMode_ is set again after the call: for a
        // zero-width selection selectPixels would pick LeftEdge even when the right handle was
        // grabbed.
        selectPixels(rightPx_, leftPx_, view.Bottom);
        dragMode_ = SelectionDrag::LeftEdge;
    } else {
        selectPixels(leftPx_, rightPx_, view.Bottom);
        dragMode_ = SelectionDrag::RightEdge;
    }
    dragByHandle_ = true;
    // Keeps the mouse-to-edge distance so the edge does not jump: mouse 103 on edge 100 gives -3.
    dragOffset_ = grabbed - event.X;
    event.Handled = true;
}

void SelectionModel::dragTo(int mouseX, const AxisMapping& bottom) {
    const int a = pixelOf(bottom, fullLower_);
    const int b = pixelOf(bottom, fullUpper_);
    // The moving edge is clamped to the pixels of the full range, taken in either order.
    const int x =
        std::clamp(mouseX + (dragByHandle_ ? dragOffset_ : 0), std::min(a, b), std::max(a, b));
    // An edge pulled past the other one swaps with it and the other edge moves on.
    if (dragMode_ == SelectionDrag::RightEdge && x < leftPx_) {
        rightPx_ = leftPx_;
        dragMode_ = SelectionDrag::LeftEdge;
    } else if (dragMode_ == SelectionDrag::LeftEdge && x > rightPx_) {
        leftPx_ = rightPx_;
        dragMode_ = SelectionDrag::RightEdge;
    }
    (dragMode_ == SelectionDrag::RightEdge ? rightPx_ : leftPx_) = x;
    valuesFromEdges(bottom);
    fire(Repaint);
}

void SelectionModel::release() {
    // Zero width, or less than kMinimumWidth pixels, deselects. OnChange fires afterwards in every
    // case, even right after deselect raised it.
    if (leftPx_ >= rightPx_ || rightPx_ - leftPx_ < kMinimumWidth)
        deselect();
    dragMode_ = SelectionDrag::None;
    dragByHandle_ = false;
    dragOffset_ = 0;
    fire(OnChange);
}

bool SelectionModel::mouse(MouseEvent& event, const SelectionView& view) {
    // A disabled selection returns false and leaves event.Handled untouched.
    if (!Enabled)
        return false;
    bool cursor = false;
    switch (event.Kind) {
    case MouseKind::Down:
        // A second press during a drag is ignored.
        if (event.Button == MouseButton::Left && !dragging())
            press(event, view, cursor);
        break;
    case MouseKind::Move:
        if (dragging()) {
            dragTo(event.X, view.Bottom);
            // A drag begun by selectPixels rather than a handle shows no selection cursor, but the
            // move is still taken.
            cursor = dragByHandle_;
            event.Handled = true;
        } else {
            updateEdges(view.Bottom);
            cursor = handleAt(event.X, event.Y, view.Plot) != SelectionHandle::None;
            event.Handled = cursor;
        }
        break;
    case MouseKind::Up:
        if (event.Button == MouseButton::Left && dragging()) {
            release();
            event.Handled = true;
        }
        break;
    case MouseKind::DoubleClick:
        break;
    }
    return cursor;
}

void SelectionModel::key(KeyEvent& event, const AxisMapping& bottom) {
    if (!Enabled)
        return;
    const KeyBinding* binding = bindingOf(event);
    if (binding == nullptr || (!selected_ && !selectsByItself(binding->action)))
        return;
    event.Handled = true;
    const double visibleLo = std::min(bottom.Minimum, bottom.Maximum);
    const double visibleHi = std::max(bottom.Minimum, bottom.Maximum);
    // One key press moves an edge by 1% of the visible span: with 0 ... 500 visible the step is 5.
    const double step = (visibleHi - visibleLo) / 100;
    double lo = lower_;
    double hi = upper_;
    switch (binding->action) {
    case KeyAction::LowerDown:
        lo -= step;
        break;
    case KeyAction::LowerUp:
        lo += step;
        break;
    case KeyAction::UpperUp:
        hi += step;
        break;
    case KeyAction::UpperDown:
        hi -= step;
        break;
    case KeyAction::SelectVisible:
        lo = visibleLo;
        hi = visibleHi;
        break;
    case KeyAction::SelectFull:
        lo = fullLower_;
        hi = fullUpper_;
        break;
    case KeyAction::Deselect:
        deselect();
        return;
    }
    // With a zero visible span the stepping keys do nothing, though the event stays handled; the
    // select keys still apply.
    if (step == 0 && !selectsByItself(binding->action))
        return;
    // Edges are clamped to the full range; taking max keeps the upper bound at least fullLower_.
    lo = std::clamp(lo, fullLower_, std::max(fullLower_, fullUpper_));
    hi = std::clamp(hi, fullLower_, std::max(fullLower_, fullUpper_));
    // A result whose edges meet, cross or are NaN is dropped, for example a lower edge stepped
    // past the upper one.
    if (!(lo < hi))
        return;
    // Only the select keys pass show = true; the stepping keys required an existing selection.
    setSelection(selectsByItself(binding->action), lo, hi);
}

std::optional<std::string> SelectionModel::hintAt(int x, int y, const PixelRect& plot,
                                                  const SelectionKeyTexts& texts) const {
    SelectionHandle edge = handleAt(x, y, plot);
    // During a drag the hint follows the dragged edge, wherever the mouse is.
    if (dragging())
        edge =
            dragMode_ == SelectionDrag::LeftEdge ? SelectionHandle::Left : SelectionHandle::Right;
    switch (edge) {
    case SelectionHandle::Left:
        return "Переместить левую границу выделенной области (" + texts.ShiftLeft + ", " +
               texts.ShiftRight + ")";
    case SelectionHandle::Right:
        return "Переместить правую границу выделенной области (" + texts.CtrlRight + ", " +
               texts.CtrlLeft + ")";
    case SelectionHandle::None:
        break;
    }
    return std::nullopt;
}

SelectionBand selectionBand(int leftPx, int rightPx, const PixelRect& plot) {
    SelectionBand band;
    // Nothing is drawn when the band lies wholly left or right of the plot, or when the plot is
    // empty.
    if (rightPx < plot.Left || leftPx > plot.Right || plot.empty())
        return band;
    band.Visible = true;
    band.Left = std::clamp(leftPx, plot.Left, plot.Right);
    band.Right = std::clamp(rightPx, plot.Left, plot.Right);
    // A zero-width band is widened to one pixel.
    if (band.Right == band.Left)
        band.Right = band.Left + 1;
    // From the plotting area's first row to 6 rows below its frame.
    band.Top = plot.Top;
    // With Top 10 and a plot height of 100, h = 107: pen rows 10 and 109, edge lines down to row
    // 110, triangles over rows 110 to 115, and the handle line on row 116.
    band.Height = plot.height() + 7;
    const int h = band.Height;
    band.PenRowTop = band.Top;
    band.PenRowBottom = band.Top + h - 8;
    band.Blend = {band.Left + 1, band.Top + 1, band.Right, band.Top + h - 8};
    // Lines are drawn only for edges strictly inside the plot, while handles also appear for edges
    // lying on its border.
    band.LeftLine = leftPx > plot.Left && leftPx < plot.Right;
    band.RightLine = rightPx > plot.Left && rightPx < plot.Right;
    band.LineBottom = band.Top + h - 7;
    const auto handle = [&](int edge, int inward) {
        SelectionBand::Handle out;
        // The triangle's vertical side sits on the edge and its 5-pixel base points inward; the
        // line under it spans the edge and 6 pixels inward.
        out.Triangle = {PixelPoint{edge, band.Top + h - 7}, PixelPoint{edge, band.Top + h - 2},
                        PixelPoint{edge + 5 * inward, band.Top + h - 2}};
        out.LineRow = band.Top + h - 1;
        out.LineFrom = std::min(edge, edge + 6 * inward);
        out.LineTo = std::max(edge, edge + 6 * inward);
        return out;
    };
    if (leftPx >= plot.Left && leftPx <= plot.Right)
        band.LeftHandle = handle(leftPx, +1);
    if (rightPx >= plot.Left && rightPx <= plot.Right)
        band.RightHandle = handle(rightPx, -1);
    return band;
}

std::uint32_t blendSelection(std::uint32_t colour, std::uint32_t pixel, int transparency) {
    // Transparency is clamped to 0 ... 100 per cent.
    const std::uint32_t t = static_cast<std::uint32_t>(std::clamp(transparency, 0, 100));
    if ((colour & 0xFFFFFF) == 0xFFFFFF)
        colour = 0xFEFEFE;
    std::uint32_t out = 0;
    for (const int shift : {16, 8, 0}) {
        const std::uint32_t c = (colour >> shift) & 0xFF;
        const std::uint32_t p = (pixel >> shift) & 0xFF;
        // Example: colour channel 200, pixel channel 100, T 30: 200 × 70 / 100 = 140 plus 100 × 30
        // / 100 = 30 gives 170. Each term truncates, and only the low 24 bits of the inputs take
        // part.
        out |= (c * (100 - t) / 100 + p * t / 100) << shift;
    }
    return out;
}

} // namespace harvik::chart
