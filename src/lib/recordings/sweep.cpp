/*
 * Turns a sweep's raw big-endian codes into volts for one channel at a time. positionOfChannel
 * finds where the channel sits in each time step, and stepCount limits reads to the steps wholly
 * present. scaleAt picks that position's gain and offset once, so the per-sample work only indexes
 * a two-entry table by step.
 */
#include "recordings/sweep.h"

#include <algorithm>
#include <array>

namespace harvik {
namespace {

// Coefficients of one position, indexed by (step & mask): a fixed path has mask 0 and both
// entries equal; DoubleRate has mask 1, path 1 for even steps and path 2 for odd ones.
struct PositionScale {
    std::array<double, 2> gain;
    std::array<double, 2> offset;
    std::uint64_t mask;

    double volts(std::uint16_t code, std::uint64_t step) const {
        // With mask 0 entry 0 is always used; with mask 1, step 7 uses entry 1 (path 2). Code 1000
        // with gain 0.001 and offset -0.5 gives 0.5 V.
        const std::uint64_t path = step & mask;
        return code * gain[path] + offset[path];
    }
};

PositionScale scaleAt(const OscAcqSettings& h, std::size_t p) {
    if (h.DoubleRate != 0)
        return {{h.Gain1[p], h.Gain2[p]}, {h.Offset1[p], h.Offset2[p]}, 1};
    // Without DoubleRate the path is fixed by position: position 2 uses path 1, position 3 uses
    // path 2.
    const bool path1 = p % 2 == 0;
    const double gain = path1 ? h.Gain1[p] : h.Gain2[p];
    const double offset = path1 ? h.Offset1[p] : h.Offset2[p];
    return {{gain, gain}, {offset, offset}, 0};
}

// A stored code: big-endian, unsigned.
std::uint16_t codeAt(const std::uint8_t* bytes) {
    // Bytes 0x01, 0x02 give 258.
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

} // namespace

std::optional<std::size_t> positionOfChannel(const OscAcqSettings& h, int channel) {
    // Positions at or past GroupSize hold no channel even when ActiveCount is larger, so the
    // search stops at the smaller.
    const std::size_t used = std::min<std::size_t>(h.ActiveCount, h.GroupSize);
    for (std::size_t p = 0; p < used && p < kAnalogueChannels; ++p)
        if (h.Order[p] == channel)
            return p;
    return std::nullopt;
}

std::uint64_t stepCount(const OscAcqSettings& h, std::span<const std::uint8_t> samples) {
    if (h.GroupSize == 0)
        return 0;
    // Length 1000 with GroupSize 4 and 6000 bytes gives 6000 / 8 = 750 steps.
    return std::min<std::uint64_t>(h.Length, samples.size() / (2u * h.GroupSize));
}

std::optional<double> sweepVolts(const OscAcqSettings& h, std::span<const std::uint8_t> samples,
                                 int channel, std::uint64_t step) {
    const auto p = positionOfChannel(h, channel);
    if (!p || step >= stepCount(h, samples))
        return std::nullopt;
    return scaleAt(h, *p).volts(codeAt(samples.data() + 2 * (step * h.GroupSize + *p)), step);
}

std::size_t extractChannelVolts(const OscAcqSettings& h, std::span<const std::uint8_t> samples,
                                int channel, std::span<double> out) {
    const auto p = positionOfChannel(h, channel);
    if (!p)
        return 0;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), stepCount(h, samples)));
    const PositionScale scale = scaleAt(h, *p);
    const std::size_t strideBytes = 2u * h.GroupSize;
    // Starts at the channel's first code and advances one whole time step per sample.
    const std::uint8_t* code = samples.data() + 2 * *p;
    for (std::size_t j = 0; j < n; ++j, code += strideBytes)
        out[j] = scale.volts(codeAt(code), j);
    return n;
}

std::vector<double> channelVolts(const OscAcqSettings& h, std::span<const std::uint8_t> samples,
                                 int channel) {
    if (!positionOfChannel(h, channel))
        return {};
    std::vector<double> values(static_cast<std::size_t>(stepCount(h, samples)));
    values.resize(extractChannelVolts(h, samples, channel, values));
    return values;
}

double sweepSigMin(const OscAcqSettings& h) {
    // PreTrigger 100, Length 1000 and Rate 1000 give -0.1 s here and (1000 - 1 - 100) / 1000 =
    // 0.899 s below.
    return -static_cast<double>(h.PreTrigger) / h.Rate;
}

double sweepSigMax(const OscAcqSettings& h) {
    return (static_cast<double>(h.Length) - 1 - h.PreTrigger) / h.Rate;
}

} // namespace harvik
