/*
 * Parses a simulator scenario into a deferred set-up callback that turns on, captions and ranges
 * the channels for the engine's wired signals and sets the sweep; an unparsable scenario yields an
 * empty function.
 */
#include "gui/first_start.h"

#include "scope/signal_setup.h"
#include "sim/make_simulated_device.h"
#include "sim/wired_signals.h"

#include <vector>

namespace harvik::gui {

std::function<void(scope::ChannelSetup&, scope::SweepSettings&)>
simulatedEngineSetup(const std::string& scenario) {
    auto parsed = sim::parseSimulatorSpec(scenario);
    if (!parsed)
        return {};
    // The parsed engine is moved into the closure, so signals are listed only when the callback
    // runs.
    return [engine = std::move(parsed->engine)](scope::ChannelSetup& channels,
                                                scope::SweepSettings& sweep) {
        std::vector<scope::ChannelSignal> signals;
        for (const sim::WiredSignal& s : sim::wiredSignals(engine))
            signals.push_back({s.input, s.name, s.peakVolts});
        scope::setUpForSignals(signals, sim::engineCycleSeconds(engine), channels, sweep);
    };
}

} // namespace harvik::gui
