#pragma once
// The absolute trigger level as the trigger marker shows it: on the trigger channel's vertical
// axis of the chart and kept within that axis.

#include "scope/channel_conversion.h"
#include "scope/sweep_settings.h"
#include "sensors/catalogue.h"

#include <cstddef>
#include <optional>
#include <span>

namespace harvik::scope {

// The hint of the trigger marker and of the absolute level field.
inline constexpr const char* kTriggerMarkerHint =
    "Для задания уровня абсолютной синхронизации перемещайте маркер вверх-вниз";

// The trigger channel's axis among the chart's axes, which show the channels `axisChannels` in
// order (0-7 analogue, 8 logic). None while the marker is hidden (trigger off, no channel, the
// logic channel as source, the differential kind) or the channel has no axis on the chart.
std::optional<std::size_t> triggerMarkerAxis(const TriggerSettings& trigger,
                                             std::span<const int> axisChannels);

// The vertical axis span of the trigger channel for its sensor and range; 0 ... 0 without an
// analogue trigger channel.
AxisSpan triggerAxisSpan(const SweepSettings& sweep, const ChannelSetup& channels,
                         const sensors::SensorCatalogue& sensors);

// The level kept when the marker comes onto an axis: clamped into the span.
double levelOnAxis(double level, const AxisSpan& span);

} // namespace harvik::scope
