/*
 * Holds the oscilloscope's channel state: analogue channels, the logic channel, the reference
 * flag, the last analogue channel's input mode and one axis per channel up to input L. The
 * mutators keep at least one analogue channel on: setOn refuses to switch off the last one and
 * load switches channel 0 on when the file leaves none on. applySensor and applyProbe derive the
 * range, inverse flag, axis zero and threshold from a conversion or probe. rangeCodes turns the
 * state and a calibration into device range codes, and load and save use the same sections and
 * keys.
 */
#include "scope/channel_setup.h"

#include "device/capabilities.h"
#include "scope/case_text.h"
#include "scope/level_field.h"

#include <algorithm>

namespace harvik::scope {
namespace {

// Section for the on flags and the active tab; everything else goes into the per-channel sections.
constexpr const char* kOscSection = "Osc";
// ORed into input L's range code only when the hardware revision reports channel 8 input modes.
constexpr std::uint8_t kLogicDifferentialBit = 0x08;
constexpr std::uint8_t kLogicAmplifierBit = 0x10;

// Guards every index into `analogue`; negative indexes and the logic and reference indexes fall
// outside.
bool isAnalogue(int channel) {
    return channel >= 0 && channel < kAnalogueChannels;
}

} // namespace

// channel is zero-based, so channel 0 is captioned with the number 1.
std::string defaultCaption(int channel) {
    return "Аналоговый канал " + std::to_string(channel + 1);
}

// For example, channel 3 gives "Osc.Ch3".
std::string channelSection(int channel) {
    return "Osc.Ch" + std::to_string(channel);
}

// Analogue channels start on because AnalogueChannel::on defaults to true.
ChannelSetup::ChannelSetup() {
    for (int ch = 0; ch < kAnalogueChannels; ++ch)
        analogue[ch].caption = defaultCaption(ch);
    // The bound includes kInputLChannel, so input L has an axis too; the reference channel has
    // none.
    for (int ch = 0; ch <= kInputLChannel; ++ch)
        axes[ch] = defaultChannelAxis(ch);
}

int ChannelSetup::activeAnalogueCount() const {
    return static_cast<int>(std::ranges::count_if(analogue, &AnalogueChannel::on));
}

// Only an analogue channel that is on and alone can be disabled; switching a channel on is always
// allowed.
bool ChannelSetup::switchEnabled(int channel) const {
    return !(isAnalogue(channel) && analogue[channel].on && activeAnalogueCount() == 1);
}

bool ChannelSetup::setOn(int channel, bool on) {
    // Maps the index to the flag it toggles; any index that is neither analogue, input L nor the
    // reference gives null.
    bool* flag = isAnalogue(channel)            ? &analogue[channel].on
                 : channel == kInputLChannel    ? &logic.on
                 : channel == kReferenceChannel ? &referenceOn
                                                : nullptr;
    // Refuses an unknown channel, a request that changes nothing, and switching off the only
    // analogue channel on. For example, with only channel 2 on, setOn(2, false) finds
    // switchEnabled false and returns false.
    if (flag == nullptr || *flag == on || (!on && !switchEnabled(channel)))
        return false;
    *flag = on;
    return true;
}

bool ChannelSetup::onlyCurrentOn() {
    // Works only on an analogue tab; the logic channel and the reference keep their state.
    if (!isAnalogue(activeTab))
        return false;
    // Starts as changed when the active channel was off; the loop adds any other channel that was
    // on. With channels 0 and 3 on and tab 3, channel 0 makes it true.
    bool changed = !analogue[activeTab].on;
    for (int ch = 0; ch < kAnalogueChannels; ++ch) {
        changed = changed || (ch != activeTab && analogue[ch].on);
        analogue[ch].on = ch == activeTab;
    }
    return changed;
}

// Toggles one of two flags through a reference chosen by the condition.
void ChannelSetup::clickInputMode(bool ctrlOrRightButton) {
    (ctrlOrRightButton ? amplifierX5 : differentialInput) ^= true;
}

void ChannelSetup::applySensor(int channel, const sensors::Sensor* sensor, bool nameBySetting) {
    if (!isAnalogue(channel))
        return;
    AnalogueChannel& ch = analogue[channel];
    // Without a sensor the channel id is cleared.
    const ChannelConversion conversion = conversionFor(sensor);
    ch.sensorId = sensor ? sensor->id : std::string{};
    ch.inverse = conversion.falling;
    // The old range is snapped to the nearest value of the new conversion's series, so it stays a
    // valid choice in the new unit.
    ch.range = rangeSeriesFor(conversion).nearest(ch.range);
    axes[channel].props.Shift = axisZeroPosition(conversion);
    if (nameBySetting)
        ch.caption = sensor && !sensor->name.empty() ? sensor->name : defaultCaption(channel);
}

void ChannelSetup::applyProbe(const sensors::Probe* probe, bool nameBySetting) {
    // A null probe takes the default probe's values but stores an empty id.
    const sensors::Probe& p = probe ? *probe : sensors::kDefaultProbe;
    logic.probeId = probe ? probe->id : std::string{};
    // Range is set before the threshold because setThreshold limits by logic.range. Example:
    // threshold 1.4 gives step 0.1, one decimal, and stays 1.4.
    logic.range = p.rangeVolts;
    const double step = levelStep(p.thresholdVolts, -p.rangeVolts, p.rangeVolts);
    setThreshold(roundToDecimals(p.thresholdVolts, levelDecimals(step)));
    logic.pulseDetector = p.pulseDetector;
    if (nameBySetting)
        logic.caption = probe && !probe->name.empty() ? probe->name : kLogicCaption;
}

void ChannelSetup::setThreshold(double threshold) {
    logic.threshold = limitThreshold(threshold, logic.range);
}

// For example, the last analogue channel in differential mode shows "D", and input L with analogue
// use and the armed mark shows "A'".
std::string ChannelSetup::tabLabel(int channel) const {
    if (channel == kReferenceChannel)
        return "E";
    if (channel == kInputLChannel)
        return std::string(logic.analogueUse ? "A" : "L") +
               (logic.autoFirstCylinderMark ? "'" : "");
    if (channel == kAnalogueChannels - 1 && differentialInput)
        return "D";
    return std::to_string(channel + 1);
}

const std::string& ChannelSetup::caption(int channel) const {
    if (channel == kInputLChannel)
        return logic.caption;
    if (channel == kReferenceChannel)
        return referenceCaption_;
    // at() throws std::out_of_range for an index outside the analogue channels, negative ones
    // included after the cast.
    return analogue.at(static_cast<std::size_t>(channel)).caption;
}

// Each analogue channel looks up its sensor by stored id, converts its range to an input amplitude
// and lets the calibration choose a code; input L passes its range in volts directly.
RangeBytes ChannelSetup::rangeCodes(const device::Calibration& calibration,
                                    const sensors::SensorCatalogue& sensors) const {
    RangeBytes codes{};
    for (int ch = 0; ch < kAnalogueChannels; ++ch) {
        const ChannelConversion conversion =
            conversionFor(sensors.findSensor(analogue[ch].sensorId));
        const double amplitude =
            inputAmplitude(conversion, rangeSeriesFor(conversion), analogue[ch].range);
        codes[ch] = static_cast<std::uint8_t>(device::ChooseRange(calibration, ch, amplitude));
    }
    codes[kInputLChannel] =
        static_cast<std::uint8_t>(device::ChooseRange(calibration, kInputLChannel, logic.range));
    if (device::capabilitiesFor(calibration.hardwareRevision).channel8InputModes) {
        if (differentialInput)
            codes[kInputLChannel] |= kLogicDifferentialBit;
        if (amplifierX5)
            codes[kInputLChannel] |= kLogicAmplifierBit;
        // When the seventh analogue channel (index 6) is off, it takes the eighth's code.
        if (!analogue[6].on)
            codes[6] = codes[7];
    }
    return codes;
}

// Every read uses the current value as its default, so a missing key leaves that setting
// unchanged. Sensor and probe ids are read only with withIds.
void ChannelSetup::load(const IniFile& ini, bool withIds) {
    for (int ch = 0; ch < kAnalogueChannels; ++ch) {
        AnalogueChannel& a = analogue[ch];
        const std::string section = channelSection(ch);
        a.on = ini.readBool(kOscSection, "Ch" + std::to_string(ch), a.on);
        if (withIds)
            a.sensorId = ini.readString(section, "ID", a.sensorId);
        a.range = ini.readDouble(section, "Range", a.range);
        a.caption = ini.readString(section, "Caption", a.caption);
        a.inverse = ini.readBool(section, "Inverse", a.inverse);
    }
    const std::string ch8 = channelSection(kAnalogueChannels - 1);
    differentialInput = ini.readBool(ch8, "Mux", differentialInput);
    amplifierX5 = ini.readBool(ch8, "Pga", amplifierX5);

    const std::string l = channelSection(kInputLChannel);
    logic.on = ini.readBool(kOscSection, "Ch8", logic.on);
    if (withIds)
        logic.probeId = ini.readString(l, "ID", logic.probeId);
    logic.range = ini.readDouble(l, "Range", logic.range);
    logic.caption = ini.readString(l, "Caption", logic.caption);
    // Read after the range so that the threshold is limited by the loaded range rather than the
    // previous one.
    setThreshold(ini.readDouble(l, "LhThreshold", logic.threshold));
    logic.pulseDetector = ini.readBool(l, "LhPDetector", logic.pulseDetector);
    logic.analogueUse = ini.readBool(l, "LhAnalog", logic.analogueUse);
    logic.autoFirstCylinderMark = ini.readBool(l, "LhAutoLfc", logic.autoFirstCylinderMark);
    referenceOn = ini.readBool(kOscSection, "Ch9", referenceOn);
    // A stored value out of range is clamped, e.g. 12 becomes 9 and -1 becomes 0.
    activeTab = static_cast<int>(
        std::clamp<std::int64_t>(ini.readInt(kOscSection, "ChActive", activeTab), 0, 9));
    for (int ch = 0; ch <= kInputLChannel; ++ch)
        loadChannelAxis(ini, channelSection(ch), axes[ch]);
    // At least one analogue channel stays on.
    if (activeAnalogueCount() == 0)
        analogue[0].on = true;
}

// Writes the same keys load reads; the threshold is written as held, since setThreshold already
// limited it.
void ChannelSetup::save(IniFile& ini, bool withIds) const {
    for (int ch = 0; ch < kAnalogueChannels; ++ch) {
        const AnalogueChannel& a = analogue[ch];
        const std::string section = channelSection(ch);
        ini.writeBool(kOscSection, "Ch" + std::to_string(ch), a.on);
        if (withIds)
            ini.writeString(section, "ID", a.sensorId);
        ini.writeDouble(section, "Range", a.range);
        ini.writeString(section, "Caption", a.caption);
        ini.writeBool(section, "Inverse", a.inverse);
    }
    const std::string ch8 = channelSection(kAnalogueChannels - 1);
    ini.writeBool(ch8, "Mux", differentialInput);
    ini.writeBool(ch8, "Pga", amplifierX5);

    const std::string l = channelSection(kInputLChannel);
    ini.writeBool(kOscSection, "Ch8", logic.on);
    if (withIds)
        ini.writeString(l, "ID", logic.probeId);
    ini.writeDouble(l, "Range", logic.range);
    ini.writeString(l, "Caption", logic.caption);
    ini.writeDouble(l, "LhThreshold", logic.threshold);
    ini.writeBool(l, "LhPDetector", logic.pulseDetector);
    ini.writeBool(l, "LhAnalog", logic.analogueUse);
    ini.writeBool(l, "LhAutoLfc", logic.autoFirstCylinderMark);
    ini.writeBool(kOscSection, "Ch9", referenceOn);
    ini.writeInt(kOscSection, "ChActive", activeTab);
    for (int ch = 0; ch <= kInputLChannel; ++ch)
        saveChannelAxis(ini, channelSection(ch), axes[ch]);
}

// When the caption already contains the channel word, the tail leaves that word out.
std::string tabHint(const std::string& caption, int digit) {
    const char* tail = containsChannelWord(caption) ? "\" в качестве активного (Ctrl+"
                                                    : "\" в качестве активного канала (Ctrl+";
    return "Выберете \"" + caption + tail + std::to_string(digit) + ")";
}

// The reference always uses Alt+0; other channels use their one-based number. Analogue channels
// add the Alt+A hint, and recordingShown picks show/hide wording over on/off wording.
std::string switchHint(int channel, bool recordingShown) {
    if (channel == kReferenceChannel)
        return "Показать / скрыть график эталона (Alt+0)";
    const std::string digit = std::to_string(channel + 1);
    if (channel == kInputLChannel)
        return "Показать / скрыть график канала (Alt+" + digit + ")";
    return recordingShown ? "Показать / скрыть график канала (Alt+" + digit +
                                "). Скрыть все аналоговые каналы кроме текущего (Alt+A)"
                          : "Включить / выключить канал (Alt+" + digit +
                                "). Выключить все аналоговые каналы кроме текущего (Alt+A)";
}

// The unit is appended after the text.
std::string rangeHint(int channel, const std::string& unit) {
    if (channel == kInputLChannel)
        return "Выберете диапазон входа логического канала " + unit;
    if (channel == kReferenceChannel)
        return "Выберете размах графика эталона " + unit;
    return "Выберете входной диапазон канала " + unit;
}

} // namespace harvik::scope
