/*
 * Implements the geometry of a chart box: hit testing, drag moves and resizes with snapping, and
 * the layout run on each paint. press stores the grab offset and zone, dragTo moves or resizes and
 * marks the position changed, and release records which edges lie on the plotting area or on the
 * control's bounds. layout applies pending fractions and, when the plot or bounds changed since
 * the last call, shifts the box by its anchors or its stored proportions and keeps snapped edges
 * snapped. It then clamps the box into the bounds and recomputes the proportions after a change.
 * storedPosition and applyStoredPosition copy the box to and from BoxPosition through shared
 * member tables.
 */
#include "chart/box_model.h"

#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace harvik::chart {
namespace {

struct ZoneCursor {
    BoxZone zone;
    std::string_view cursor;
};

// Zones missing from this table, such as None, give an empty name.
constexpr ZoneCursor kZoneCursors[] = {
    {BoxZone::Move, "MOVE"},
    {BoxZone::Left, "SIZE_WE"},
    {BoxZone::Right, "SIZE_WE"},
    {BoxZone::Top, "SIZE_NS"},
    {BoxZone::Bottom, "SIZE_NS"},
    {BoxZone::TopLeft, "SIZE_NWSE"},
    {BoxZone::BottomRight, "SIZE_NWSE"},
    {BoxZone::TopRight, "SIZE_NESW"},
    {BoxZone::BottomLeft, "SIZE_NESW"},
};

// Snaps a span to the two edges of [lo, hi): inside alignment puts the span's near edge on lo or
// its far edge on hi; outside alignment puts its far edge on lo or its near edge on hi. Nothing
// happens when an earlier target already snapped the span.
int snapToRange(int start, int size, int lo, int hi, bool inside, bool outside, int tolerance,
                bool& snapped) {
    // Each axis snaps at most once per move, so the first target in moveTo's order wins over later
    // ones.
    if (snapped)
        return start;
    // Outside targets come first: the far edge on lo puts the span just before the range, and the
    // near edge on hi puts it just after. Inside targets then align the near edge with lo or the
    // far edge with hi.
    const struct {
        int line;
        bool farEdge;
        bool use;
    } targets[] = {
        {lo, true, outside}, {hi, false, outside}, {lo, false, inside}, {hi, true, inside}};
    for (const auto& t : targets) {
        if (!t.use)
            continue;
        const int moved = snapSpan(start, size, t.line, t.farEdge, tolerance);
        const int edge = t.farEdge ? start + size : start;
        // This is the same distance test snapSpan uses, so it decides whether the target caught
        // the span; on a miss the next target is tried.
        if (std::abs(edge - t.line) <= tolerance) {
            snapped = true;
            return moved;
        }
    }
    return start;
}

// A dragged edge snaps to the nearer of the rectangle's two lines within the tolerance.
int snapEdge(int edge, int lo, int hi, int tolerance) {
    // When both lines are within tolerance, lo wins.
    if (std::abs(edge - lo) <= tolerance)
        return lo;
    if (std::abs(edge - hi) <= tolerance)
        return hi;
    return edge;
}

} // namespace

std::string_view cursorNameOf(BoxZone zone) {
    for (const ZoneCursor& z : kZoneCursors)
        if (z.zone == zone)
            return z.cursor;
    return {};
}

int snapSpan(int start, int size, int line, bool farEdge, int tolerance) {
    const int edge = farEdge ? start + size : start;
    if (std::abs(edge - line) > tolerance)
        return start;
    return farEdge ? line - size : line;
}

BoxZone BoxModel::hitZone(int x, int y) const {
    if (!Enabled || (!EnabledMove && !EnabledSize) || !rect().contains(x, y))
        return BoxZone::None;
    if (!EnabledSize)
        return BoxZone::Move;
    // Each edge band is kEdgeZone pixels inside the box. Corners are tested before sides and left
    // before right, so in a box narrower than twice the band the left zones win.
    const bool left = x < LeftEx + kEdgeZone;
    const bool right = x >= LeftEx + Width - kEdgeZone;
    const bool top = y < TopEx + kEdgeZone;
    const bool bottom = y >= TopEx + Height - kEdgeZone;
    if (top && left)
        return BoxZone::TopLeft;
    if (top && right)
        return BoxZone::TopRight;
    if (bottom && left)
        return BoxZone::BottomLeft;
    if (bottom && right)
        return BoxZone::BottomRight;
    if (left)
        return BoxZone::Left;
    if (right)
        return BoxZone::Right;
    if (top)
        return BoxZone::Top;
    if (bottom)
        return BoxZone::Bottom;
    // With sizing on but moving off, the inner area gives None.
    return EnabledMove ? BoxZone::Move : BoxZone::None;
}

void BoxModel::setLeft(int left) {
    LeftEx = left;
    positionChanged_ = true;
}

void BoxModel::setTop(int top) {
    TopEx = top;
    positionChanged_ = true;
}

void BoxModel::setSize(int width, int height) {
    // Constraints are applied before storing, so the stored size meets them.
    applyConstraints(width, height);
    Width = width;
    Height = height;
    positionChanged_ = true;
}

void BoxModel::setPositionFractions(double fx, double fy) {
    // These are held until layout, which supplies the bounds they scale.
    pendingFractions_ = {fx, fy};
}

void BoxModel::press(BoxZone zone, int x, int y) {
    if (zone == BoxZone::None)
        return;
    zone_ = zone;
    drag_ = zone == BoxZone::Move ? DragState::Moving : DragState::Sizing;
    // The offset from the pointer to the top-left corner keeps the box at the point where it was
    // grabbed while it moves.
    grabX_ = LeftEx - x;
    grabY_ = TopEx - y;
}

void BoxModel::dragTo(int x, int y, const Modifiers& mods, const PixelRect& bounding) {
    if (drag_ == DragState::Moving)
        moveTo(x, y, mods, bounding);
    else if (drag_ == DragState::Sizing)
        sizeTo(x, y, bounding);
    // Marking the position changed makes the next layout recompute the proportional position.
    positionChanged_ = true;
}

void BoxModel::moveTo(int x, int y, const Modifiers& mods, const PixelRect& bounding) {
    // The upper limit is raised to at least the lower one, so a box wider than the bounding
    // rectangle is pinned to its left edge instead of giving std::clamp an empty range.
    int left =
        std::clamp(x + grabX_, bounding.Left, std::max(bounding.Left, bounding.Right - Width));
    int top =
        std::clamp(y + grabY_, bounding.Top, std::max(bounding.Top, bounding.Bottom - Height));
    const int tol = SnapTolerance;
    bool snappedX = false;
    bool snappedY = false;
    // Targets in order; the first that catches an edge holds it.
    const auto snapTo = [&](const PixelRect& r, bool outside) {
        left = snapToRange(left, Width, r.Left, r.Right, true, outside, tol, snappedX);
        top = snapToRange(top, Height, r.Top, r.Bottom, true, outside, tol, snappedY);
    };
    // Only the owner's rectangle allows outside snapping; the plotting area and the bounds snap
    // from inside only.
    if (SnapToRect && !OwnerSnapRect.empty())
        snapTo(OwnerSnapRect, true);
    if (SnapToChartRect && lastPlot_)
        snapTo(*lastPlot_, false);
    if (SnapToBounds && lastBounds_)
        snapTo(*lastBounds_, false);
    // The point is tested after the edge snaps and overrides them; holding Ctrl skips it.
    if (SnapToPoint && OwnerSnapPoint && !mods.Ctrl && std::abs(left - OwnerSnapPoint->X) <= tol &&
        std::abs(top - OwnerSnapPoint->Y) <= tol) {
        left = OwnerSnapPoint->X;
        top = OwnerSnapPoint->Y;
    }
    LeftEx = left;
    TopEx = top;
}

void BoxModel::sizeTo(int x, int y, const PixelRect& bounding) {
    int l = LeftEx;
    int t = TopEx;
    int r = LeftEx + Width;
    int b = TopEx + Height;
    const bool dragLeft =
        zone_ == BoxZone::Left || zone_ == BoxZone::TopLeft || zone_ == BoxZone::BottomLeft;
    const bool dragRight =
        zone_ == BoxZone::Right || zone_ == BoxZone::TopRight || zone_ == BoxZone::BottomRight;
    const bool dragTop =
        zone_ == BoxZone::Top || zone_ == BoxZone::TopLeft || zone_ == BoxZone::TopRight;
    const bool dragBottom =
        zone_ == BoxZone::Bottom || zone_ == BoxZone::BottomLeft || zone_ == BoxZone::BottomRight;
    const bool rect = SnapToRect && !OwnerSnapRect.empty();
    // Each dragged edge is clamped to the bounding rectangle, then snapped to the nearer
    // owner-rectangle line when that rectangle is set.
    const auto follow = [&](int mouse, int lo, int hi, int rectLo, int rectHi) {
        const int edge = std::clamp(mouse, lo, hi);
        return rect ? snapEdge(edge, rectLo, rectHi, SnapTolerance) : edge;
    };
    if (dragLeft)
        l = follow(x, bounding.Left, bounding.Right, OwnerSnapRect.Left, OwnerSnapRect.Right);
    if (dragRight)
        r = follow(x, bounding.Left, bounding.Right, OwnerSnapRect.Left, OwnerSnapRect.Right);
    if (dragTop)
        t = follow(y, bounding.Top, bounding.Bottom, OwnerSnapRect.Top, OwnerSnapRect.Bottom);
    if (dragBottom)
        b = follow(y, bounding.Top, bounding.Bottom, OwnerSnapRect.Top, OwnerSnapRect.Bottom);
    // Dragging an edge past the opposite one gives a negative span, which applyConstraints raises
    // to at least 1.
    int width = r - l;
    int height = b - t;
    // Example: the right edge is at 200 and the left edge is dragged to 190 with MinWidth 30.
    // Width 10 becomes 30 and LeftEx becomes 170, so the right edge stays at 200.
    applyConstraints(width, height);
    // The edge opposite the dragged one stays where it was.
    LeftEx = dragLeft ? r - width : l;
    TopEx = dragTop ? b - height : t;
    Width = width;
    Height = height;
}

void BoxModel::applyConstraints(int& width, int& height) const {
    const auto limit = [](int v, int lo, int hi) {
        // A maximum of 0 or less leaves the value unlimited. The minimum is applied after the
        // maximum, so MinWidth 50 with MaxWidth 40 gives 50, and no result goes below 1.
        if (hi > 0)
            v = std::min(v, hi);
        return std::max({v, lo, 1});
    };
    width = limit(width, Constraints.MinWidth, Constraints.MaxWidth);
    height = limit(height, Constraints.MinHeight, Constraints.MaxHeight);
}

void BoxModel::release() {
    if (drag_ == DragState::None)
        return;
    drag_ = DragState::None;
    zone_ = BoxZone::None;
    // Snapped edges are recorded only when a drag ends, against the plot and bounds from the last
    // layout.
    recordSnaps();
}

void BoxModel::recordSnaps() {
    const PixelRect r = rect();
    const auto edgesOn = [&](const std::optional<PixelRect>& target) {
        if (!target)
            return SnappedEdges{};
        return SnappedEdges{r.Left == target->Left, r.Top == target->Top, r.Right == target->Right,
                            r.Bottom == target->Bottom};
    };
    snappedPlot_ = edgesOn(lastPlot_);
    snappedBounds_ = edgesOn(lastBounds_);
}

void BoxModel::layout(const PixelRect& plot, const PixelRect& bounds) {
    if (pendingFractions_) {
        // The fractions scale the bounds' width and height without adding bounds.Left or
        // bounds.Top.
        LeftEx = static_cast<int>(roundEvenToInt(bounds.width() * pendingFractions_->first));
        TopEx = static_cast<int>(roundEvenToInt(bounds.height() * pendingFractions_->second));
        pendingFractions_.reset();
        positionChanged_ = true;
    }
    // A first layout has nothing to compare with, and a box being dragged is not moved by a
    // resize.
    const bool changed = lastPlot_ && lastBounds_ && (plot != *lastPlot_ || bounds != *lastBounds_);
    if (changed && drag_ == DragState::None) {
        const PixelRect& old = *lastPlot_;
        if (AutoAnchors) {
            // The box's centre is compared with the old plot's centre using doubled coordinates,
            // which avoids a division. Example: old plot 0 to 400, LeftEx 300, Width 50 gives 650
            // > 400, so the box anchors right and follows the right edge.
            const bool right = 2 * LeftEx + Width > old.Left + old.Right;
            const bool bottom = 2 * TopEx + Height > old.Top + old.Bottom;
            Anchors = {!right, !bottom, right, bottom};
        }
        // With exactly one horizontal anchor the box shifts by that plot edge's movement; with
        // both or neither it is placed from propX_.
        if (Anchors.Left != Anchors.Right)
            LeftEx += Anchors.Left ? plot.Left - old.Left : plot.Right - old.Right;
        else
            LeftEx = static_cast<int>(roundEvenToInt((plot.width() - Width) * propX_ + plot.Left));
        if (Anchors.Top != Anchors.Bottom)
            TopEx += Anchors.Top ? plot.Top - old.Top : plot.Bottom - old.Bottom;
        else
            TopEx = static_cast<int>(roundEvenToInt((plot.height() - Height) * propY_ + plot.Top));
        // Edges snapped to the plotting area or the bounds stay snapped.
        const auto keep = [&](const SnappedEdges& s, const PixelRect& target) {
            if (s.Left)
                LeftEx = target.Left;
            else if (s.Right)
                LeftEx = target.Right - Width;
            if (s.Top)
                TopEx = target.Top;
            else if (s.Bottom)
                TopEx = target.Bottom - Height;
        };
        // The bounds are applied after the plot, so an edge snapped to both ends up on the bounds.
        keep(snappedPlot_, plot);
        keep(snappedBounds_, bounds);
    }
    // Never outside the control.
    LeftEx = std::max(bounds.Left, std::min(LeftEx, bounds.Right - Width));
    TopEx = std::max(bounds.Top, std::min(TopEx, bounds.Bottom - Height));
    if (positionChanged_) {
        // Proportions are recomputed only after a position change and only when the plot is larger
        // than the box, which avoids dividing by zero or by a negative span. Example: plot 0 to
        // 400, Width 100, LeftEx 150 gives 0.5.
        if (plot.width() > Width)
            propX_ = double(LeftEx - plot.Left) / (plot.width() - Width);
        if (plot.height() > Height)
            propY_ = double(TopEx - plot.Top) / (plot.height() - Height);
        positionChanged_ = false;
    }
    // These are kept for the next call's change test and for the snaps recorded at release.
    lastPlot_ = plot;
    lastBounds_ = bounds;
}

namespace {

// The switches both forms share.
constexpr std::pair<bool BoxModel::*, bool BoxPosition::*> kStoredSwitches[] = {
    {&BoxModel::EnabledMove, &BoxPosition::EnabledMove},
    {&BoxModel::EnabledSize, &BoxPosition::EnabledSize},
    {&BoxModel::AutoAnchors, &BoxPosition::AutoAnchors},
    {&BoxModel::SnapToChartRect, &BoxPosition::SnapToChartRect},
    {&BoxModel::SnapToBounds, &BoxPosition::SnapToBounds},
    {&BoxModel::SnapToPoint, &BoxPosition::SnapToPoint},
    {&BoxModel::SnapToRect, &BoxPosition::SnapToRect},
};
// Each anchor maps to one bit of BoxPosition::Anchors.
constexpr std::pair<bool BoxAnchors::*, std::uint8_t> kAnchorBits[] = {
    {&BoxAnchors::Left, BoxPosition::kAnchorLeft},
    {&BoxAnchors::Top, BoxPosition::kAnchorTop},
    {&BoxAnchors::Right, BoxPosition::kAnchorRight},
    {&BoxAnchors::Bottom, BoxPosition::kAnchorBottom},
};

} // namespace

BoxPosition storedPosition(const BoxModel& box, const PixelRect& rect, int chartWidth,
                           int chartHeight, bool shown) {
    BoxPosition out;
    // When the box is hidden or the chart has no size, left and top keep BoxPosition's defaults.
    if (shown && chartWidth > 0 && chartHeight > 0) {
        out.left = std::clamp(static_cast<double>(rect.Left) / chartWidth, 0.0, 1.0);
        out.top = std::clamp(static_cast<double>(rect.Top) / chartHeight, 0.0, 1.0);
    }
    out.Width = rect.width();
    out.Height = rect.height();
    for (const auto& [model, stored] : kStoredSwitches)
        out.*stored = box.*model;
    // Set anchors are ORed into out.Anchors; clear ones add nothing.
    for (const auto& [edge, bit] : kAnchorBits)
        if (box.Anchors.*edge)
            out.Anchors |= bit;
    return out;
}

void applyStoredPosition(const BoxPosition& stored, BoxModel& box) {
    // The place is taken only when both fractions are set, and then only as pending fractions for
    // the next layout.
    if (stored.left != BoxPosition::kNotShown && stored.top != BoxPosition::kNotShown)
        box.setPositionFractions(stored.left, stored.top);
    // A non-positive stored size leaves the box's size unchanged.
    if (stored.Width > 0 && stored.Height > 0)
        box.setSize(stored.Width, stored.Height);
    for (const auto& [model, field] : kStoredSwitches)
        box.*model = stored.*field;
    for (const auto& [edge, bit] : kAnchorBits)
        box.Anchors.*edge = (stored.Anchors & bit) != 0;
}

} // namespace harvik::chart
