#pragma once
// The selection of a chart: a band over the plotting area that marks a range of the bottom
// (time) axis. The range is kept in axis values, so scrolling and zooming move the band with the
// data; the edges in pixels follow from it. The band is dragged by the handles below the plotting
// area, moved edge by edge with keys, and drawn blended over the chart.

#include "chart/axis_scale.h"
#include "chart/chart_input.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace harvik::chart {

// Where the selection is drawn and measured: the bottom axis (values <-> pixels) and the
// plotting rectangle.
struct SelectionView {
    AxisMapping Bottom;
    PixelRect Plot;
};

enum class SelectionHandle : std::uint8_t { None, Left, Right };

// DragMode: which edge follows the mouse.
enum class SelectionDrag : std::uint8_t { None = 0, RightEdge = 1, LeftEdge = 2 };

// The texts of the four edge keys as the toolkit spells them, for the hint.
struct SelectionKeyTexts {
    std::string ShiftLeft;
    std::string ShiftRight;
    std::string CtrlRight;
    std::string CtrlLeft;
};

class SelectionModel {
public:
    static constexpr int kHandleWidth = 8;
    static constexpr int kHandleHeight = 9;
    // A drag released with the edges closer than this removes the selection.
    static constexpr int kMinimumWidth = 5;
    // The two letter keys (the toolkit's codes, as keys:: holds the others).
    static constexpr int kKeyA = 0x41;
    static constexpr int kKeyD = 0x44;

    // Mouse and keys are handled.
    bool Enabled = true;

    // The selected range changed; the selection appeared or disappeared.
    std::function<void()> OnChange;
    std::function<void()> OnChangeSelected;
    // The chart must repaint.
    std::function<void()> Repaint;

    bool selected() const { return selected_; }
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    int leftPx() const { return leftPx_; }
    int rightPx() const { return rightPx_; }
    SelectionDrag dragMode() const { return dragMode_; }
    bool dragging() const { return dragMode_ != SelectionDrag::None; }
    bool dragByHandle() const { return dragByHandle_; }
    int dragOffset() const { return dragOffset_; }
    double fullLower() const { return fullLower_; }
    double fullUpper() const { return fullUpper_; }

    void setSelection(bool show, double a, double b);
    // Edges from two pixel positions; the edge at x2 follows the mouse from here on.
    void selectPixels(int x1, int x2, const AxisMapping& bottom);
    void deselect();
    void setFullRange(double lo, double hi);

    // The edges in pixels from Lower and Upper (at every paint, and before a hit test).
    void updateEdges(const AxisMapping& bottom);
    // A handle's box below the plotting area; none while its edge is outside the plotting area.
    std::optional<PixelRect> handleRect(SelectionHandle handle, const PixelRect& plot) const;
    // The handle under a point (the right one where both overlap).
    SelectionHandle handleAt(int x, int y, const PixelRect& plot) const;

    // Left button press, moves and release. Returns true while the selection cursor is wanted
    // (over a handle, or while dragging by a handle). Sets event.Handled as the tool reports it.
    bool mouse(MouseEvent& event, const SelectionView& view);
    // The seven selection keys; sets event.Handled when the key was taken.
    void key(KeyEvent& event, const AxisMapping& bottom);
    // The hint over a handle or while dragging; none elsewhere.
    std::optional<std::string> hintAt(int x, int y, const PixelRect& plot,
                                      const SelectionKeyTexts& texts) const;

private:
    void fire(const std::function<void()>& event) const;
    void valuesFromEdges(const AxisMapping& bottom);
    void press(MouseEvent& event, const SelectionView& view, bool& cursor);
    void dragTo(int mouseX, const AxisMapping& bottom);
    void release();

    bool selected_ = false;
    double lower_ = 0;
    double upper_ = 0;
    int leftPx_ = 0;
    int rightPx_ = 0;
    SelectionDrag dragMode_ = SelectionDrag::None;
    bool dragByHandle_ = false;
    int dragOffset_ = 0;
    double fullLower_ = 0;
    double fullUpper_ = 1000;
};

// What the band looks like for edges at leftPx ... rightPx (unclamped) over a plotting rectangle.
// Rows are absolute pixel rows; the band's row 0 is the plotting area's first row.
struct SelectionBand {
    bool Visible = false;
    int Left = 0; // clamped edges; the band covers Left ... Right inclusive
    int Right = 0;
    int Top = 0;     // band row 0
    int Height = 0;  // h: rows Top ... Top + h - 1
    PixelRect Blend; // the blended inside
    int PenRowTop = 0;
    int PenRowBottom = 0;
    // Vertical pen lines of edges strictly inside the plotting area, rows Top ... LineBottom.
    bool LeftLine = false;
    bool RightLine = false;
    int LineBottom = 0;
    // Handles of edges within the plotting area: a triangle and a 7-pixel line under it.
    struct Handle {
        std::array<PixelPoint, 3> Triangle;
        int LineRow = 0;
        int LineFrom = 0; // inclusive
        int LineTo = 0;   // inclusive
    };
    std::optional<Handle> LeftHandle;
    std::optional<Handle> RightHandle;
};

SelectionBand selectionBand(int leftPx, int rightPx, const PixelRect& plot);

// One RGB colour (0xRRGGBB) blended over a pixel: per component colour x (100 - T) / 100 +
// pixel x T / 100, T the transparency in per cent. Pure white blends as 0xFEFEFE.
std::uint32_t blendSelection(std::uint32_t colour, std::uint32_t pixel, int transparency);

} // namespace harvik::chart
