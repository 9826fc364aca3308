#pragma once
// What a scenario wires to the device's inputs, described for a person setting up the channels:
// each wired input with its signal's name and the largest voltage it reaches.

#include "sim/scenario.h"

#include <string>
#include <vector>

namespace harvik::sim {

struct WiredSignal {
    int input = 0; // 0-7, or kInputLChannel
    SignalKind kind = SignalKind::None;
    std::string name;     // what the input carries, as a channel caption
    double peakVolts = 0; // the largest magnitude over an engine cycle, noise included
};

// The signal's name as a channel caption ("Датчик коленвала", …); empty for an open input.
std::string signalName(SignalKind kind);

// The inputs the scenario wires, in input order, each with its peak over one engine cycle.
std::vector<WiredSignal> wiredSignals(const EngineScenario& scenario);

// The length of one engine cycle (two crankshaft turns) in seconds.
double engineCycleSeconds(const EngineScenario& scenario);

} // namespace harvik::sim
