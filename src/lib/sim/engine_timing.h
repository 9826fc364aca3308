#pragma once
// Crankshaft angle over time. One engine cycle is 720 crank degrees; angle 0 is the compression
// top dead centre of the first cylinder in the firing order, and the cylinder at firing position
// p reaches its own at p × 720 / n. The crank's speed follows from the torques on it: each
// cylinder's combustion pushes during its power stroke (the segment after its top dead centre),
// its compression brakes before that centre and gives the energy back after it, and the load
// takes the mean. A weak or misfiring cylinder lets the crank slow down in its stroke and the
// healthy ones bring it back; a cylinder with low compression dips the speed less around its
// top dead centre. While cranking nothing burns and the starter just balances the friction.
// The cycle lasts 120 / rpm seconds.

#include "sim/scenario.h"

#include <cstdint>
#include <vector>

namespace harvik::sim {

class EngineTiming {
public:
    explicit EngineTiming(const EngineScenario& scenario);

    int cylinderCount() const { return static_cast<int>(segmentStart_.size()) - 1; }
    double segmentDegrees() const { return 720.0 / cylinderCount(); }
    double cycleSeconds() const { return segmentStart_.back(); }
    // Seconds from the start of the cycle to the top dead centre of firing position p.
    double segmentStart(int position) const { return segmentStart_[position]; }

    struct Phase {
        std::int64_t cycle; // whole cycles before t (negative before time 0)
        double seconds;     // time since the start of that cycle
        double angle;       // 0 … 720
    };
    Phase phaseAt(double t) const;
    // Seconds from the start of a cycle to the cycle angle (taken modulo 720).
    double timeOfAngle(double angle) const;

private:
    std::vector<double> cumulative_;   // seconds at each angle step of the cycle
    std::vector<double> segmentStart_; // seconds at each segment start, then the cycle length
    int stepsPerSegment_ = 0;
};

} // namespace harvik::sim
