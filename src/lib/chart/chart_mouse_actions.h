#pragma once
// The scroll bar's mouse actions on its chart, in pixels: dragging the time-axis strip,
// Ctrl+click zoom, the Ctrl+drag zoom rectangle, a plain press that clears the selection and a
// drag that starts a new one, and the right click that opens the context menu. The actions
// change the ScrollControlModel directly; what the chart must do besides comes back as an
// outcome.

#include "chart/chart_input.h"
#include "chart/scroll_control.h"

#include <optional>

namespace harvik::chart {

// A drag shorter than this (horizontally) is a click.
inline constexpr int kDragThreshold = 6;
// The right button drags the strip this many times as fast as the left.
inline constexpr double kRightDragSpeed = 5;

struct ChartActionGeometry {
    PixelRect Plot;      // the plotting rectangle
    int StripBottom = 0; // the time-axis strip runs from Plot.Bottom to here
};

// What the bar allows at the moment of the press.
struct ChartActionRules {
    bool Enabled = true;    // EnabledActionChart
    bool Scroll = true;     // ecScrollBar
    bool Zoom = true;       // ecZoomButton
    bool ZoomIn = true;     // ecZoomButtonIn
    bool ZoomOut = true;    // ecZoomButtonOut
    bool Selection = false; // a selection tool is there and enabled
    bool PopupMenu = true;
};

struct ChartActionOutcome {
    bool Deselect = false;
    // A new selection from the press x to the current x; the selection tool continues it.
    std::optional<std::pair<int, int>> BeginSelection;
    std::optional<PixelPoint> OpenMenu;
    bool Repaint = false; // the zoom rectangle changed
};

enum class ChartAction { None, StripDrag, CtrlPress, ZoomRect, SelectPress, RightPress };

class ChartMouseActions {
public:
    explicit ChartMouseActions(ScrollControlModel& model) : model_(model) {}

    ChartActionOutcome mouse(MouseEvent& event, const ChartActionGeometry& geometry,
                             const ChartActionRules& rules);
    // Esc: drops a zoom rectangle (or a Ctrl press that could become one). Returns whether
    // something was dropped.
    bool cancel();

    ChartAction action() const { return action_; }
    // The zoom rectangle while one is drawn, within the plot.
    std::optional<PixelRect> zoomRect() const;
    // The program cursor name a press at (x, y) with these modifiers would show ("" default).
    static const char* cursorAt(int x, int y, Modifiers mods, const ChartActionGeometry& geometry,
                                const ChartActionRules& rules);

private:
    void press(MouseEvent& event, const ChartActionGeometry& g, const ChartActionRules& rules,
               ChartActionOutcome& out);
    void move(MouseEvent& event, ChartActionOutcome& out);
    void release(MouseEvent& event, ChartActionOutcome& out);
    void clickZoom();
    void rectangleZoom();
    bool inDataRange(int x) const;

    ScrollControlModel& model_;
    ChartAction action_ = ChartAction::None;
    MouseButton button_ = MouseButton::None;
    PixelRect plot_;
    PixelPoint press_;
    PixelPoint current_;
    double pressStart_ = 0;
    bool moved_ = false;
    ChartActionRules rules_;
};

} // namespace harvik::chart
