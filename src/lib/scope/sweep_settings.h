#pragma once
// The sweep and trigger settings of the oscilloscope (section Osc), the rules that keep them
// within the limits of the mode and the channel set, and the texts of the sweep and trigger
// groups.

#include "device/capabilities.h"
#include "recordings/recording_kind.h"
#include "scope/channel_setup.h"
#include "scope/rate_table.h"
#include "scope/sweep_limits.h"
#include "scope/trigger_encoder.h"
#include "util/ini_file.h"

#include <cstdint>
#include <string>

namespace harvik::scope {

struct SweepSettings {
    RecordingKind mode = RecordingKind::Oscilloscope;
    double rate = kDefaultRate;
    std::uint32_t recordOsc = 1000;
    std::uint32_t preTriggerOsc = 100;
    std::uint32_t windowRec = 1000;
    std::uint32_t preTriggerRec = 100;
    TriggerSettings trigger;

    // The length and pre-trigger of the current mode group.
    std::uint32_t length() const { return isRecorder(mode) ? windowRec : recordOsc; }
    std::uint32_t preTrigger() const { return isRecorder(mode) ? preTriggerRec : preTriggerOsc; }

    void load(const IniFile& ini);
    void save(IniFile& ini) const;
    bool operator==(const SweepSettings&) const = default;
};

// Keeps the settings within the limits of their mode and channel set and runs the trigger
// group rules; remembers the logic channel's state across a stay in the recorder.
class SweepRules {
public:
    // Trigger group rules: a trigger channel that is switched off becomes -1, and without a
    // channel the trigger is off. Then the rate and the lengths are clamped to their limits.
    void settle(SweepSettings& sweep, const ChannelSetup& channels) const;

    // A new mode. Leaving the recorder remembers the logic channel's on state and switches it
    // off; entering it again switches it back on when it was on. Neither happens while a
    // recording is displayed.
    void changeMode(SweepSettings& sweep, ChannelSetup& channels, RecordingKind mode,
                    bool recordingShown);

    // A choice in the trigger channel menu (-1 "Выключить"); choosing a channel while there
    // was none presses the trigger button.
    static void chooseTriggerChannel(SweepSettings& sweep, std::int8_t channel);

private:
    bool logicOnInRecorder_ = false;
};

// The sweep group's display for the current settings; `deviceRate` is the rate the device will
// really run at (see deviceRate()).
struct SweepView {
    double rateLimit = 0;
    std::size_t highestRate = 0; // positions above are disabled
    IntRange lengthLimits;
    IntRange preTriggerLimits;
    bool preTriggerShown = false;
    std::int64_t lengthStep = 1;
    std::int64_t preTriggerStep = 1;
    std::string lengthDuration;
    std::string preTriggerDuration;
    std::string lengthHint;
    std::string preTriggerHint;
    std::string lengthLabelHint;
    std::string picture;
};
SweepView sweepView(const SweepSettings& sweep, const ChannelSetup& channels, double deviceRate);

// The trigger group's texts.
struct TriggerView {
    std::string buttonCaption;
    std::string buttonHint;
    bool edgeEnabled = false;
    bool kindEnabled = false;
    bool differentialEnabled = false;
    bool markerVisible = false; // the absolute level marker
    std::string levelPicture;
};
TriggerView triggerView(const SweepSettings& sweep, const ChannelSetup& channels);

// The hint of a channel's entry in the trigger channel menu.
std::string triggerMenuHint(const std::string& caption);

// Limits of the differential level: R / 1000 ... R for the source axis span R.
struct LevelLimits {
    double min = 0;
    double max = 0;
};
LevelLimits differentialLimits(double axisSpan);

// What changed while a run may be triggered.
enum class TriggerInput {
    Trigger,      // button, edge, kind, channel, differential level, absolute marker
    LogicLevel,   // the logic channel's threshold or range
    Channel8Mode, // channel 8's differential input or amplifier
};
// The change restarts a triggered run: every trigger change; the logic level when the logic
// channel is the source; channel 8's mode when it is the source and the device has those modes.
bool restartsTriggeredRun(TriggerInput change, const TriggerSettings& trigger,
                          const device::DeviceCapabilities& capabilities);

// The no-trigger interval in ms: the expected sweep duration + 1000 (oscilloscope, frame), or
// round(recorder pre-trigger x 1000 / rate) + 1000 (recorder).
std::int64_t noTriggerMs(RecordingKind mode, std::int64_t expectedSweepMs,
                         std::uint32_t preTriggerRec, double rate);

} // namespace harvik::scope
