/*
 * Maps between time, positions (fractions of the signal range) and angles. Time and fraction are
 * related linearly over SigMin..SigMax. Fraction and angle are related through breakpoints: the
 * two ends and, on a piecewise scale, the scale points between them. TimePixels adds the pixel
 * axis. setSignalWindow, moveStrip and resizeEnd all move positions through transformPositions, so
 * the ends and the scale points stay together. The reference window that setSignalWindow records
 * is what toWindowFraction and fromWindowFraction use.
 */
#include "ruler/scale_mapping.h"

#include <algorithm>

namespace harvik::ruler {
namespace {

// A piecewise kind with an empty point list is treated as continuous.
bool isPiecewise(const RulerState& s) {
    return s.Scale == RulerScale::rsPiecewise && !s.scalePoints.empty();
}

std::size_t breakpointCount(const RulerState& s) {
    return isPiecewise(s) ? s.scalePoints.size() + 2 : 2;
}

// Breakpoint k: the start end, the scale points in order, the end end.
ScalePoint breakpoint(const RulerState& s, std::size_t k) {
    if (k == 0)
        return {s.Minimum, s.StartPosition};
    if (k + 1 == breakpointCount(s))
        return {s.Maximum, s.EndPosition};
    return s.scalePoints[k - 1];
}

// Linear interpolation through the segment that holds x, found by binary search over the
// interior breakpoints; outside the ends the first or last segment is extended. A segment
// without length gives its first breakpoint's value.
template <class From, class To> double throughSegments(const RulerState& s, double x) {
    // The search finds the first breakpoint among 1..last whose key exceeds x, ending at last when
    // none does; the segment runs from lo − 1 to lo. The keys must ascend. Example: ends 0.1..0.9
    // at 0..720 map x = 0.5 to 0.4 × 900 = 360, and x = 0.95 extrapolates to 765.
    std::size_t lo = 1;
    std::size_t hi = breakpointCount(s) - 1;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (From{}(breakpoint(s, mid)) > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    const ScalePoint a = breakpoint(s, lo - 1);
    const ScalePoint b = breakpoint(s, lo);
    const double run = From{}(b)-From{}(a);
    if (run == 0) // coinciding ends or points: the segment is a single value
        return To{}(a);
    return To{}(a) + (x - From{}(a)) * (To{}(b)-To{}(a)) / run;
}

// These functors select which field of a breakpoint is the search key and which is the result, so
// one search serves both directions.
struct PositionOf {
    double operator()(const ScalePoint& p) const { return p.position; }
};
struct AngleOf {
    double operator()(const ScalePoint& p) const { return p.angle; }
};

// Applies p -> offset + scale * (p - origin) to the ends and the scale points.
void transformPositions(RulerState& s, double origin, double offset, double scale) {
    // Example: with origin 0.1, offset 0.2 and scale 0.5, a position of 0.5 maps to 0.2 + 0.5 ×
    // 0.4 = 0.4.
    const auto map = [&](double p) {
        return offset + scale * (p - origin);
    };
    s.StartPosition = map(s.StartPosition);
    s.EndPosition = map(s.EndPosition);
    for (ScalePoint& p : s.scalePoints)
        p.position = map(p.position);
}

} // namespace

double fractionOfTime(const RulerState& s, double time) {
    return (time - s.SigMin) / (s.SigMax - s.SigMin);
}

double timeOfFraction(const RulerState& s, double fraction) {
    return s.SigMin + fraction * (s.SigMax - s.SigMin);
}

double angleAtFraction(const RulerState& s, double fraction) {
    return throughSegments<PositionOf, AngleOf>(s, fraction);
}

double fractionOfAngle(const RulerState& s, double angle) {
    return throughSegments<AngleOf, PositionOf>(s, angle);
}

double angleAtTime(const RulerState& s, double time) {
    return angleAtFraction(s, fractionOfTime(s, time));
}

double timeOfAngle(const RulerState& s, double angle) {
    return timeOfFraction(s, fractionOfAngle(s, angle));
}

// This is a linear map between the two axis extents; timeOf is its inverse.
double TimePixels::pixelOf(double time) const {
    return pixelMin + (time - timeMin) * (pixelMax - pixelMin) / (timeMax - timeMin);
}

double TimePixels::timeOf(double pixel) const {
    return timeMin + (pixel - pixelMin) * (timeMax - timeMin) / (pixelMax - pixelMin);
}

double angleAtPixel(const RulerState& s, const TimePixels& axis, double pixel) {
    return angleAtTime(s, axis.timeOf(pixel));
}

double pixelOfAngle(const RulerState& s, const TimePixels& axis, double angle) {
    return axis.pixelOf(timeOfAngle(s, angle));
}

// The new signal range is always taken. Positions are re-based only when the range changed or a
// loaded setting is pending, and only for a positive window length. They are mapped from the old
// reference window to the new one, so the strip keeps its place in the visible window. Example:
// after loading (reference 0..1), ends 0.1..0.9 and a window with offset 0.25 and length 0.5 give
// 0.3..0.7.
void setSignalWindow(RulerState& s, const SignalWindow& window) {
    const bool rangeChanged = s.SigMin != window.sigMin || s.SigMax != window.sigMax;
    s.SigMin = window.sigMin;
    s.SigMax = window.sigMax;
    if ((!rangeChanged && !s.rebasePending) || !(window.windowLength > 0))
        return;
    transformPositions(s, s.referenceOffset, window.windowOffset,
                       window.windowLength / s.referenceLength);
    s.referenceOffset = window.windowOffset;
    s.referenceLength = window.windowLength;
    s.rebasePending = false;
}

// This is the inverse of fromWindowFraction: a position relative to the last reference window.
double toWindowFraction(const RulerState& s, double position) {
    return (position - s.referenceOffset) / s.referenceLength;
}

double fromWindowFraction(const RulerState& s, double windowFraction) {
    return s.referenceOffset + s.referenceLength * windowFraction;
}

// The shift is clamped so that the start stays at or above 0 and the end at or below 1. If the
// ends already lie beyond that room (low > high), nothing moves. Example: ends 0.1..0.9 with delta
// 0.3 shift by 0.1.
void moveStrip(RulerState& s, double delta) {
    const double low = -s.StartPosition;
    const double high = 1 - s.EndPosition;
    if (low > high)
        return;
    transformPositions(s, 0, std::clamp(delta, low, high), 1);
}

// The target is clamped to [0, 1] and must stay on its own side of the other end. With
// continueScale on a continuous scale, the angle at the new position under the current mapping
// becomes the new Minimum or Maximum, so the scale continues unchanged past the old end. Otherwise
// the positions stretch about the fixed end, keeping the end angles and moving the scale points
// proportionally. Example: ends 0.1..0.9 with the end dragged to 0.5 give a factor of 0.5, and a
// point at 0.5 moves to 0.3.
void resizeEnd(RulerState& s, RulerEnd end, double position, bool continueScale) {
    position = std::clamp(position, 0.0, 1.0);
    const bool atStart = end == RulerEnd::Start;
    if (atStart ? !(position < s.EndPosition) : !(position > s.StartPosition))
        return;
    if (continueScale && s.Scale == RulerScale::rsContinuous) {
        const double angle = angleAtFraction(s, position);
        (atStart ? s.Minimum : s.Maximum) = angle;
        (atStart ? s.StartPosition : s.EndPosition) = position;
        return;
    }
    const double fixed = atStart ? s.EndPosition : s.StartPosition;
    const double moved = atStart ? s.StartPosition : s.EndPosition;
    transformPositions(s, fixed, fixed, (position - fixed) / (moved - fixed));
    (atStart ? s.StartPosition : s.EndPosition) = position; // exact, free of rounding
}

} // namespace harvik::ruler
