#pragma once
// What the cylinder analyses read from the oscilloscope: the recording it shows, its channels,
// its selection and its two markers, and the decoded samples of any channel over any range.

#include "recordings/channels.h"
#include "util/result.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace harvik::gui {

struct SourceFacts {
    bool recorder = false;                            // a recorder-mode stream is shown
    double fs = 0;                                    // samples per second
    std::uint64_t samples = 0;                        // per channel
    double firstTime = 0;                             // the chart's time of sample 0, seconds
    std::array<bool, kAnalogueChannels> analogueOn{}; // recorded and switched on
    bool syncOn = false;                              // input L recorded and switched on
    bool syncAnalogue = false;                        // input L as 8-bit codes
    std::array<QString, kAnalogueChannels> captions;
    std::array<QString, kAnalogueChannels> units;       // the sensor's unit, "В" without one
    std::optional<std::pair<double, double>> selection; // chart seconds
    std::pair<double, double> markers{};                // M1 and M2, chart seconds

    // The sample at a chart time, not rounded.
    double sampleAt(double seconds) const { return (seconds - firstTime) * fs; }
};

struct AnalysisSource {
    std::function<SourceFacts()> facts;
    // Samples [first, first + count) of an analogue channel (0-7) in its unit, negated when
    // shown inverted, or of input L (kInputLChannel) as its states or codes.
    std::function<Status(int channel, std::uint64_t first, std::uint64_t count,
                         std::vector<double>& out)>
        read;
};

} // namespace harvik::gui
