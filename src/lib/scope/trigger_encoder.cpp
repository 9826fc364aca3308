/*
 * Turns the trigger settings into the device's kind, edge, level codes and channel. triggerKind
 * picks the kind. encodeTrigger converts the level from the source's unit to volts, corrects the
 * edge for a falling sensor, and asks the calibration for one code per converter path. The logic
 * trigger instead uses the probe code of the logic threshold.
 */
#include "scope/trigger_encoder.h"

#include "recordings/channels.h"

#include <cmath>

namespace harvik::scope {

using device::ConverterPath;
using device::TriggerKind;

TriggerKind triggerKind(const TriggerSettings& t) {
    // Negative channels and channels past the logic channel give kind None, so the kind and both
    // levels stay 0.
    if (!t.on || t.channel < 0 || t.channel > kInputLChannel)
        return TriggerKind::None;
    if (t.channel == kInputLChannel)
        return TriggerKind::Logic;
    return t.absolute ? TriggerKind::Level : TriggerKind::Difference;
}

std::uint16_t logicThresholdCode(const LogicInput& logic, const device::Calibration& calibration) {
    const std::uint16_t code =
        device::VoltsToProbeCode(calibration, logic.rangeCode, logic.threshold);
    // Bit 0 of the probe code is replaced by the sign flag: code 6 with threshold 2 V gives 7, and
    // with -2 V stays 6.
    return static_cast<std::uint16_t>((code & ~1u) | (logic.threshold > 0 ? 1u : 0u));
}

std::uint16_t logicWord(const LogicInput& logic, const device::Calibration& calibration) {
    const std::uint16_t code =
        device::VoltsToProbeCode(calibration, logic.rangeCode, logic.threshold);
    // Both low bits are replaced: code 8 with a positive threshold and analogueUse gives 8 | 1 | 2
    // = 11.
    return static_cast<std::uint16_t>((code & ~3u) | (logic.threshold > 0 ? 1u : 0u) |
                                      (logic.analogueUse ? 2u : 0u));
}

DeviceTrigger encodeTrigger(const TriggerSettings& t, const ChannelConversion& source,
                            int sourceRangeCode, const LogicInput& logic,
                            const device::Calibration& calibration) {
    DeviceTrigger out;
    const TriggerKind kind = triggerKind(t);
    out.kind = static_cast<std::uint8_t>(kind);
    out.channel = t.channel;
    bool rising = t.rising;
    if (kind == TriggerKind::Logic) {
        out.level1 = logicThresholdCode(logic, calibration);
    } else if (kind != TriggerKind::None) {
        // A sensor without an invertible line leaves the level in volts.
        const double k = source.linear ? source.linear->k : 1.0;
        const double b = source.linear ? source.linear->b : 0.0;
        const bool absolute = kind == TriggerKind::Level;
        // Absolute levels invert the line, so k 2, b 1 and level 5 give 2 V; a differential level
        // is a difference, so b drops out and only its magnitude is used.
        const double volts =
            absolute ? (t.absoluteLevel - b) / k : std::fabs(t.differentialLevel / k);
        // Rising XOR voltsFalling: a sensor whose voltage falls as its value rises turns a rising
        // level into a falling voltage.
        rising = rising != source.voltsFalling;
        // Each converter path has its own calibration table, so the same volts give two codes.
        out.level1 = device::VoltsToCode(calibration, sourceRangeCode, t.channel, volts,
                                         ConverterPath::First, absolute);
        out.level2 = device::VoltsToCode(calibration, sourceRangeCode, t.channel, volts,
                                         ConverterPath::Second, absolute);
    }
    // The edge is set for every kind, including None and Logic.
    out.edge = rising ? 1 : 0;
    return out;
}

} // namespace harvik::scope
