/*
 * Places the absolute trigger level on the chart: it finds which axis carries the trigger channel,
 * computes that channel's axis span from its sensor and range, and clamps a level into a span.
 */
#include "scope/trigger_level.h"

#include <algorithm>

namespace harvik::scope {

std::optional<std::size_t> triggerMarkerAxis(const TriggerSettings& trigger,
                                             std::span<const int> axisChannels) {
    // Only the absolute kind shows a marker.
    if (triggerKind(trigger) != device::TriggerKind::Level)
        return std::nullopt;
    const auto it = std::find(axisChannels.begin(), axisChannels.end(), trigger.channel);
    if (it == axisChannels.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - axisChannels.begin());
}

AxisSpan triggerAxisSpan(const SweepSettings& sweep, const ChannelSetup& channels,
                         const sensors::SensorCatalogue& sensors) {
    const int ch = sweep.trigger.channel;
    // No channel or the logic channel gives a default, empty span.
    if (ch < 0 || ch >= kAnalogueChannels)
        return {};
    const auto& settings = channels.analogue[static_cast<std::size_t>(ch)];
    const ChannelConversion conversion =
        conversionFor(settings.sensorId.empty() ? nullptr : sensors.findSensor(settings.sensorId));
    return axisSpan(conversion, rangeSeriesFor(conversion), settings.range);
}

double levelOnAxis(double level, const AxisSpan& span) {
    // min and max make a reversed span work: low 10 and high -10 turn level 15 into 10.
    return std::clamp(level, std::min(span.low, span.high), std::max(span.low, span.high));
}

} // namespace harvik::scope
