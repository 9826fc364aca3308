#pragma once
// Sets the oscilloscope up for known signals: only the channels that carry one switched on, each
// captioned with its signal at a range that holds it, and a sweep that shows a few engine
// cycles. Used at the first start with the simulated engine, so that a newcomer sees it run.

#include "scope/channel_setup.h"
#include "scope/sweep_settings.h"

#include <span>
#include <string>

namespace harvik::scope {

struct ChannelSignal {
    int channel = 0; // 0-7, or kInputLChannel
    std::string caption;
    double peakVolts = 0; // the largest magnitude the signal reaches
};

// Engine cycles the sweep shows.
inline constexpr int kCyclesShown = 3;

// Channels without a signal are switched off (unless no analogue channel has one); the logic
// channel is on when it carries a signal. The sweep keeps its mode and gets the highest rate
// at which kCyclesShown cycles fit into the longest sweep the mode allows.
void setUpForSignals(std::span<const ChannelSignal> signals, double cycleSeconds,
                     ChannelSetup& channels, SweepSettings& sweep);

} // namespace harvik::scope
