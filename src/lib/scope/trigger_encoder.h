#pragma once
// The trigger settings and how they become the device's trigger kind, edge and level codes.

#include "device/calibration.h"
#include "device/start_commands.h"
#include "scope/channel_conversion.h"

#include <cstdint>

namespace harvik::scope {

struct TriggerSettings {
    bool on = false;
    std::int8_t channel = -1; // -1 none, 0-7 analogue, 8 the logic channel
    bool rising = true;
    bool absolute = true;
    double absoluteLevel = 0;     // in the trigger channel's unit
    double differentialLevel = 5; // in the trigger channel's unit
    bool operator==(const TriggerSettings&) const = default;
};

// 0 off (or no channel), 3 on the logic channel, else 1 absolute, 2 differential.
device::TriggerKind triggerKind(const TriggerSettings& trigger);

// What the start records carry.
struct DeviceTrigger {
    std::uint8_t kind = 0;
    std::uint8_t edge = 0;    // 1 rising
    std::uint16_t level1 = 0; // first calibration table set
    std::uint16_t level2 = 0; // second table set
    std::int8_t channel = -1;
    bool operator==(const DeviceTrigger&) const = default;
};

// The logic input's inputs to the codes.
struct LogicInput {
    double threshold = 0; // volts
    int rangeCode = 0;    // 0-7, without the channel 8 mode bits
    bool analogueUse = false;
};

// Kinds 1 and 2: the level in the source channel's unit turned into volts through its sensor
// (the edge inverted when the sensor's first point lies at the higher voltage) and into a code
// with the calibration of the source's range. Kind 3: the logic threshold's code.
DeviceTrigger encodeTrigger(const TriggerSettings& trigger, const ChannelConversion& source,
                            int sourceRangeCode, const LogicInput& logic,
                            const device::Calibration& calibration);

// The threshold's code with bit 0 = threshold above zero (the sweep's logic trigger level).
std::uint16_t logicThresholdCode(const LogicInput& logic, const device::Calibration& calibration);

// The recorder's logic word: the threshold's code with its two low bits cleared, bit 0 =
// threshold above zero, bit 1 = the logic channel used as an analogue channel.
std::uint16_t logicWord(const LogicInput& logic, const device::Calibration& calibration);

} // namespace harvik::scope
