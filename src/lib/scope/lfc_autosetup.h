#pragma once
// The automatic set-up of the logic channel as the first-cylinder mark: measures input L at
// several ranges, picks the range that holds the mark's pulses best and a threshold at half of
// it. The measurements come through an interface so that the search runs without a device.

#include "device/capabilities.h"
#include "scope/channel_setup.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace harvik::scope {

inline constexpr const char* kLfcProgressCaption = "Идет автонастройка МПЦ…";
inline constexpr double kLfcRate = 50000;
inline constexpr std::uint32_t kLfcSamples = 30000;

class LfcMeasurer {
public:
    virtual ~LfcMeasurer() = default;
    // One capture of input L alone (pulse detector on, 50 000 samples/s, 30 000 samples) at
    // range index `range` with the input's polarity flag, in volts. The first measurement of a
    // pass is taken twice, 1000 ms apart, and only the second counts. Empty when cancelled.
    virtual std::optional<std::vector<double>> measure(int range, int polarity,
                                                       bool firstOfPass) = 0;
};

struct LfcOptions {
    bool positiveOnly = false;        // LfcAutoPositive
    bool logicOnlyNoAnalogue = false; // KgAutoLogic: analogue use stays off
    bool startedByRun = false;
};

struct LfcResult {
    int rangeIndex = 0;
    double range = 0;     // volts
    double threshold = 0; // volts, polarity x half the range
    bool analogueUse = true;
    // The device is reset and 1000 ms pass before the run goes on.
    bool resetDevice = false;
};

// Progress steps of the set-up window: one per range code and pass (8, or 16 with a second
// polarity pass).
int lfcProgressSteps(const device::DeviceCapabilities& capabilities);

// The peak of a measurement: the largest magnitude of the 5-sample moving mean, with its sign.
struct LfcPeak {
    double value = 0; // signed
    std::size_t position = 0;
    std::vector<double> means;
};
LfcPeak lfcPeak(std::span<const double> volts);

// The pulse shape check of a peak at range index `range`.
bool lfcShapeAccepted(const LfcPeak& peak, int range,
                      const device::DeviceCapabilities& capabilities);

// Runs the search; empty when cancelled (nothing is to change).
std::optional<LfcResult> runLfcSetup(LfcMeasurer& measurer,
                                     const device::DeviceCapabilities& capabilities,
                                     const LfcOptions& options);

// The result on the logic channel: no probe, caption "МПЦ (авто)", range, threshold, pulse
// detector on, analogue use as found.
void applyLfcResult(ChannelSetup& channels, const LfcResult& result);

} // namespace harvik::scope
