/*
 * Turns a cylinder's fault into a spark shape by scaling the healthy values with that fault's row
 * of factors, then draws the primary and secondary voltages of one event from that shape and a
 * SparkTiming. Both voltage functions are piecewise in the time since breakdown. First comes a
 * short linear rise, then a burn stretch lasting burnSeconds, then an exponentially damped
 * ringing. Past kSettledAfter only the dwell terms remain. The secondary also carries the
 * switch-on ripple of the next dwell, so one call covers the gap between two sparks.
 */
#include "sim/ignition_waveforms.h"

#include <cmath>
#include <numbers>

namespace harvik::sim {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kBattery = 13.8;
constexpr double kBreakdownRise = 8e-6;
constexpr double kSpikeDecay = 20e-6;
constexpr double kRingDecay = 0.35e-3;
constexpr double kRingHz = 3500;
constexpr double kSettledAfter = 5e-3; // every term below has died away by then

struct FaultEffect {
    CylinderFault fault;
    bool present;
    double breakdown; // factors on the healthy values
    double burnKv;
    double burnSeconds;
};

// Searched by fault in sparkShapeFor. A fault with no row leaves the default SparkShape. The
// Misfire factors are all zero, but both voltage functions check present before they use the other
// fields.
constexpr FaultEffect kFaultEffects[] = {
    {CylinderFault::None, true, 1.0, 1.0, 1.0},
    {CylinderFault::Misfire, false, 0.0, 0.0, 0.0},
    {CylinderFault::WeakSpark, true, 0.15, 0.8, 0.4},
    {CylinderFault::LowCompression, true, 0.7, 0.95, 1.0},
    {CylinderFault::SlowCylinder, true, 1.0, 1.0, 1.0},
};

double decayingSine(double amplitude, double t, double decay, double hz) {
    return amplitude * std::exp(-t / decay) * std::sin(kTwoPi * hz * t);
}

} // namespace

SparkShape sparkShapeFor(int cylinder, CylinderFault fault) {
    // Healthy cylinders differ by a few percent, as real ones do.
    const double spread = 1.0 + 0.02 * ((cylinder * 3) % 5 - 2);
    SparkShape shape;
    for (const FaultEffect& e : kFaultEffects) {
        if (e.fault != fault)
            continue;
        shape.present = e.present;
        shape.breakdownKv = 10.0 * spread * e.breakdown;
        shape.burnKv = 1.5 * e.burnKv;
        shape.burnSeconds = 1.5e-3 * e.burnSeconds;
    }
    return shape;
}

double secondaryVolts(const SparkShape& last, const SparkTiming& timing) {
    double v = 0;
    // This is non-negative only inside the dwell of the next spark. With a 3 ms dwell and 1 ms to
    // go it is 2 ms, by which time the 0.1 ms decay has left almost nothing of the 10 kHz ripple.
    const double sinceSwitchOn = timing.dwellSeconds - timing.untilNext;
    if (sinceSwitchOn >= 0)
        v += decayingSine(1.2, sinceSwitchOn, 0.1e-3, 10000);
    const double s = timing.sinceSpark;
    if (!last.present || s < 0 || s > kSettledAfter)
        return v;
    // Over the first 8 µs the voltage falls linearly to −breakdownKv, so at 4 µs it is half the
    // breakdown voltage.
    if (s < kBreakdownRise)
        return v - last.breakdownKv * s / kBreakdownRise;
    const double x = s - kBreakdownRise;
    if (x < last.burnSeconds) {
        // At x=0 the spike term gives exactly −breakdownKv, continuing the rise. It then decays
        // with 20 µs towards a burn line whose magnitude grows by 25 % by the end of the burn.
        const double burn = last.burnKv * (1.0 + 0.25 * x / last.burnSeconds);
        return v - burn - (last.breakdownKv - burn) * std::exp(-x / kSpikeDecay);
    }
    // After the burn the 3.5 kHz ringing starts from zero, because sin(0)=0.
    return v - decayingSine(2.5, x - last.burnSeconds, kRingDecay, kRingHz);
}

double primaryVolts(const SparkShape& last, const SparkTiming& timing) {
    // The dwell is tested first, so a dwell that starts before the previous ringing settles
    // overrides it. The primary climbs linearly from 0.8 V to 2.0 V across the dwell.
    if (timing.untilNext < timing.dwellSeconds) {
        const double sinceSwitchOn = timing.dwellSeconds - timing.untilNext;
        return 0.8 + 1.2 * sinceSwitchOn / timing.dwellSeconds;
    }
    const double s = timing.sinceSpark;
    if (s < 0 || s > kSettledAfter)
        return kBattery;
    // With a spark the primary peak is 30 V per kV of breakdown, so 10 kV gives 300 V. Without one
    // the coil rings from 400 V at 4 kHz. Either way the rise takes half the secondary's 8 µs.
    const double peak = last.present ? 30.0 * last.breakdownKv : 400.0;
    if (s < kBreakdownRise / 2)
        return kBattery + (peak - kBattery) * s / (kBreakdownRise / 2);
    const double x = s - kBreakdownRise / 2;
    if (!last.present)
        return kBattery + (peak - kBattery) * std::exp(-x / 0.3e-3) * std::cos(kTwoPi * 4000 * x);
    constexpr double kBurnLevel = 30.0;
    // The spike decays towards the 30 V burn level for as long as the burn lasts.
    if (x < last.burnSeconds)
        return kBurnLevel + (peak - kBurnLevel) * std::exp(-x / kSpikeDecay);
    const double y = x - last.burnSeconds;
    // At the end of the burn the primary drops from 30 V back to battery level and adds a 45 V
    // ringing at 4 kHz.
    return kBattery + (kBurnLevel - kBattery) * std::exp(-y / kSpikeDecay) +
           decayingSine(45.0, y, 0.4e-3, 4000);
}

} // namespace harvik::sim
