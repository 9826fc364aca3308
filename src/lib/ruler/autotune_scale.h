#pragma once
// Fitting the ruler to a series of events one known angle apart: the reference angle, the event
// that takes it, and the ends and scale points through the events.

#include "ruler/autotune.h"
#include "ruler/ruler_state.h"
#include "util/result.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace harvik::ruler::tune {

// G = (round(Minimum) divided by the step, the remainder dropped) x step.
double referenceAngle(double minimum, double step);

// The event (positions ascending, fractions of the signal range) nearest to where the ruler on
// its continuous scale puts `angle`, the earlier one on equal distance; only events `candidate`
// accepts are considered (all without it).
std::optional<std::size_t> nearestEvent(const RulerState& s, std::span<const double> positions,
                                        double angle,
                                        const std::function<bool(std::size_t)>& candidate = {});

struct ScaleFit {
    double start = 0;
    double end = 0;
    std::vector<ScalePoint> points;
};

// Event k gets the angle (k - base) x step + baseAngle. The start end is extrapolated in the
// first pair reaching Minimum, the end end in the first pair reaching Maximum (or the last
// pair); the events strictly inside the range become scale points. Needs two events.
Result<ScaleFit> fitScale(const RulerState& s, std::span<const double> positions, double step,
                          std::size_t base, double baseAngle);

// Where sample `index` of the signal lies, as a fraction of the signal range.
double positionOf(const RulerState& s, const SampledSignal& signal, double index);

// How the events take their angles: the event nearest G (among the candidates) gets G - shift.
struct Placement {
    double shift = 0;
    std::function<bool(std::size_t)> candidate;
};

// The result of a method that found events (sample indices, ascending) `step` degrees apart:
// the fitted ends and scale points, the event positions and the status text.
Result<AutotuneResult> placeOnEvents(const RulerState& s, const SampledSignal& signal,
                                     std::span<const double> indices, double step,
                                     std::string statusText, const Placement& placement = {});

// The state as it is once the result is applied, for the angles of control points.
RulerState tunedState(const RulerState& s, const AutotuneResult& result);

// A control point from the defaults for new points at a position of the tuned ruler.
RulerPoint tunePoint(const RulerState& tuned, const AutotuneRequest& request, double position,
                     double value, std::string remark);

} // namespace harvik::ruler::tune
