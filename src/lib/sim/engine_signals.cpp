/*
 * Gives the voltage of each simulated engine signal at a device time, from the scenario's firing
 * order, spark advance, rpm and per-cylinder faults. The constructor precomputes the spark events
 * sorted by time, the dwell time and the crank sensor amplitude. Later calls turn time into an
 * engine phase through the timing object and pick the waveform for the signal kind wired to an
 * input. inputVolts then adds Gaussian noise scaled by the kind's table value and the scenario's
 * noise level.
 */
#include "sim/engine_signals.h"

#include "sim/noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace harvik::sim {
namespace {

constexpr double kBattery = 13.8;

// Noise amplitude (volts, one standard deviation) of each signal at noise level 1.
struct SignalNoise {
    SignalKind kind;
    double volts;
};

// A kind missing from this table gets no noise; at noise level 2 a crank sensor gets 0.02 V
// standard deviation.
constexpr SignalNoise kNoise[] = {
    {SignalKind::None, 0.002},
    {SignalKind::SecondaryIgnition, 0.05},
    {SignalKind::PrimaryIgnition, 0.1},
    {SignalKind::CrankSensor, 0.01},
    {SignalKind::CamSensor, 0.01},
    {SignalKind::Injector, 0.05},
    {SignalKind::CylinderPressure, 0.003},
    {SignalKind::FirstCylinderMark, 0.02},
};

// 60-2 wheel: the centre of tooth i (0 = the first after the gap) is at crank angle
// 6 i − 114°, so the 20th tooth after the gap sits at the first cylinder's top dead centre.
constexpr double kToothPitch = 6.0;
constexpr int kPresentTeeth = 58;
constexpr double kFirstToothCentre = -114.0;
constexpr double kHallVolts = 5.0;
constexpr double kHallLowVolts = 0.2;

// Cam sensor window, in cycle degrees: high from 90° before to 90° after angle 0.
constexpr double kCamHighFrom = 630.0;
// The window wraps past 720°, so clean tests angle ≥ 630 or < 90 rather than one range.
constexpr double kCamHighTo = 90.0;

constexpr double kInjectionAfterTdc = 300.0; // degrees after the cylinder's compression TDC
constexpr double kInjectionSeconds = 3e-3;
constexpr double kMarkSeconds = 1e-3;
constexpr double kMarkVolts = 5.0;

double wrapDegrees(double angle, double low) {
    // Maps an angle into [low, low + 720); e.g. wrapDegrees(500, -360) gives 500 − 720 = −220.
    return angle - 720.0 * std::floor((angle - low) / 720.0);
}

struct PressurePeaks {
    CylinderFault fault;
    double compressionBar;
    double combustionBar;
};

// A fault not listed here falls back to the first row's peaks.
constexpr PressurePeaks kPressurePeaks[] = {
    {CylinderFault::None, 11.0, 6.0},         {CylinderFault::Misfire, 11.0, 0.0},
    {CylinderFault::WeakSpark, 11.0, 4.5},    {CylinderFault::LowCompression, 6.5, 4.0},
    {CylinderFault::SlowCylinder, 11.0, 4.0},
};

} // namespace

EngineSignals::EngineSignals(EngineScenario scenario)
    : scenario_(std::move(scenario)), timing_(scenario_) {
    const int n = scenario_.cylinderCount();
    for (int position = 0; position < n; ++position) {
        const int cylinder = scenario_.firingOrder[position];
        // Each cylinder fires one segment after the one before it in the firing order, earlier by
        // the spark advance; with 180° segments and 10° advance, the third cylinder in the order
        // sparks at 350°.
        const double angle = position * timing_.segmentDegrees() - scenario_.sparkAdvanceDeg;
        sparks_.push_back({timing_.timeOfAngle(angle), cylinder,
                           sparkShapeFor(cylinder, scenario_.faultOf(cylinder))});
    }
    std::sort(sparks_.begin(), sparks_.end(),
              [](const Spark& a, const Spark& b) { return a.seconds < b.seconds; });
    // Dwell is 3 ms or half of each cylinder's share of the cycle, whichever is shorter.
    dwellSeconds_ = std::min(3e-3, 0.5 * timing_.cycleSeconds() / n);
    // Amplitude grows with speed: 1.6 at 800 rpm and 6.0 at 3000 rpm, held between 0.2 and 10.
    crankAmplitude_ = std::clamp(1.6 * scenario_.rpm / 800.0, 0.2, 10.0);
}

double EngineSignals::sparkTime(int cylinder) const {
    const auto it = std::find_if(sparks_.begin(), sparks_.end(),
                                 [&](const Spark& s) { return s.cylinder == cylinder; });
    // A cylinder with no spark gives time 0.
    return it == sparks_.end() ? 0.0 : it->seconds;
}

double EngineSignals::topDeadCentre(int cylinder) const {
    const auto& order = scenario_.firingOrder;
    const auto position = std::find(order.begin(), order.end(), cylinder) - order.begin();
    // A cylinder's compression TDC is its firing-order position times the segment; with 180°
    // segments, position 2 is at 360°.
    return static_cast<double>(position) * timing_.segmentDegrees();
}

double EngineSignals::secondsSince(double eventSeconds, const EngineTiming::Phase& phase) const {
    const double since = phase.seconds - eventSeconds;
    // An event later in the cycle than the phase counts as one from the previous cycle.
    return since >= 0 ? since : since + timing_.cycleSeconds();
}

SparkTiming EngineSignals::sparkTimingAt(const EngineTiming::Phase& phase,
                                         const Spark*& last) const {
    const auto next =
        std::upper_bound(sparks_.begin(), sparks_.end(), phase.seconds,
                         [](double seconds, const Spark& s) { return seconds < s.seconds; });
    // Before the first spark, the last one is the previous cycle's final spark; after the last,
    // the next is the first spark. Both need at least one spark.
    last = next == sparks_.begin() ? &sparks_.back() : &*(next - 1);
    const Spark& following = next == sparks_.end() ? sparks_.front() : *next;
    double untilNext = following.seconds - phase.seconds;
    if (untilNext <= 0)
        untilNext += timing_.cycleSeconds();
    return {secondsSince(last->seconds, phase), untilNext, dwellSeconds_};
}

double EngineSignals::crankVolts(double angle) const {
    // Shifts each tooth's pitch to start half a pitch before its centre and wraps into one wheel
    // turn; e.g. angle −114° gives wheel 3°, tooth 0 at x = 0.5.
    const double wheel = std::fmod(angle - kFirstToothCentre + kToothPitch / 2 + 720.0, 360.0);
    const int tooth = static_cast<int>(wheel / kToothPitch);
    if (scenario_.crankSensor == CrankSensorKind::Hall) {
        // High over the first half of each present tooth's pitch: it falls at the tooth's angle.
        const double x = wheel / kToothPitch - tooth;
        return tooth < kPresentTeeth && x < 0.5 ? kHallVolts : kHallLowVolts;
    }
    if (tooth < kPresentTeeth) {
        const double x = wheel / kToothPitch - tooth;
        // One sine period per tooth, crossing zero upward at the tooth centre, with a peak of
        // 0.625 times the amplitude.
        return -0.625 * crankAmplitude_ * std::sin(2 * std::numbers::pi * x);
    }
    // The two missing teeth: one long, high swing that falls into the next tooth's first half,
    // with no rising crossing (tooth centre) in it.
    const double y = (wheel - kPresentTeeth * kToothPitch) / (2 * kToothPitch);
    return crankAmplitude_ * std::sin(std::numbers::pi * y);
}

double EngineSignals::injectorVolts(const EngineTiming::Phase& phase) const {
    const double start =
        timing_.timeOfAngle(topDeadCentre(scenario_.injectorCylinder) + kInjectionAfterTdc);
    const double s = secondsSince(start, phase);
    if (s < kInjectionSeconds)
        return 0.4;
    // 0.4 V while the injector is driven for 3 ms, then a closing spike 55 V above battery that
    // decays with a 60 µs time constant.
    return kBattery + 55.0 * std::exp(-(s - kInjectionSeconds) / 60e-6);
}

double EngineSignals::pressureVolts(double angle) const {
    const int cylinder = scenario_.pressureCylinder;
    // fromTdc lies in [−360, 360), so compression peaks at 0° and combustion peaks 15° later.
    const double fromTdc = wrapDegrees(angle - topDeadCentre(cylinder), -360.0);
    PressurePeaks peaks = kPressurePeaks[0];
    for (const PressurePeaks& p : kPressurePeaks) {
        if (p.fault == scenario_.faultOf(cylinder))
            peaks = p;
    }
    const double compression = (peaks.compressionBar - 1.0) * std::exp(-std::pow(fromTdc / 35, 2));
    const double combustion = peaks.combustionBar * std::exp(-std::pow((fromTdc - 15) / 20, 2));
    // At TDC of an unfaulted cylinder: compression 10 and combustion 6·e^−0.5625 ≈ 3.42, giving
    // 0.5 + 0.1·14.42 ≈ 1.94 V.
    return 0.5 + 0.1 * (1.0 + compression + combustion);
}

double EngineSignals::clean(SignalKind kind, double t) const {
    const EngineTiming::Phase phase = timing_.phaseAt(t);
    const Spark* last = nullptr;
    switch (kind) {
    case SignalKind::None:
        return 0.0;
    case SignalKind::SecondaryIgnition: {
        const SparkTiming st = sparkTimingAt(phase, last);
        // last is set by sparkTimingAt and picks the waveform shape of the cylinder that fired
        // most recently.
        return secondaryVolts(last->shape, st);
    }
    case SignalKind::PrimaryIgnition: {
        const SparkTiming st = sparkTimingAt(phase, last);
        return primaryVolts(last->shape, st);
    }
    case SignalKind::CrankSensor:
        return crankVolts(phase.angle);
    case SignalKind::CamSensor:
        return phase.angle >= kCamHighFrom || phase.angle < kCamHighTo ? 5.0 : 0.3;
    case SignalKind::Injector:
        return injectorVolts(phase);
    case SignalKind::CylinderPressure:
        return pressureVolts(phase.angle);
    case SignalKind::FirstCylinderMark:
        // A 5 V pulse lasting 1 ms after each spark of cylinder 1.
        return secondsSince(sparkTime(1), phase) < kMarkSeconds ? kMarkVolts : 0.0;
    }
    return 0.0;
}

double EngineSignals::inputVolts(int input, double t) const {
    const SignalKind kind = scenario_.inputs[input];
    double sigma = 0;
    for (const SignalNoise& n : kNoise) {
        if (n.kind == kind)
            sigma = n.volts;
    }
    const double noise = sigma * scenario_.noiseLevel;
    // Noise is sampled only when its amplitude is positive.
    return clean(kind, t) + (noise > 0 ? noise * gaussianNoise(scenario_.noiseSeed, input, t) : 0);
}

} // namespace harvik::sim
