/*
 * Finds a range and threshold for input L through an LfcMeasurer. Each pass starts at the search's
 * first code, measures, reduces the capture to the peak of a 5-sample moving mean, and steps down
 * on overload or up until the peak fits the range table. runLfcSetup runs a pass with polarity 0
 * and, unless the capabilities have no polarity passes or the first result passes the shape check,
 * a second with polarity 1, keeping the larger peak. The chosen index gives the range from
 * fullScale and a threshold of half of it, signed by polarity; applyLfcResult writes that into the
 * channel setup.
 */
#include "scope/lfc_autosetup.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace harvik::scope {
namespace {

constexpr int kTopIndex = device::kRangeCount - 1;
constexpr std::size_t kMeanWidth = 5;
constexpr std::size_t kEndGuard = 500;
constexpr std::size_t kScanHalf = 500;
constexpr std::size_t kMinRun = 25;
constexpr double kLowFraction = 0.1;
constexpr double kHighFraction = 0.3;
constexpr double kKeepLower = 0.7;

struct PassResult {
    int index = 0;
    LfcPeak peak;
};

// One pass of the range search from the search's first code; empty when cancelled.
std::optional<PassResult> runPass(LfcMeasurer& measurer, const device::DeviceCapabilities& caps,
                                  int polarity) {
    const auto& nominal = caps.fullScale;
    const device::InputLSearch& t = caps.inputLSearch;
    // Remembers the peak of each index measured in this pass, so a revisited index is decided
    // without measuring it again.
    std::array<std::optional<LfcPeak>, device::kRangeCount> measured;
    const auto lowerRule = [&](int r) {
        // Chooses r - 1 when 0.7 times its peak still exceeds r's nominal, else r; a peak of 10 at
        // r - 1 against a nominal of 5 gives 7 > 5, so r - 1.
        const bool takeLower = std::fabs(measured[r - 1]->value) * kKeepLower > nominal[r];
        const int chosen = takeLower ? r - 1 : r;
        return PassResult{chosen, *measured[chosen]};
    };
    int r = t.firstCode;
    bool first = true;
    for (;;) {
        // Only the pass's first measurement is flagged, so the measurer repeats just that one.
        auto volts = measurer.measure(r, polarity, first);
        first = false;
        if (!volts)
            return std::nullopt;
        measured[r] = lfcPeak(*volts);
        const double peak = std::fabs(measured[r]->value);
        // On overload, index 0 has nothing lower and is taken; an unmeasured lower index is
        // measured next; otherwise the two are compared.
        if (peak > nominal[r]) {
            if (r == 0)
                return PassResult{r, *measured[r]};
            if (!measured[r - 1]) {
                --r;
                continue;
            }
            return lowerRule(r);
        }
        const auto fits = [&](int i) {
            // The top index always fits; another fits when the peak exceeds upperFactor times its
            // own fit value or lowerFactor times the next index's.
            return i == kTopIndex || t.upperFactor * t.fit[i] < peak ||
                   t.lowerFactor * t.fit[std::min(i + 1, kTopIndex)] < peak;
        };
        if (fits(r))
            return PassResult{r, *measured[r]};
        // Moves up to the first fitting index, stopping at the top; an unmeasured index is
        // measured on the next loop turn.
        do {
            ++r;
        } while (r < kTopIndex && !fits(r));
        if (measured[r]) {
            // Measured before: decide between it and the one below, as after an overload.
            return r > 0 && measured[r - 1] ? lowerRule(r) : PassResult{r, *measured[r]};
        }
    }
}

} // namespace

int lfcProgressSteps(const device::DeviceCapabilities& capabilities) {
    // One step per range code, doubled when the capabilities ask for a second polarity pass.
    return device::kRangeCount * (capabilities.inputLSearch.polarityPasses ? 2 : 1);
}

LfcPeak lfcPeak(std::span<const double> volts) {
    LfcPeak out;
    // Fewer than 5 samples give a zero peak with no means.
    if (volts.size() < kMeanWidth)
        return out;
    out.means.resize(volts.size() - kMeanWidth + 1);
    double sum = 0;
    for (std::size_t i = 0; i < volts.size(); ++i) {
        // Running sum of the last 5 samples; means[k] averages samples k to k + 4.
        sum += volts[i];
        if (i >= kMeanWidth)
            sum -= volts[i - kMeanWidth];
        if (i + 1 >= kMeanWidth)
            out.means[i + 1 - kMeanWidth] = sum / kMeanWidth;
    }
    for (std::size_t i = 0; i < out.means.size(); ++i) {
        // Strict comparison keeps the earliest of equal magnitudes; position indexes means, not
        // samples.
        if (std::fabs(out.means[i]) > std::fabs(out.value)) {
            out.value = out.means[i];
            out.position = i;
        }
    }
    return out;
}

bool lfcShapeAccepted(const LfcPeak& peak, int range,
                      const device::DeviceCapabilities& capabilities) {
    const double p = std::fabs(peak.value);
    // Peaks under a quarter of the range's fit value pass without a shape check.
    if (p < capabilities.inputLSearch.fit[std::clamp(range, 0, kTopIndex)] / 4)
        return true;
    const std::size_t n = peak.means.size();
    // Rejects peaks within 500 means of either end, which also keeps the scan window inside means.
    if (peak.position < kEndGuard || peak.position + kEndGuard >= n)
        return false;
    const double sign = peak.value < 0 ? -1 : 1;
    int pulses = 0;
    int interrupted = 0;
    std::size_t low = 0;
    std::size_t high = 0;
    bool armed = false;
    // A high run counts as a pulse when longer than 25 means, else as interrupted; after any run a
    // new low stretch must re-arm.
    const auto endHighRun = [&] {
        if (armed && high > 0)
            (high > kMinRun ? pulses : interrupted) += 1;
        armed = armed && high == 0;
        high = 0;
    };
    // Scans 1001 means around the peak with values turned so the peak is positive; more than 25
    // lows arm, highs above 30% of the peak count while armed, and middle values break both runs.
    for (std::size_t i = peak.position - kScanHalf; i <= peak.position + kScanHalf; ++i) {
        const double v = sign * peak.means[i];
        if (v < kLowFraction * p) {
            endHighRun();
            if (++low > kMinRun)
                armed = true;
        } else if (v > kHighFraction * p) {
            low = 0;
            if (armed)
                ++high;
        } else {
            endHighRun();
            low = 0;
        }
    }
    endHighRun();
    return pulses <= 2 && interrupted < 2;
}

std::optional<LfcResult> runLfcSetup(LfcMeasurer& measurer,
                                     const device::DeviceCapabilities& capabilities,
                                     const LfcOptions& options) {
    auto first = runPass(measurer, capabilities, 0);
    if (!first)
        return std::nullopt;
    PassResult chosen = *first;
    double polarity = first->peak.value < 0 ? -1 : 1;
    bool resetDevice = false;
    // Without polarity passes the first is kept; otherwise it is kept only when not positiveOnly,
    // its index is 1 to 5 and its shape passes.
    const bool acceptFirst = !capabilities.inputLSearch.polarityPasses ||
                             (!options.positiveOnly && first->index >= 1 && first->index <= 5 &&
                              lfcShapeAccepted(first->peak, first->index, capabilities));
    if (!acceptFirst) {
        auto second = runPass(measurer, capabilities, 1);
        if (!second)
            return std::nullopt;
        // The first pass winning gives polarity -1 and a device reset when the set-up was started
        // by a run.
        if (std::fabs(first->peak.value) > std::fabs(second->peak.value)) {
            chosen = *first;
            polarity = -1;
            resetDevice = options.startedByRun;
        } else {
            chosen = *second;
            polarity = 1;
        }
    }
    LfcResult result;
    result.rangeIndex = chosen.index;
    result.range = capabilities.fullScale[chosen.index];
    // Example: range 5 with polarity -1 gives threshold -2.5.
    result.threshold = polarity * 0.5 * result.range;
    result.analogueUse = !options.logicOnlyNoAnalogue;
    result.resetDevice = resetDevice;
    return result;
}

void applyLfcResult(ChannelSetup& channels, const LfcResult& result) {
    channels.logic.probeId.clear();
    channels.logic.caption = kAutoMarkCaption;
    channels.logic.range = result.range;
    // After the range, so the threshold is limited by the new range.
    channels.setThreshold(result.threshold);
    channels.logic.pulseDetector = true;
    channels.logic.analogueUse = result.analogueUse;
}

} // namespace harvik::scope
