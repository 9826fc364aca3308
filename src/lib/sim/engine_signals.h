#pragma once
// The engine's signals in volts at any instant, made from a scenario: ignition, crank and cam
// sensors, an injector, cylinder pressure, intake pulsation and the first-cylinder mark, each
// wired to the input
// the scenario's map names, with seeded noise on top.

#include "sim/engine_timing.h"
#include "sim/ignition_waveforms.h"
#include "sim/scenario.h"

#include <vector>

namespace harvik::sim {

class EngineSignals {
public:
    explicit EngineSignals(EngineScenario scenario);

    const EngineScenario& scenario() const { return scenario_; }
    const EngineTiming& timing() const { return timing_; }

    // The signal without noise at time t (seconds; any value, cycles repeat).
    double clean(SignalKind kind, double t) const;
    // What input 0-7 (or 8, input L) sees: its mapped signal plus noise.
    double inputVolts(int input, double t) const;

    // Seconds from the start of a cycle to the breakdown of the cylinder's spark.
    double sparkTime(int cylinder) const;
    // Compression top dead centre of the cylinder, in cycle degrees.
    double topDeadCentre(int cylinder) const;

private:
    struct Spark {
        double seconds; // within the cycle
        int cylinder;
        SparkShape shape;
    };

    SparkTiming sparkTimingAt(const EngineTiming::Phase& phase, const Spark*& last) const;
    double secondsSince(double eventSeconds, const EngineTiming::Phase& phase) const;
    double crankVolts(double angle) const;
    double injectorVolts(const EngineTiming::Phase& phase) const;
    double pressureVolts(double angle) const;
    double piezoVolts(double angle) const;

    EngineScenario scenario_;
    EngineTiming timing_;
    std::vector<Spark> sparks_; // by time within the cycle
    double dwellSeconds_ = 0;
    double crankAmplitude_ = 0;
};

} // namespace harvik::sim
