#include "sim/engine_timing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace harvik::sim {
namespace {

constexpr int kStepsPerSegment = 256;

// Torques in units of a healthy cylinder's mean combustion torque; the energy scale is the
// relative change of the crank's squared speed per unit of torque over one segment at 800 rpm
// (it falls with the square of the speed: the flywheel holds more energy when faster).
constexpr double kCompression = 0.3;
constexpr double kEnergyAt800 = 0.3;
constexpr double kBurnShare = 0.6;       // combustion pushes over the first 60 % of the stroke
constexpr double kMostEnergySwing = 0.8; // keeps the squared speed well above zero

struct CylinderTorque {
    double combustion;  // mean over its power stroke
    double compression; // peak of the compression torque around its top dead centre
};

CylinderTorque torqueOf(CylinderFault fault, bool cranking) {
    CylinderTorque t{1.0, kCompression};
    switch (fault) {
    case CylinderFault::Misfire:
        t.combustion = 0;
        break;
    case CylinderFault::SlowCylinder:
        t.combustion = 0.75;
        break;
    case CylinderFault::LowCompression:
        t = {0.85, 0.4 * kCompression};
        break;
    case CylinderFault::WeakSpark:
        t.combustion = 0.9;
        break;
    case CylinderFault::None:
        break;
    }
    if (cranking)
        t.combustion = 0;
    return t;
}

// Net torque at fraction phi of the segment of firing position p: its combustion, and the
// compression of its own cylinder (first half, giving back) or of the next (second half,
// braking).
double torqueAt(const std::vector<CylinderTorque>& t, std::size_t p, double phi) {
    const double compression = phi < 0.5 ? t[p].compression : t[(p + 1) % t.size()].compression;
    const double burning = phi < kBurnShare ? std::numbers::pi / (2 * kBurnShare) *
                                                  std::sin(std::numbers::pi * phi / kBurnShare)
                                            : 0.0;
    return t[p].combustion * burning + compression * std::sin(2 * std::numbers::pi * phi);
}

// Relative speed at the middle of every angle step of the cycle.
std::vector<double> stepSpeeds(const EngineScenario& scenario) {
    std::vector<CylinderTorque> torques;
    for (int cylinder : scenario.firingOrder)
        torques.push_back(torqueOf(scenario.faultOf(cylinder), scenario.cranking));
    double load = 0;
    for (const CylinderTorque& t : torques)
        load += t.combustion / static_cast<double>(torques.size());
    // Squared speed, up to its scale: the integral of torque minus load over angle.
    std::vector<double> energy;
    double level = 0;
    for (std::size_t p = 0; p < torques.size(); ++p) {
        for (int i = 0; i < kStepsPerSegment; ++i) {
            const double phi = (i + 0.5) / kStepsPerSegment;
            const double change = (torqueAt(torques, p, phi) - load) / kStepsPerSegment;
            energy.push_back(level + change / 2);
            level += change;
        }
    }
    const auto [low, high] = std::minmax_element(energy.begin(), energy.end());
    const double mean =
        std::accumulate(energy.begin(), energy.end(), 0.0) / static_cast<double>(energy.size());
    double scale = kEnergyAt800 * std::pow(800.0 / scenario.rpm, 2);
    if (*high > *low)
        scale = std::min(scale, kMostEnergySwing / (*high - *low));
    std::vector<double> speeds;
    for (double e : energy)
        speeds.push_back(std::sqrt(1.0 + scale * (e - mean)));
    return speeds;
}

} // namespace

EngineTiming::EngineTiming(const EngineScenario& scenario) : stepsPerSegment_(kStepsPerSegment) {
    const std::vector<double> speeds = stepSpeeds(scenario);
    double units = 0;
    for (double v : speeds)
        units += 1.0 / v;
    const double secondsPerUnit = 120.0 / scenario.rpm / units;
    cumulative_.reserve(speeds.size() + 1);
    cumulative_.push_back(0.0);
    segmentStart_.push_back(0.0);
    for (std::size_t step = 0; step < speeds.size(); ++step) {
        cumulative_.push_back(cumulative_.back() + secondsPerUnit / speeds[step]);
        if ((step + 1) % kStepsPerSegment == 0)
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
