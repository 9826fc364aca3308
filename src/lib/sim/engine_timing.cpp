#include "sim/engine_timing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace harvik::sim {
namespace {

constexpr int kStepsPerSegment = 256;

// Relative crank speed across one power stroke: 1 − deficit + swing × sin(2π φ).
struct SpeedProfile {
    double deficit;
    double swing;
};

SpeedProfile profileOf(CylinderFault fault) {
    switch (fault) {
    case CylinderFault::Misfire:
        return {0.05, -0.02};
    case CylinderFault::SlowCylinder:
        return {0.025, 0.01};
    case CylinderFault::LowCompression:
        return {0.01, 0.02};
    case CylinderFault::WeakSpark:
        return {0.005, 0.025};
    case CylinderFault::None:
        break;
    }
    return {0.0, 0.03};
}

// Time to turn through one segment step by step, in units where a healthy segment takes 1.
std::vector<double> segmentStepTimes(SpeedProfile p) {
    std::vector<double> steps(kStepsPerSegment);
    for (int i = 0; i < kStepsPerSegment; ++i) {
        const double phi = (i + 0.5) / kStepsPerSegment;
        steps[i] = 1.0 / (1.0 - p.deficit + p.swing * std::sin(2 * std::numbers::pi * phi));
    }
    return steps;
}

double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v)
        s += x;
    return s;
}

} // namespace

EngineTiming::EngineTiming(const EngineScenario& scenario) : stepsPerSegment_(kStepsPerSegment) {
    const int n = scenario.cylinderCount();
    const double healthySeconds = 120.0 / (scenario.rpm * n);
    const double healthyUnits = sum(segmentStepTimes(profileOf(CylinderFault::None)));
    cumulative_.reserve(static_cast<std::size_t>(n) * kStepsPerSegment + 1);
    cumulative_.push_back(0.0);
    segmentStart_.push_back(0.0);
    for (int position = 0; position < n; ++position) {
        const CylinderFault fault = scenario.faultOf(scenario.firingOrder[position]);
        for (double step : segmentStepTimes(profileOf(fault)))
            cumulative_.push_back(cumulative_.back() + step / healthyUnits * healthySeconds);
        segmentStart_.push_back(cumulative_.back());
    }
}

EngineTiming::Phase EngineTiming::phaseAt(double t) const {
    const double cycle = std::floor(t / cycleSeconds());
    const double seconds = std::clamp(t - cycle * cycleSeconds(), 0.0, cycleSeconds());
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), seconds);
    const std::size_t step =
        std::clamp<std::size_t>(it - cumulative_.begin(), 1, cumulative_.size() - 1) - 1;
    const double span = cumulative_[step + 1] - cumulative_[step];
    const double stepDegrees = segmentDegrees() / stepsPerSegment_;
    const double angle = (step + (seconds - cumulative_[step]) / span) * stepDegrees;
    return {static_cast<std::int64_t>(cycle), seconds, angle};
}

double EngineTiming::timeOfAngle(double angle) const {
    const double wrapped = angle - 720.0 * std::floor(angle / 720.0);
    const double steps = wrapped / (segmentDegrees() / stepsPerSegment_);
    const std::size_t step = std::min(static_cast<std::size_t>(steps), cumulative_.size() - 2);
    const double frac = steps - static_cast<double>(step);
    return cumulative_[step] + frac * (cumulative_[step + 1] - cumulative_[step]);
}

} // namespace harvik::sim
