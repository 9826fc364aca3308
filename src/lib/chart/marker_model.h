#pragma once
// The value and pixel position of a marker on one axis: initial placement, attachment to the
// screen or to the signal when the axis scrolls or zooms, clipping and hiding outside the
// plotting rectangle, and dragging.

#include "chart/axis_scale.h"

#include <cstdint>
#include <optional>

namespace harvik::chart {

enum class MarkerAttach : std::uint8_t { maToScreen, maToSignal };
enum class MarkerInitPos : std::uint8_t { mipAxisInitPos, mipValue, mipPosition };

struct MarkerOptions {
    bool HideOutsideRect = false;
    bool ClipOutsideRect = false;
    bool ValueInRemark = false;
};

class MarkerModel {
public:
    MarkerAttach Attach = MarkerAttach::maToScreen;
    MarkerInitPos InitPos = MarkerInitPos::mipAxisInitPos;
    MarkerInitPos InitRePos = MarkerInitPos::mipAxisInitPos;
    double InitAxisPos = 0;
    MarkerOptions Options;

    double value() const { return value_; }
    double pixel() const { return pixel_; }
    bool hidden() const { return hidden_; }
    bool dragging() const { return dragging_; }

    // From outside: the pixel follows at the next update (which reports the change).
    void setValue(double value);
    // A new axis: re-initialisation by InitPos for the first axis, by InitRePos afterwards.
    void axisChanged();
    // The reset key: re-initialisation by InitPos.
    void reset() { pending_ = InitPos; }

    // Runs before each drawing. `rectStart`, `rectEnd`: the plotting rectangle along the axis.
    // Returns true when the value changed (the marker's OnChange).
    bool update(const AxisMapping& axis, double rectStart, double rectEnd);

    // Dragging: the press remembers the offset from the marker's pixel.
    void startDrag(double mousePixel);
    // The new pixel (clamped to the rectangle along the axis); true when the value changed.
    bool dragTo(double mousePixel, const AxisMapping& axis, double rectStart, double rectEnd);
    void endDrag() { dragging_ = false; }

private:
    bool takeValue(double value);

    double value_ = 0;
    double pixel_ = 0;
    bool valueFromOutside_ = false;
    bool hadAxis_ = false;
    std::optional<MarkerInitPos> pending_;
    std::optional<AxisMapping> lastAxis_;
    double lastRectStart_ = 0;
    double lastRectEnd_ = 0;
    bool hidden_ = false;
    bool dragging_ = false;
    double grab_ = 0;
};

} // namespace harvik::chart
