/*
 * Describes the inputs a scenario wires. For each input that is not None, it probes the scenario's
 * engine signals over one engine cycle at 1 µs steps, keeps the largest absolute voltage, and
 * pairs it with the signal's caption.
 */
#include "sim/wired_signals.h"

#include "sim/engine_signals.h"

#include <algorithm>
#include <cmath>

namespace harvik::sim {
namespace {

// Fine enough to catch a spark's breakdown, which lasts a few microseconds.
constexpr double kProbeStepSeconds = 1e-6;

} // namespace

// A value outside the listed kinds also yields an empty caption.
std::string signalName(SignalKind kind) {
    switch (kind) {
    case SignalKind::None:
        return {};
    case SignalKind::SecondaryIgnition:
        return "Вторичное зажигание";
    case SignalKind::PrimaryIgnition:
        return "Первичное зажигание";
    case SignalKind::CrankSensor:
        return "Датчик коленвала";
    case SignalKind::CamSensor:
        return "Датчик распредвала";
    case SignalKind::Injector:
        return "Форсунка";
    case SignalKind::CylinderPressure:
        return "Давление в цилиндре";
    case SignalKind::FirstCylinderMark:
        return "Метка 1-го цилиндра";
    case SignalKind::Piezo:
        return "Пьезодатчик";
    }
    return {};
}

double engineCycleSeconds(const EngineScenario& scenario) {
    return EngineTiming(scenario).cycleSeconds();
}

std::vector<WiredSignal> wiredSignals(const EngineScenario& scenario) {
    // The signals are built once and shared by every input's probe.
    const EngineSignals signals(scenario);
    const double cycle = signals.timing().cycleSeconds();
    std::vector<WiredSignal> wired;
    for (int input = 0; input < kInputCount; ++input) {
        const SignalKind kind = scenario.inputs[input];
        if (kind == SignalKind::None)
            continue;
        double peak = 0;
        // Each wired input is sampled cycle/1 µs times. Example: a 0.12 s cycle means 120,000
        // calls per input. The time is stepped by repeated addition, so the last sample may fall
        // just short of or at the cycle's end.
        for (double t = 0; t < cycle; t += kProbeStepSeconds)
            peak = std::max(peak, std::fabs(signals.inputVolts(input, t)));
        wired.push_back({input, kind, signalName(kind), peak});
    }
    return wired;
}

} // namespace harvik::sim
