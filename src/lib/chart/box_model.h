#pragma once
// The geometry of a movable, sizable box on a chart: hit zones, dragging with snapping to the
// owner's rectangle, the plotting area, the control's bounds and a point, and the layout that
// keeps the box in place (anchored or proportional) when the chart changes size. Pixels of the
// chart control throughout.

#include "chart/chart_input.h"
#include "recordings/box_position.h"

#include <optional>
#include <string_view>

namespace harvik::chart {

enum class BoxZone : std::uint8_t {
    None,
    Move,
    Left,
    Top,
    Right,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// The program cursor of a zone ("MOVE", "SIZE_WE", ...); empty for None.
std::string_view cursorNameOf(BoxZone zone);

struct BoxAnchors {
    bool Left = true;
    bool Top = true;
    bool Right = false;
    bool Bottom = false;
    bool operator==(const BoxAnchors&) const = default;
};

// 0 leaves a limit open.
struct BoxConstraints {
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
};

enum class DragState : std::uint8_t { None, Moving, Sizing };

// Which edges of the box lie on a target's edges.
struct SnappedEdges {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
};

class BoxModel {
public:
    static constexpr int kEdgeZone = 4;

    int LeftEx = 0;
    int TopEx = 0;
    int Width = 20;
    int Height = 20;
    bool Enabled = true;
    bool EnabledMove = true;
    bool EnabledSize = true;
    bool AutoAnchors = true;
    BoxAnchors Anchors;
    BoxConstraints Constraints;
    bool SnapToChartRect = true;
    bool SnapToBounds = true;
    bool SnapToPoint = false;
    bool SnapToRect = true;
    int SnapTolerance = 8;
    // Given by the owner: a rectangle to abut or fill, and a point for the top-left corner.
    PixelRect OwnerSnapRect;
    std::optional<PixelPoint> OwnerSnapPoint;

    PixelRect rect() const { return {LeftEx, TopEx, LeftEx + Width, TopEx + Height}; }
    BoxZone hitZone(int x, int y) const;

    // Position setters as the owner uses them; the proportional position follows at layout.
    void setLeft(int left);
    void setTop(int top);
    void setSize(int width, int height);
    // Applied at the next layout: LeftEx = round(control width x fx), TopEx likewise.
    void setPositionFractions(double fx, double fy);

    // Dragging: `bounding` is the rectangle the box may occupy (default the control's bounds).
    DragState dragState() const { return drag_; }
    BoxZone dragZone() const { return zone_; }
    void press(BoxZone zone, int x, int y);
    void dragTo(int x, int y, const Modifiers& mods, const PixelRect& bounding);
    void release();

    // Runs at every paint before drawing and whenever the chart was resized.
    void layout(const PixelRect& plot, const PixelRect& bounds);

    double proportionalX() const { return propX_; }
    double proportionalY() const { return propY_; }
    SnappedEdges snappedToPlot() const { return snappedPlot_; }
    SnappedEdges snappedToBounds() const { return snappedBounds_; }

private:
    void moveTo(int x, int y, const Modifiers& mods, const PixelRect& bounding);
    void sizeTo(int x, int y, const PixelRect& bounding);
    void applyConstraints(int& width, int& height) const;
    void recordSnaps();

    DragState drag_ = DragState::None;
    BoxZone zone_ = BoxZone::None;
    int grabX_ = 0;
    int grabY_ = 0;
    double propX_ = 0;
    double propY_ = 0;
    bool positionChanged_ = true;
    std::optional<std::pair<double, double>> pendingFractions_;
    std::optional<PixelRect> lastPlot_;
    std::optional<PixelRect> lastBounds_;
    SnappedEdges snappedPlot_;
    SnappedEdges snappedBounds_;
};

// The box as settings and recordings keep it: the place and size of `rect` (the box's own
// rectangle, or the one it is about to take), the place as fractions of the chart's size (-1
// when it is not shown), and the box's switches.
BoxPosition storedPosition(const BoxModel& box, const PixelRect& rect, int chartWidth,
                           int chartHeight, bool shown);
// Size and switches are taken; the place only when neither fraction is -1 (at the next layout).
void applyStoredPosition(const BoxPosition& stored, BoxModel& box);

// A target line an edge snaps to, and which edge of the box lands on it.
// Exposed for tests of the snapping rule: returns the new start of a span [start, start+size)
// after snapping its near or far edge to `line` within `tolerance`.
int snapSpan(int start, int size, int line, bool farEdge, int tolerance);

} // namespace harvik::chart
