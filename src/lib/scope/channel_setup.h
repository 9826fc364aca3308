#pragma once
// The oscilloscope's channel settings: eight analogue channels, the logic channel L and the
// reference trace E; sensor and probe binding, ranges, captions, on/off rules, channel 8's
// input mode, and the device range codes of an acquisition start.

#include "device/calibration.h"
#include "recordings/acq_fields.h"
#include "recordings/channels.h"
#include "scope/channel_axes.h"
#include "scope/channel_conversion.h"
#include "sensors/catalogue.h"
#include "util/ini_file.h"

#include <array>
#include <string>

namespace harvik::scope {

inline constexpr int kReferenceChannel = 9;

struct AnalogueChannel {
    bool on = true;
    std::string sensorId; // empty: plain volts
    double range = 1000;  // in the sensor's unit
    std::string caption;
    bool inverse = false;
    bool operator==(const AnalogueChannel&) const = default;
};

struct LogicChannel {
    bool on = false;
    std::string probeId;
    double range = sensors::kDefaultProbe.rangeVolts;         // volts
    double threshold = sensors::kDefaultProbe.thresholdVolts; // volts
    bool pulseDetector = false;
    bool analogueUse = false;
    bool autoFirstCylinderMark = false;
    std::string caption = "Логический канал";
    bool operator==(const LogicChannel&) const = default;
};

// "Аналоговый канал %d" with the channel number 1-8.
std::string defaultCaption(int channel);
inline constexpr const char* kLogicCaption = "Логический канал";
inline constexpr const char* kAutoMarkCaption = "МПЦ (авто)";

class ChannelSetup {
public:
    ChannelSetup();

    std::array<AnalogueChannel, kAnalogueChannels> analogue;
    LogicChannel logic;
    bool referenceOn = false;
    bool differentialInput = false;                  // channel 8 measures K8 - K7
    bool amplifierX5 = false;                        // channel 8's extra amplifier
    int activeTab = 0;                               // 0-7 analogue, 8 logic, 9 reference
    std::array<ChannelAxis, kInputLChannel + 1> axes; // channels 1-8 and input L

    int activeAnalogueCount() const;
    // The on/off button of a channel is disabled when it is the only analogue channel on.
    bool switchEnabled(int channel) const;
    // Switches channel 0-9; refuses to switch off the last analogue channel. True when changed.
    bool setOn(int channel, bool on);
    // Alt+A: only the current analogue channel stays on. True when anything changed.
    bool onlyCurrentOn();

    // A click on channel 8's input button: plain toggles the differential input, with Ctrl or
    // the right button the x5 amplifier.
    void clickInputMode(bool ctrlOrRightButton);

    // Binds a sensor (null: none): the channel's inverse follows the falling flag, its range
    // snaps into the new series, its axis' zero position follows the conversion and, with naming by
    // setting, the caption becomes the sensor's name (the default caption without one).
    void applySensor(int channel, const sensors::Sensor* sensor, bool nameBySetting);
    // Binds a probe (null: none) to the logic channel: range, threshold (rounded to the
    // threshold field's decimals), pulse detector and, with naming by setting, the caption.
    void applyProbe(const sensors::Probe* probe, bool nameBySetting);
    // Sets the logic threshold within its limits (a small magnitude becomes 0).
    void setThreshold(double threshold);

    // Tab labels: "1" ... "8" ("D" for a differential channel 8), "L" or "A" (analogue use)
    // with "'" while the automatic set-up is armed, and "E".
    std::string tabLabel(int channel) const;
    const std::string& caption(int channel) const;

    // The nine range codes (channels 1-8, input L) for an acquisition start.
    RangeBytes rangeCodes(const device::Calibration& calibration,
                          const sensors::SensorCatalogue& sensors) const;

    // The keys Ch0-Ch9 and ChActive of section Osc and the channel sections Osc.Ch0-Osc.Ch8.
    // Sensor and probe identifiers are read and written only with `withIds` (settings files;
    // Harvik.ini keeps its selections in the catalogue selections files).
    void load(const IniFile& ini, bool withIds);
    void save(IniFile& ini, bool withIds) const;

private:
    std::string referenceCaption_ = "Эталон";
};

// The section of channel 0-9: "Osc.Ch" followed by the index.
std::string channelSection(int channel);

// Hints that follow the captions and the display state.
std::string tabHint(const std::string& caption, int digit);
std::string switchHint(int channel, bool recordingShown);
std::string rangeHint(int channel, const std::string& unit);

} // namespace harvik::scope
