#pragma once
// Time <-> angle mapping of the ruler. Positions are fractions of the signal range
// (SigMin ... SigMax); the scale is linear between the ends, or piecewise linear through the
// scale points with the first and last segments extended outside the ends.

#include "ruler/ruler_state.h"

namespace harvik::ruler {

// fraction(t) = (t - SigMin) / (SigMax - SigMin) and its inverse.
double fractionOfTime(const RulerState& s, double time);
double timeOfFraction(const RulerState& s, double fraction);

// The angle at a position (fraction of the signal range) and the position of an angle.
double angleAtFraction(const RulerState& s, double fraction);
double fractionOfAngle(const RulerState& s, double angle);

double angleAtTime(const RulerState& s, double time);
double timeOfAngle(const RulerState& s, double angle);

// A linear time <-> pixel relation of the chart's time axis.
struct TimePixels {
    double timeMin = 0;
    double timeMax = 1;
    double pixelMin = 0;
    double pixelMax = 1;
    double pixelOf(double time) const;
    double timeOf(double pixel) const;
};
double angleAtPixel(const RulerState& s, const TimePixels& axis, double pixel);
double pixelOfAngle(const RulerState& s, const TimePixels& axis, double angle);

// The displayed signal's time range and the visible window (offset and length as fractions of
// the signal range), given by the owning window before each drawing.
struct SignalWindow {
    double sigMin = 0;
    double sigMax = 1000;
    double windowOffset = 0;
    double windowLength = 1;
    bool operator==(const SignalWindow&) const = default;
};

// Sets SigMin/SigMax. When the signal range changed, or settings were loaded since, every stored
// position p (ends, scale points) becomes w0 + w * (p - r0) / r with (r0, r) the reference and
// (w0, w) the window, and the window becomes the reference. A window without length re-bases
// nothing.
void setSignalWindow(RulerState& s, const SignalWindow& window);

// A stored position as a fraction of the reference window, (p - r0) / r, as settings and
// recordings keep it, and back.
double toWindowFraction(const RulerState& s, double position);
double fromWindowFraction(const RulerState& s, double windowFraction);

// Moving the strip by delta (fraction of the signal range): both ends and the scale points move,
// the range stays; the move is cut so that the strip stays within the signal range.
void moveStrip(RulerState& s, double delta);

enum class RulerEnd { Start, End };
// Dragging one end to a new position (cut to the signal range, kept on its side of the other
// end). Stretching keeps Minimum and Maximum and scales the scale points with the strip;
// continuing (Ctrl on a continuous scale) keeps the angles per position and changes the range
// value at the moved end instead.
void resizeEnd(RulerState& s, RulerEnd end, double position, bool continueScale);

} // namespace harvik::ruler
