/*
 * Fits the ruler to a series of evenly spaced events. placeOnEvents turns the events' sample
 * indices into fractions of the signal range and takes the reference angle from Minimum and the
 * step. It then finds the event nearest that angle on the continuous scale and hands everything to
 * fitScale, which gives each event its angle and extrapolates the ruler's two ends from
 * neighbouring events. Afterwards tunedState and tunePoint let a method place control points at
 * result positions, read the way the applied ruler will read them.
 */
#include "ruler/autotune_scale.h"

#include "ruler/scale_mapping.h"
#include "util/rounding.h"

#include <cmath>

namespace harvik::ruler::tune {

double referenceAngle(double minimum, double step) {
    // std::trunc rounds toward zero, so for a negative Minimum G lies at or above it. Example:
    // Minimum -362.4, step 180: roundEven gives -362, divided by 180 is -2.01, truncated to -2, so
    // G is -360.
    return std::trunc(roundEven(minimum) / step) * step;
}

std::optional<std::size_t> nearestEvent(const RulerState& s, std::span<const double> positions,
                                        double angle,
                                        const std::function<bool(std::size_t)>& candidate) {
    // The copy is switched to the continuous scale so the target is where that scale puts the
    // angle, whatever scale kind s uses; s itself is left unchanged.
    RulerState continuous = s;
    setScaleKind(continuous, RulerScale::rsContinuous);
    const double target = fractionOfAngle(continuous, angle);
    std::optional<std::size_t> best;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        if (candidate && !candidate(k))
            continue;
        // The strict < keeps the earlier event on a tie. positions[*best] is only read once best
        // is set.
        if (!best || std::abs(positions[k] - target) < std::abs(positions[*best] - target))
            best = k;
    }
    return best;
}

Result<ScaleFit> fitScale(const RulerState& s, std::span<const double> positions, double step,
                          std::size_t base, double baseAngle) {
    // !(step > 0) also rejects a NaN step.
    if (positions.size() < 2 || !(step > 0))
        return Error::internal("fitting the ruler needs two events and a positive step");
    const auto angleOf = [&](std::size_t k) {
        // Example: base 3, step 180, baseAngle -360: event 5 gets (5 - 3) x 180 - 360 = 0.
        return (static_cast<double>(k) - static_cast<double>(base)) * step + baseAngle;
    };
    ScaleFit fit;
    bool started = false;
    for (std::size_t k = 1; k < positions.size(); ++k) {
        // Each end is extrapolated with the slope, in fractions per degree, of the pair around it,
        // so it follows the local event spacing.
        const double slope = (positions[k] - positions[k - 1]) / step;
        const auto at = [&](double angle) {
            return positions[k - 1] + (angle - angleOf(k - 1)) * slope;
        };
        const bool last = k + 1 == positions.size();
        // The start comes from the first pair whose upper event reaches Minimum, or from the last
        // pair if none does.
        if (!started && (angleOf(k) >= s.Minimum || last)) {
            fit.start = at(s.Minimum);
            started = true;
        }
        for (const std::size_t e : {k - 1, k}) {
            const double a = angleOf(e);
            // Inner events are visited twice, as e = k of one pair and e = k - 1 of the next.
            // Angles rise with e, so the freshness check drops the repeat.
            const bool fresh = fit.points.empty() || a > fit.points.back().angle;
            if (started && fresh && a > s.Minimum && a < s.Maximum)
                fit.points.push_back({a, positions[e]});
        }
        // Breaking here keeps events beyond Maximum from adding points.
        if (angleOf(k) >= s.Maximum || last) {
            fit.end = at(s.Maximum);
            break;
        }
    }
    // This also catches NaN ends and positions that fall instead of rise.
    if (!(fit.start < fit.end))
        return Error::internal("the events do not span the ruler");
    return fit;
}

} // namespace harvik::ruler::tune

namespace harvik::ruler::tune {

double positionOf(const RulerState& s, const SampledSignal& signal, double index) {
    return fractionOfTime(s, signal.timeOf(index));
}

Result<AutotuneResult> placeOnEvents(const RulerState& s, const SampledSignal& signal,
                                     std::span<const double> indices, double step,
                                     std::string statusText, const Placement& placement) {
    AutotuneResult result;
    for (const double i : indices)
        result.events.push_back(positionOf(s, signal, i));
    const double g = referenceAngle(s.Minimum, step);
    const auto base = nearestEvent(s, result.events, g, placement.candidate);
    if (!base)
        return Error::internal("no event takes the reference angle");
    // The event nearest G is given the angle G - shift, and every other event is counted in steps
    // from it.
    auto fit = fitScale(s, result.events, step, *base, g - placement.shift);
    if (!fit)
        return fit.failure();
    result.StartPosition = fit->start;
    result.EndPosition = fit->end;
    result.scalePoints = std::move(fit->points);
    result.statusText = std::move(statusText);
    return result;
}

RulerState tunedState(const RulerState& s, const AutotuneResult& result) {
    RulerState tuned = s;
    // Applied to a copy, so s still describes the ruler before tuning.
    applyAutotune(tuned, result);
    return tuned;
}

RulerPoint tunePoint(const RulerState& tuned, const AutotuneRequest& request, double position,
                     double value, std::string remark) {
    // The position is turned into an angle by the tuned state, so the point sits where the fitted
    // ruler shows it.
    RulerPoint p = newControlPoint(tuned.pointDefaults, angleAtFraction(tuned, position));
    p.value = value;
    p.channel = request.pointChannel;
    p.showRemark = !remark.empty();
    p.remark = std::move(remark);
    return p;
}

} // namespace harvik::ruler::tune
