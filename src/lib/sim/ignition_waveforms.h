#pragma once
// The voltage shapes of one ignition event: coil switch-on at the start of the dwell, breakdown
// spike, burn line, end of burn and the coil's ringing after it.

#include "sim/scenario.h"

namespace harvik::sim {

struct SparkShape {
    bool present = true;     // false: no spark at all (misfire)
    double breakdownKv = 10; // peak of the breakdown spike
    double burnKv = 1.5;     // burn line level at its start
    double burnSeconds = 1.5e-3;
};

SparkShape sparkShapeFor(int cylinder, CylinderFault fault);

// Times around one event: since the breakdown of the last spark, and until the breakdown of the
// next one, whose dwell starts dwellSeconds before it.
struct SparkTiming {
    double sinceSpark;
    double untilNext;
    double dwellSeconds;
};

// Secondary (high-tension) voltage, 1 V per kV, sparks negative.
double secondaryVolts(const SparkShape& last, const SparkTiming& timing);
// Primary voltage at the coil's switched terminal.
double primaryVolts(const SparkShape& last, const SparkTiming& timing);

} // namespace harvik::sim
