#include "scope/record_channels.h"

namespace harvik::scope {

void copyChannelsTo(const ChannelSetup& channels, SignalRecord& record) {
    std::vector<ChannelSettings>& stored = record.channels();
    stored.clear();
    for (int c = 0; c <= kLogicChannel; ++c) {
        ChannelSettings s;
        s.channel = static_cast<std::uint8_t>(c);
        s.caption = channels.caption(c);
        if (c < kAnalogueCount) {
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
            record.channelOn()[static_cast<std::size_t>(c)] = channels.logic.on;
        }
        if (c == kAnalogueCount - 1) {
            s.differentialInput = channels.differentialInput;
            s.amplifierX5 = channels.amplifierX5;
        }
        stored.push_back(std::move(s));
    }
}

} // namespace harvik::scope
