#pragma once
// The axis control's mouse handling in pixels: where its control marks lie, which zone a point
// hits (scale control, top edge, body, bottom edge, zero mark, label strip, tested in that
// order), the cursor and hint of each zone, and the drags that move the band, shift, drift or
// scale the axis (alone or with a group of axes) and zoom about a clicked value or a viewfinder.
// The drags change the AxisControl directly; what the GUI must do besides comes back as an
// outcome.

#include "chart/axis_control.h"
#include "chart/axis_scale.h"
#include "chart/chart_input.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::chart {

enum class AxisZone : std::uint8_t {
    None,
    ScaleControl,
    TopEdge,
    Body,
    BottomEdge,
    ZeroMark,
    LabelStrip,
};

struct AxisControlGeometry {
    PixelRect Plot;       // the plotting rectangle
    PixelRect LabelStrip; // the column beside the plot, on the axis' side, where its labels stand
};

// Sizes of the control marks, in pixels.
inline constexpr int kAxisMarkWidth = 8;    // each mark column
inline constexpr int kAxisEdgeRows = 6;     // an edge's handle at the band's end
inline constexpr int kAxisMarkHalfRows = 4; // zero mark and scale control: their row +- this
// A press of the body this soon after the previous one is a double click.
inline constexpr std::int64_t kAxisDoubleClickMs = 300;
// A zoom click moved this far (vertically) becomes a viewfinder.
inline constexpr int kAxisViewfinderThreshold = 6;

// Where the axis and its marks lie. The edge handles and the body stand in the column outside
// the plot next to the axis line; the zero mark and, beside it, the scale control inside.
struct AxisMarks {
    double Top = 0; // the band's rows
    double Bottom = 0;
    double Zero = 0;      // row of Shift
    double ScaleMark = 0; // row of Scale: centre - Scale x height / 2
    int AxisX = 0;        // column of the axis line
    PixelRect EdgeColumn;
    PixelRect ZeroColumn;
    PixelRect ScaleColumn;
    double height() const { return Bottom - Top; }
};
AxisMarks axisMarks(const AxisControl& tool, const AxisControlGeometry& geometry);

// The axis' values on the rows of its band (its minimum at the bottom unless inverted).
AxisMapping axisMapping(const AxisControl& tool, const AxisControlGeometry& geometry);

AxisZone axisZoneAt(const AxisControl& tool, const AxisControlGeometry& geometry, int x, int y);
// The program cursor over a zone ("MARKER_MOVE" ...), empty for None and the plain label strip.
std::string_view axisZoneCursor(AxisZone zone, Modifiers mods);
// The hint over a zone; the body's depends on Shift and Ctrl held.
std::string axisZoneHint(const AxisControl& tool, AxisZone zone, Modifiers mods);

enum class AxisDrag : std::uint8_t {
    None,
    TopEdge,
    BottomEdge,
    Body,
    BodyClick, // Shift or Ctrl press on the body: maximize or minimize at the release
    Shift,
    Drift,
    Scale,
    ZoomClick, // Alt press on the label strip
    Viewfinder,
};

enum class AxisMenu : std::uint8_t { None, Basic, Zero };

struct AxisMouseOutcome {
    bool Handled = false;
    std::string Cursor{}; // program cursor name, empty for the default
    std::string Hint{};   // what the value being changed is, or the zone's hint on hover
    AxisMenu OpenMenu = AxisMenu::None;
    PixelPoint MenuAt{};
};

class AxisControlMouse {
public:
    // `timeMs`: the event's time, for the double click of the body. `peers`: the chart's axis
    // controls (the group of a Ctrl drag, the stretch of a double click).
    AxisMouseOutcome mouse(AxisControl& tool, const MouseEvent& event,
                           const AxisControlGeometry& geometry, const AxisPeers& peers,
                           std::int64_t timeMs);
    // Esc: ends a viewfinder drag without zooming. Whether one was running.
    bool cancel();

    AxisDrag drag() const { return drag_; }
    // While a viewfinder is dragged: its rows and whether it zooms in.
    std::optional<std::pair<int, int>> viewfinderRows() const;
    bool viewfinderZoomsIn() const { return current_.Y >= press_.Y; }

private:
    AxisMouseOutcome press(AxisControl& tool, const MouseEvent& e, const AxisControlGeometry& g,
                           const AxisPeers& peers, std::int64_t timeMs);
    AxisMouseOutcome move(AxisControl& tool, const MouseEvent& e, const AxisControlGeometry& g);
    AxisMouseOutcome release(AxisControl& tool, const MouseEvent& e, const AxisControlGeometry& g,
                             const AxisPeers& peers);
    void startGroup(AxisControl& tool, const AxisPeers& peers, ActionGroup action);
    std::string dragHint(const AxisControl& tool) const;

    AxisDrag drag_ = AxisDrag::None;
    MouseButton button_ = MouseButton::None;
    Modifiers pressMods_;
    PixelPoint press_;
    PixelPoint current_;
    double grab_ = 0;       // per cent between the press and the band's start
    double startDrift_ = 0; // Drift at the press
    std::vector<AxisControl*> group_;
    std::optional<std::int64_t> lastBodyPress_;
};

} // namespace harvik::chart
