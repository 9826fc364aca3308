/*
 * Fills the oscilloscope and stream start records, and the encoded trigger, from the channel,
 * sweep, calibration and sensor inputs. Each public function first asks the channel setup for the
 * range codes once. It then hands those same codes to both the trigger encoding and the record's
 * Range, so the trigger level is encoded against the ranges the record carries. deviceRate chooses
 * between the two record types by the sweep mode.
 */
#include "scope/acq_records.h"

#include "device/start_commands.h"
#include "device/state_cache.h"

namespace harvik::scope {
namespace {

// Channel 8's mode bits ride on the logic channel's code byte; the calibration needs the code.
constexpr std::uint8_t kRangeCodeMask = 0x07;

LogicInput logicInput(const AcqInputs& in, const RangeBytes& codes) {
    return {in.channels.logic.threshold, codes[kInputLChannel] & kRangeCodeMask,
            in.channels.logic.analogueUse};
}

// Only the first kAnalogueChannels slots are set, to 1 or 0; any further slots keep the zero of
// the value-initialised array.
ChannelBytes enabledChannels(const ChannelSetup& channels) {
    ChannelBytes enabled{};
    for (int ch = 0; ch < kAnalogueChannels; ++ch)
        enabled[ch] = channels.analogue[ch].on ? 1 : 0;
    return enabled;
}

DeviceTrigger encode(const AcqInputs& in, const RangeBytes& codes) {
    const TriggerSettings& t = in.sweep.trigger;
    // A trigger channel outside 0..kAnalogueChannels-1 is encoded with a sensorless conversion and
    // range code 0.
    const bool analogueSource = t.channel >= 0 && t.channel < kAnalogueChannels;
    const ChannelConversion source =
        analogueSource
            ? conversionFor(in.sensors.findSensor(in.channels.analogue[t.channel].sensorId))
            : ChannelConversion{};
    const int sourceRange = analogueSource ? codes[t.channel] : 0;
    return encodeTrigger(t, source, sourceRange, logicInput(in, codes), in.calibration);
}

} // namespace

DeviceTrigger deviceTrigger(const AcqInputs& in) {
    return encode(in, in.channels.rangeCodes(in.calibration, in.sensors));
}

OscAcqSettings oscAcqSettings(const AcqInputs& in) {
    OscAcqSettings s{};
    const RangeBytes codes = in.channels.rangeCodes(in.calibration, in.sensors);
    const DeviceTrigger trigger = encode(in, codes);
    s.Enabled = enabledChannels(in.channels);
    s.Range = codes;
    s.Rate = in.sweep.rate;
    s.Length = in.sweep.recordOsc;
    s.PreTrigger = static_cast<std::int32_t>(in.sweep.preTriggerOsc);
    s.Edge = trigger.edge;
    s.TriggerKind = trigger.kind;
    // The sweep record carries only the first level.
    s.TriggerLevel = trigger.level1;
    s.TriggerChannel = trigger.channel;
    return s;
}

StreamAcqSettings streamAcqSettings(const AcqInputs& in) {
    StreamAcqSettings s{};
    const RangeBytes codes = in.channels.rangeCodes(in.calibration, in.sensors);
    const DeviceTrigger trigger = encode(in, codes);
    s.Enabled = enabledChannels(in.channels);
    s.Range = codes;
    s.Rate = in.sweep.rate;
    // Only the low 16 bits of the window are kept, e.g. 70000 (0x11170) becomes 4464 (0x1170).
    s.Interval = static_cast<std::uint16_t>(in.sweep.windowRec & 0xFFFF);
    s.PreTrigger = static_cast<std::int32_t>(in.sweep.preTriggerRec);
    s.Edge = trigger.edge;
    s.TriggerKind = trigger.kind;
    // Level1 and Level2 are copied only for the Level and Difference kinds; for other kinds they
    // keep their values from the cleared record.
    const bool levelKind =
        trigger.kind == static_cast<std::uint8_t>(device::TriggerKind::Level) ||
        trigger.kind == static_cast<std::uint8_t>(device::TriggerKind::Difference);
    if (levelKind) {
        s.Level1 = trigger.level1;
        s.Level2 = trigger.level2;
    }
    s.TriggerChannel = trigger.channel;
    s.LogicWord = logicWord(logicInput(in, codes), in.calibration);
    return s;
}

double deviceRate(const AcqInputs& in) {
    // Recorder modes use the stream record and its start command; every other mode uses the sweep
    // record. Only the record's Rate is returned.
    if (isRecorder(in.sweep.mode)) {
        StreamAcqSettings s = streamAcqSettings(in);
        [[maybe_unused]] const auto command =
            device::buildStreamStartCommand(s, in.calibration, false);
        return s.Rate;
    }
    OscAcqSettings s = oscAcqSettings(in);
    [[maybe_unused]] const auto command = device::buildOscStartCommand(
        s, in.calibration, device::DeviceStateCache::kInitialLogicWord, false);
    return s.Rate;
}

} // namespace harvik::scope
