/*
 * Configures the channels and then the sweep for a known set of signals. First it switches
 * channels on or off and gives each analogue channel with a signal its caption and a range. It
 * then counts the active analogue channels, which fixes the length and rate limits, and picks a
 * rate and length. SweepRules::settle runs last on the result.
 */
#include "scope/signal_setup.h"

#include "scope/channel_conversion.h"
#include "scope/rate_table.h"
#include "scope/sweep_limits.h"

#include <algorithm>
#include <cmath>

namespace harvik::scope {
namespace {

// Room above a signal's peak, so that noise and cycle-to-cycle spread stay on the chart.
constexpr double kHeadroom = 1.2;

// The smallest range of a plain-volts channel that holds the peak with headroom.
double rangeFor(double peakVolts) {
    // Takes the first entry of the plain-volts range series that reaches peak × 1.2. For example,
    // a 4 V peak needs an entry of at least 4.8. When no entry reaches that, it falls back to the
    // largest range.
    const RangeSeries series = rangeSeriesFor(conversionFor(nullptr));
    const double wanted = peakVolts * kHeadroom;
    const auto it = std::find_if(series.values.begin(), series.values.end(),
                                 [&](double v) { return v >= wanted; });
    return it == series.values.end() ? series.largest() : *it;
}

} // namespace

void setUpForSignals(std::span<const ChannelSignal> signals, double cycleSeconds,
                     ChannelSetup& channels, SweepSettings& sweep) {
    const bool anyAnalogue =
        std::any_of(signals.begin(), signals.end(), [](const ChannelSignal& s) {
            return s.channel >= 0 && s.channel < kAnalogueChannels;
        });
    // Analogue channels are cleared only when some signal targets one. A list with only input L
    // leaves them as they were.
    if (anyAnalogue)
        for (AnalogueChannel& c : channels.analogue)
            c.on = false;
    channels.logic.on = false;
    // Signals on channels outside 0–7 and not input L are skipped. When two signals name one
    // channel, the later one wins.
    for (const ChannelSignal& s : signals) {
        if (s.channel == kInputLChannel) {
            channels.logic.on = true;
            channels.logic.caption = s.caption;
        } else if (s.channel >= 0 && s.channel < kAnalogueChannels) {
            AnalogueChannel& c = channels.analogue[s.channel];
            // Resets every other setting of the channel to its default before the caption and
            // range are applied.
            c = AnalogueChannel{};
            c.caption = s.caption;
            c.range = rangeFor(s.peakVolts);
        }
    }

    // Counted after the switching, so the limits below match the channels now in use.
    const int active = channels.activeAnalogueCount();
    const IntRange lengths = lengthLimits(sweep.mode, active);
    const double limit = rateLimit(sweep.mode, active);
    const double shown = kCyclesShown * cycleSeconds;
    // Walks from the highest allowed rate index down. The `i-- > 0` form gives
    // highestRateIndex(limit) on the first pass and stops after index 0. The first rate whose
    // ceil(rate × 3 cycles) fits lengths.max is taken. Index 0 is accepted even when it does not
    // fit, and its length is then clamped.
    for (std::size_t i = highestRateIndex(limit) + 1; i-- > 0;) {
        const double samples = std::ceil(kRates[i] * shown);
        if (samples <= static_cast<double>(lengths.max) || i == 0) {
            sweep.rate = kRates[i];
            const auto length =
                static_cast<std::uint32_t>(lengths.clamp(static_cast<std::int64_t>(samples)));
            sweep.recordOsc = sweep.windowRec = length;
            // The pre-trigger is a tenth of the length, in integer division: a length of 1005
            // gives 100.
            sweep.preTriggerOsc = sweep.preTriggerRec = length / 10;
            break;
        }
    }
    SweepRules{}.settle(sweep, channels);
}

} // namespace harvik::scope
