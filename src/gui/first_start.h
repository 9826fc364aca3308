#pragma once
// The oscilloscope's set-up at the first start with the simulated device: the scenario's wired
// inputs on, captioned and ranged for their signals, the sweep showing a few engine cycles.

#include "scope/channel_setup.h"
#include "scope/sweep_settings.h"

#include <functional>
#include <string>

namespace harvik::gui {

// The set-up for the scenario the simulated device plays; nothing for an unknown scenario (the
// device start reports that one).
std::function<void(scope::ChannelSetup&, scope::SweepSettings&)>
simulatedEngineSetup(const std::string& scenario);

} // namespace harvik::gui
