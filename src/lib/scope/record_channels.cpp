/*
 * Moves channel settings between the live ChannelSetup and a SignalRecord in both directions.
 * copyChannelsTo rebuilds the record's list with one entry per channel index from 0 to
 * kInputLChannel. Indices below kAnalogueChannels take analogue fields and the rest take the logic
 * channel's; the record's on/off switches are set along the way. applyRecordChannels walks the
 * record's entries back into the setup, and applyLogic and applyAnalogue put a default caption in
 * place of an empty one. Each channel's axis travels with it through storeChannelAxis and
 * takeChannelAxis.
 */
#include "scope/record_channels.h"

#include "util/ini_numbers.h"

#include <algorithm>

namespace harvik::scope {

void copyChannelsTo(const ChannelSetup& channels, SignalRecord& record) {
    std::vector<ChannelSettings>& stored = record.channels();
    // The list is cleared first, so each call replaces the entries instead of appending a second
    // set.
    stored.clear();
    for (int c = 0; c <= kInputLChannel; ++c) {
        ChannelSettings s;
        s.channel = static_cast<std::uint8_t>(c);
        s.caption = channels.caption(c);
        if (c < kAnalogueChannels) {
            const AnalogueChannel& a = channels.analogue[static_cast<std::size_t>(c)];
            s.range = a.range;
            s.inverted = a.inverse;
            s.sensorId = a.sensorId;
            record.channelOn()[static_cast<std::size_t>(c)] = a.on;
        } else {
            s.range = channels.logic.range;
            s.sensorId = channels.logic.probeId;
            s.useAsAnalogue = channels.logic.analogueUse;
            s.autoFirstCylinderMark = channels.logic.autoFirstCylinderMark;
            // The threshold is stored as ini text, cut to at most kThresholdChars characters.
            s.threshold = formatIniDouble(channels.logic.threshold).substr(0, kThresholdChars);
            record.channelOn()[static_cast<std::size_t>(c)] = channels.logic.on;
        }
        // Only the last analogue channel's entry carries the differential-input and x5-amplifier
        // flags.
        if (c == kAnalogueChannels - 1) {
            s.differentialInput = channels.differentialInput;
            s.amplifierX5 = channels.amplifierX5;
        }
        storeChannelAxis(channels.axes[static_cast<std::size_t>(c)], s);
        stored.push_back(std::move(s));
    }
}

namespace {

void applyLogic(const ChannelSettings& s, LogicChannel& logic) {
    logic.probeId = s.sensorId;
    logic.range = s.range;
    // An empty caption falls back to kLogicCaption, so the logic channel never ends up without a
    // caption.
    logic.caption = s.caption.empty() ? std::string(kLogicCaption) : s.caption;
    logic.analogueUse = s.useAsAnalogue;
    logic.autoFirstCylinderMark = s.autoFirstCylinderMark;
    // A threshold that does not parse leaves the current one in place.
    if (const auto threshold = parseIniDouble(s.threshold))
        logic.threshold = *threshold;
}

void applyAnalogue(const ChannelSettings& s, AnalogueChannel& a) {
    a.sensorId = s.sensorId;
    a.range = s.range;
    a.caption = s.caption.empty() ? defaultCaption(s.channel) : s.caption;
    a.inverse = s.inverted;
}

} // namespace

void applyRecordChannels(const SignalRecord& record, ChannelSetup& channels) {
    const ChannelSwitches& on = record.channelOn();
    // The analogue switches are copied only when at least one of them is on; a recording with
    // every analogue channel off leaves the current states.
    if (std::any_of(on.begin(), on.begin() + kAnalogueChannels, [](bool b) { return b; }))
        for (int c = 0; c < kAnalogueChannels; ++c)
            channels.analogue[static_cast<std::size_t>(c)].on = on[static_cast<std::size_t>(c)];
    channels.logic.on = on[kInputLChannel];
    // A tab number above kReferenceChannel is ignored and the current tab stays.
    if (record.activeTab() <= kReferenceChannel)
        channels.activeTab = record.activeTab();
    for (const ChannelSettings& s : record.channels()) {
        // Channel numbers above kInputLChannel are skipped here, which keeps the axes index inside
        // the array.
        if (s.channel <= kInputLChannel)
            takeChannelAxis(s, channels.axes[s.channel]);
        if (s.channel == kInputLChannel) {
            applyLogic(s, channels.logic);
            continue;
        }
        // Entries that are neither analogue nor the logic channel change nothing beyond their
        // axis.
        if (s.channel >= kAnalogueChannels)
            continue;
        applyAnalogue(s, channels.analogue[s.channel]);
        // The flags are read from the last analogue entry only, the same entry copyChannelsTo
        // writes them to.
        if (s.channel == kAnalogueChannels - 1) {
            channels.differentialInput = s.differentialInput;
            channels.amplifierX5 = s.amplifierX5;
        }
    }
}

} // namespace harvik::scope
