/*
 * Checks an autotune request, dispatches it to the method's tuning routine, and applies a finished
 * result to the ruler. Rejections come in a fixed order: a bad crank wheel, then ruler ends
 * outside the visible range, then too few samples or a non-positive period. Only after these
 * checks is the progress scan sized and the method run.
 */
#include "ruler/autotune.h"

#include "ruler/autotune_methods.h"
#include "ruler/cylinders.h"
#include "ruler/messages.h"
#include "ruler/scale_mapping.h"
#include "util/rounding.h"

#include <cmath>

namespace harvik::ruler {
namespace {

// Samples the event methods need (more than this), and the maximum methods' seconds.
constexpr std::size_t kEventMethodSamples = 99;
// At a period of 0.00001 s the maximum methods need roundEven(0.0005 / 0.00001) = 50 samples.
constexpr double kMaximumSeconds = 0.0005;

bool isMaximum(AutotuneMethod m) {
    return m == AutotuneMethod::MeanMaximum || m == AutotuneMethod::PeakMaximum;
}

bool enoughSamples(const AutotuneRequest& r) {
    const std::size_t n = r.signal.values.size();
    // Event methods need at least 100 samples.
    if (!isMaximum(r.method))
        return n > kEventMethodSamples;
    // The period test comes first, so the division never runs with a zero or negative period.
    return r.signal.period > 0 &&
           static_cast<double>(n) >= roundEven(kMaximumSeconds / r.signal.period);
}

bool endsOnScreen(const RulerState& s, const AutotuneRequest& r) {
    const auto inside = [&](double position) {
        const double t = timeOfFraction(s, position);
        return t >= r.visibleFrom && t <= r.visibleTo;
    };
    // Both ends are converted to times and must lie in the visible range, bounds included.
    return inside(s.StartPosition) && inside(s.EndPosition);
}

std::string parameterText(std::int32_t value) {
    // Zero and negatives also show as "…", so a wheel of 60, 2 and 0 reads 60-2-….
    return value < 1 ? std::string("…") : std::to_string(value);
}

} // namespace

CrankWheel crankWheel(const RulerState& s) {
    return {s.RulerToothCount, s.RulerToothSkip, s.RulerToothTdp};
}

std::string crankStatusText(const CrankWheel& w) {
    return std::string(text::kStatusCrank) + " " + parameterText(w.teeth) + "-" +
           parameterText(w.missing) + "-" + parameterText(w.tdcTooth);
}

Result<AutotuneResult> autotune(const RulerState& s, const AutotuneRequest& r,
                                const AutotuneControl& control) {
    if (r.method == AutotuneMethod::Crank) {
        if (auto bad = tune::checkWheel(r.wheel))
            return *bad;
    }
    if (!endsOnScreen(s, r))
        return tune::failure(text::kEndOutsideScreen);
    if (!enoughSamples(r) || !(r.signal.period > 0))
        return tune::failure(text::kTooFewSamples);
    // The crank sensor walks the samples three times (levels, groups, teeth), the others once.
    tune::Scan scan(control, r.signal.values.size(), r.method == AutotuneMethod::Crank ? 3 : 1);
    switch (r.method) {
    case AutotuneMethod::Pressure:
        return tune::tunePressure(s, r, scan);
    case AutotuneMethod::Piezo:
        return tune::tunePiezo(s, r, scan);
    case AutotuneMethod::Crank:
        return tune::tuneCrank(s, r, scan);
    case AutotuneMethod::FirstCylinderMark:
        return tune::tuneMark(s, r, scan);
    case AutotuneMethod::MeanMaximum:
    case AutotuneMethod::PeakMaximum:
        // The maximum methods leave the switch for the call below, which also takes any value not
        // listed.
        break;
    }
    return tune::tuneMaximum(s, r, scan);
}

void applyAutotune(RulerState& s, const AutotuneResult& result) {
    // The reset comes first so the ends and scale points land on a clean scale; the control points
    // change only when replacePoints is set.
    resetScale(s);
    setEnds(s, result.StartPosition, result.EndPosition);
    setScalePoints(s, result.scalePoints);
    s.statusText = result.statusText;
    if (result.replacePoints)
        s.points = result.points;
}

std::vector<double> cycleSpeeds(const RulerState& s) {
    std::vector<double> rpm;
    // The negated comparison also returns no speeds for a NaN range; a range shorter than one
    // cycle gives none.
    if (!(s.Maximum - s.Minimum >= kCycleDegrees))
        return rpm;
    // Marks are requested from Minimum to one cycle short of Maximum.
    for (const SpeedMark& m : speedMarks(s, kCycleDegrees, s.Minimum, s.Maximum - kCycleDegrees))
        rpm.push_back(m.rpm);
    return rpm;
}

namespace tune {

Error failure(std::string_view specific) {
    // Every autotune failure is a bad-input error whose text is the full message box text built
    // from the specific part.
    return Error::badInput(text::autotuneFailure(specific));
}

} // namespace tune

} // namespace harvik::ruler
