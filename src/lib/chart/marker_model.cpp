#include "chart/marker_model.h"

#include <algorithm>

namespace harvik::chart {

void MarkerModel::setValue(double value) {
    value_ = value;
    valueFromOutside_ = true;
}

void MarkerModel::axisChanged() {
    pending_ = hadAxis_ ? InitRePos : InitPos;
    hadAxis_ = true;
}

bool MarkerModel::takeValue(double value) {
    const bool changed = value != value_;
    value_ = value;
    return changed;
}

bool MarkerModel::update(const AxisMapping& axis, double rectStart, double rectEnd) {
    bool changed = false;
    if (pending_) {
        const double lo = std::min(axis.Minimum, axis.Maximum);
        const double hi = std::max(axis.Minimum, axis.Maximum);
        switch (*pending_) {
        case MarkerInitPos::mipAxisInitPos:
            changed = takeValue(axis.Minimum + (axis.Maximum - axis.Minimum) * InitAxisPos);
            break;
        case MarkerInitPos::mipValue:
            changed = takeValue(std::clamp(value_, lo, hi));
            break;
        case MarkerInitPos::mipPosition:
            changed = takeValue(axis.valueAt(pixel_));
            break;
        }
        pixel_ = axis.pixelOf(value_);
        pending_.reset();
        valueFromOutside_ = false;
        changed = true; // a re-initialisation always announces its value
    } else if (valueFromOutside_) {
        pixel_ = axis.pixelOf(value_);
        valueFromOutside_ = false;
        changed = true;
    } else if (!lastAxis_ || *lastAxis_ != axis || lastRectStart_ != rectStart ||
               lastRectEnd_ != rectEnd) {
        // The axis scrolled, zoomed or was resized: one of value and pixel follows the other.
        if (Attach == MarkerAttach::maToSignal || !lastAxis_) {
            pixel_ = axis.pixelOf(value_);
        } else {
            // A marker kept on screen stays inside the plotting rectangle when it narrows (axes
            // added beside it), so it never reads a time the chart does not show.
            pixel_ = std::clamp(pixel_, std::min(rectStart, rectEnd), std::max(rectStart, rectEnd));
            changed = takeValue(axis.valueAt(pixel_));
        }
    }
    lastAxis_ = axis;
    lastRectStart_ = rectStart;
    lastRectEnd_ = rectEnd;

    const double lo = std::min(rectStart, rectEnd);
    const double hi = std::max(rectStart, rectEnd);
    hidden_ = Options.HideOutsideRect && (pixel_ < lo || pixel_ > hi);
    if (Options.ClipOutsideRect)
        pixel_ = std::clamp(pixel_, lo, hi);
    return changed;
}

void MarkerModel::startDrag(double mousePixel) {
    dragging_ = true;
    grab_ = pixel_ - mousePixel;
}

bool MarkerModel::dragTo(double mousePixel, const AxisMapping& axis, double rectStart,
                         double rectEnd) {
    pixel_ =
        std::clamp(mousePixel + grab_, std::min(rectStart, rectEnd), std::max(rectStart, rectEnd));
    return takeValue(axis.valueAt(pixel_));
}

} // namespace harvik::chart
