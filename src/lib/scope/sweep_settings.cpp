/*
 * Loads and saves the sweep and trigger settings in the Osc section, keeps them within the limits
 * of the mode and channel set, and turns them into the sweep and trigger group displays.
 * SweepRules::settle is the shared step: it first drops a trigger source that is no longer
 * visible, then clamps the rate, the length and the pre-trigger. The pre-trigger is clamped last
 * because its limits depend on the length just clamped. changeMode calls settle itself, while
 * sweepView and triggerView only read the settings and derive limits, steps, texts and enable
 * flags. restartsTriggeredRun and noTriggerMs answer run-control questions from the same settings.
 */
#include "scope/sweep_settings.h"

#include "scope/case_text.h"
#include "scope/number_text.h"
#include "util/ini_numbers.h"
#include "util/rounding.h"

#include <algorithm>

namespace harvik::scope {
namespace {

// Every key read or written below lives in this one ini section.
constexpr const char* kSection = "Osc";
// Added to the waiting time in both branches of noTriggerMs.
constexpr std::int64_t kNoTriggerGraceMs = 1000;

// The oscilloscope and the frame mode share one record length, the recorder has its own.
bool sameLengthGroup(RecordingKind a, RecordingKind b) {
    // Only the recorder/non-recorder split matters, so switching between oscilloscope and frame
    // never touches the logic channel in changeMode.
    return isRecorder(a) == isRecorder(b);
}

std::uint32_t clampInto(std::uint32_t v, const IntRange& limits) {
    // The comparison is done in 64 bits by IntRange::clamp before the result is cast back to the
    // stored width.
    return static_cast<std::uint32_t>(limits.clamp(v));
}

bool sourceVisible(const TriggerSettings& t, const ChannelSetup& channels) {
    // The logic channel counts as a visible source whatever the analogue channels hold.
    if (t.channel == kInputLChannel)
        return true;
    // The range check runs before indexing, so -1 or any index past the analogue array is reported
    // invisible instead of being read.
    return t.channel >= 0 && t.channel < kAnalogueChannels && channels.analogue[t.channel].on;
}

} // namespace

void SweepSettings::load(const IniFile& ini) {
    // A stored mode outside 0 .. 2 is pulled to the nearer end instead of falling back to the
    // current mode.
    mode = static_cast<RecordingKind>(
        std::clamp<std::int64_t>(ini.readInt(kSection, "ModeMet", static_cast<int>(mode)), 0, 2));
    rate = ini.readDouble(kSection, "Frec", rate);
    // Counts are clamped to 0 .. UINT32_MAX before the cast, so a negative stored value becomes 0
    // instead of wrapping; load applies no length limits itself.
    const auto readCount = [&](const char* key, std::uint32_t def) {
        return static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(ini.readInt(kSection, key, def), 0, UINT32_MAX));
    };
    recordOsc = readCount("RecordOsc", recordOsc);
    preTriggerOsc = readCount("PreTriggerOsc", preTriggerOsc);
    windowRec = readCount("WindowRec", windowRec);
    preTriggerRec = readCount("PreTriggerRec", preTriggerRec);
    trigger.on = ini.readBool(kSection, "Trigger", trigger.on);
    // -1 (none) through 8 (the logic channel); settle later checks the channel against the channel
    // set.
    trigger.channel = static_cast<std::int8_t>(
        std::clamp<std::int64_t>(ini.readInt(kSection, "TriggerCh", trigger.channel), -1, 8));
    trigger.rising = ini.readBool(kSection, "TriggerEdge", trigger.rising);
    trigger.absolute = ini.readBool(kSection, "TriggerType", trigger.absolute);
    trigger.absoluteLevel = ini.readDouble(kSection, "TriggerAbsLev", trigger.absoluteLevel);
    trigger.differentialLevel =
        ini.readDouble(kSection, "TriggerDifLev", trigger.differentialLevel);
}

void SweepSettings::save(IniFile& ini) const {
    ini.writeInt(kSection, "ModeMet", static_cast<int>(mode));
    ini.writeDouble(kSection, "Frec", rate);
    ini.writeInt(kSection, "RecordOsc", recordOsc);
    ini.writeInt(kSection, "PreTriggerOsc", preTriggerOsc);
    ini.writeInt(kSection, "WindowRec", windowRec);
    ini.writeInt(kSection, "PreTriggerRec", preTriggerRec);
    ini.writeBool(kSection, "Trigger", trigger.on);
    ini.writeInt(kSection, "TriggerCh", trigger.channel);
    ini.writeBool(kSection, "TriggerEdge", trigger.rising);
    ini.writeBool(kSection, "TriggerType", trigger.absolute);
    ini.writeDouble(kSection, "TriggerAbsLev", trigger.absoluteLevel);
    ini.writeString(kSection, "TriggerDifLev", formatIniDouble(trigger.differentialLevel));
}

void SweepRules::settle(SweepSettings& sweep, const ChannelSetup& channels) const {
    TriggerSettings& t = sweep.trigger;
    // This runs before the on check below, so a source that disappeared also switches the trigger
    // off.
    if (!sourceVisible(t, channels))
        t.channel = -1;
    if (t.channel < 0)
        t.on = false;

    const int n = channels.activeAnalogueCount();
    sweep.rate = allowedRate(sweep.rate, rateLimit(sweep.mode, n));
    // Only the current group's pair is clamped; the other group's stored values stay as they are
    // until its mode is active again.
    if (isRecorder(sweep.mode)) {
        sweep.windowRec = clampInto(sweep.windowRec, lengthLimits(sweep.mode, n));
        // Same order as the oscilloscope branch: window first, then its pre-trigger.
        sweep.preTriggerRec =
            clampInto(sweep.preTriggerRec, preTriggerLimits(sweep.mode, n, sweep.windowRec));
    } else {
        sweep.recordOsc = clampInto(sweep.recordOsc, lengthLimits(sweep.mode, n));
        // For the oscilloscope the pre-trigger's upper bound includes length - 10, so a recordOsc
        // clamped down to 150 caps preTriggerOsc at 140.
        sweep.preTriggerOsc =
            clampInto(sweep.preTriggerOsc, preTriggerLimits(sweep.mode, n, sweep.recordOsc));
    }
}

void SweepRules::changeMode(SweepSettings& sweep, ChannelSetup& channels, RecordingKind mode,
                            bool recordingShown) {
    const RecordingKind old = sweep.mode;
    sweep.mode = mode;
    // The logic channel is touched only when the length group changes and no recording is
    // displayed.
    if (!sameLengthGroup(old, mode) && !recordingShown) {
        if (isRecorder(old)) {
            // Leaving the recorder: its logic on state is kept in logicOnInRecorder_ before the
            // channel is switched off.
            logicOnInRecorder_ = channels.logic.on;
            channels.logic.on = false;
        } else if (logicOnInRecorder_) {
            channels.logic.on = true;
        }
    }
    // settle runs even when the group is unchanged, because the rate and length limits differ per
    // mode.
    settle(sweep, channels);
}

void SweepRules::chooseTriggerChannel(SweepSettings& sweep, std::int8_t channel) {
    TriggerSettings& t = sweep.trigger;
    // Choosing the current channel again leaves the on state as it is.
    if (channel == t.channel)
        return;
    // Going from no channel to a channel switches the trigger on; between two channels the on
    // state is kept.
    if (t.channel < 0)
        t.on = true;
    t.channel = channel;
    // Choosing -1 always ends with the trigger off.
    if (channel < 0)
        t.on = false;
}

SweepView sweepView(const SweepSettings& sweep, const ChannelSetup& channels, double deviceRate) {
    SweepView v;
    const int n = channels.activeAnalogueCount();
    v.rateLimit = rateLimit(sweep.mode, n);
    v.highestRate = highestRateIndex(v.rateLimit);
    v.lengthLimits = lengthLimits(sweep.mode, n);
    // The pre-trigger limits follow the current group's length, as in settle.
    v.preTriggerLimits = preTriggerLimits(sweep.mode, n, sweep.length());
    v.preTriggerShown = sweep.trigger.on;
    v.lengthStep = lengthStep(sweep.length());
    v.preTriggerStep = lengthStep(sweep.preTrigger());
    // Durations are sample counts times the period of the rate the device really runs at, not
    // sweep.rate: 1000 samples at a 1 ms period give 1 s.
    const double period = samplePeriod(deviceRate);
    v.lengthDuration = durationText(sweep.length() * period, "с");
    v.preTriggerDuration = durationText(sweep.preTrigger() * period, "с");
    v.lengthHint = lengthHint(sweep.mode, v.lengthLimits);
    v.preTriggerHint = preTriggerHint(v.preTriggerLimits);
    v.lengthLabelHint = lengthLabelHint(sweep.mode);
    const TriggerSettings& t = sweep.trigger;
    v.picture =
        sweepPictureName(sweep.mode, t.on, t.channel == kInputLChannel, t.absolute, t.rising);
    return v;
}

TriggerView triggerView(const SweepSettings& sweep, const ChannelSetup& channels) {
    TriggerView v;
    const TriggerSettings& t = sweep.trigger;
    if (t.channel < 0) {
        // With no channel, the button shows the off caption and a hint to choose a source.
        v.buttonCaption = "Выключена";
        v.buttonHint = "Выберете канал источник синхронизации - щелкнув по кнопке…";
    } else {
        v.buttonCaption = channels.caption(t.channel);
        // The hint offers the opposite of the current on state.
        v.buttonHint = std::string(t.on ? "Выключите" : "Включите") +
                       " синхронизацию - щелкнув по кнопке. Измените канал синхронизации - "
                       "щелкнув по стрелке…";
    }
    const bool logic = t.channel == kInputLChannel;
    // The flags build on each other: the kind needs an on trigger whose source is not the logic
    // channel, the differential field needs the differential kind, and the marker needs the
    // absolute kind.
    v.edgeEnabled = t.on;
    v.kindEnabled = t.on && !logic;
    v.differentialEnabled = v.kindEnabled && !t.absolute;
    v.markerVisible = v.kindEnabled && t.absolute;
    // For example, rising with the differential field enabled gives
    // "TRIGGER_LEVEL_DIF_RISING_ENA".
    v.levelPicture = std::string("TRIGGER_LEVEL_DIF") + (t.rising ? "_RISING" : "_FALLING") +
                     (v.differentialEnabled ? "_ENA" : "_DIS");
    return v;
}

std::string triggerMenuHint(const std::string& caption) {
    // Captions accepted by containsChannelWord are quoted as they are; the others get the channel
    // word put in front.
    return containsChannelWord(caption)
               ? "Выберете \"" + caption + "\" в качестве источника синхронизации"
               : "Выберете канал \"" + caption + "\" в качестве источника синхронизации";
}

LevelLimits differentialLimits(double axisSpan) {
    // fabs lets a reversed axis still give positive limits: a span of -10 gives 0.01 ... 10.
    const double r = std::fabs(axisSpan);
    return {r / 1000, r};
}

bool restartsTriggeredRun(TriggerInput change, const TriggerSettings& trigger,
                          const device::DeviceCapabilities& capabilities) {
    switch (change) {
    case TriggerInput::Trigger:
        return true;
    case TriggerInput::LogicLevel:
        return trigger.channel == kInputLChannel;
    case TriggerInput::Channel8Mode:
        // kAnalogueChannels - 1 is the last analogue channel; it counts only when the device
        // reports the channel-8 input modes.
        return trigger.channel == kAnalogueChannels - 1 && capabilities.channel8InputModes;
    }
    // This is reached only for a value outside the three enumerators.
    return false;
}

std::int64_t noTriggerMs(RecordingKind mode, std::int64_t expectedSweepMs,
                         std::uint32_t preTriggerRec, double rate) {
    if (!isRecorder(mode))
        return expectedSweepMs + kNoTriggerGraceMs;
    // For the recorder: preTriggerRec 500 at rate 1000 gives 500 ms, so 1500 ms in total; a rate
    // of 0 or less leaves only the 1000 ms grace.
    const double preTriggerMs = rate > 0 ? preTriggerRec * 1000.0 / rate : 0;
    return roundEvenToInt(preTriggerMs) + kNoTriggerGraceMs;
}

} // namespace harvik::scope
