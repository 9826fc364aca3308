#pragma once
// The decoder's inner loops, shared between decode_samples.cpp and its kernels: a window of
// stream bytes, the combined coefficients and where the values of each position go.

#include "decoding/stream_layout.h"
#include "recordings/acq_fields.h"
#include "recordings/stream_acq_settings.h"

#include <cstdint>
#include <span>

namespace harvik {

// Stream bytes from step firstPair on.
struct StreamWindow {
    std::span<const std::uint8_t> bytes;
    std::uint64_t firstPair = 0;

    const std::uint8_t* step(std::uint64_t pair) const {
        return bytes.data() + kStepBytes * (pair - firstPair);
    }
};

// Per position: value = code x gain + offset, calibration, sensor and inversion combined.
struct Coefficients {
    PositionValues gain1{}, offset1{}, gain2{}, offset2{};
};

// The same coefficients laid out for the frame loop (frame_decoder.h).
struct LaneCoefficients;

// What the whole decode needs to know about the stream beyond the window.
struct StreamShape {
    unsigned channels = 1;
    std::uint64_t total = 0;    // samples per channel in the recording
    unsigned lGroup = 0;        // L-analogue: pairs per input L sample
    std::uint64_t lResidue = 0; // L-analogue: pair k carries L when k mod lGroup == lResidue

    std::uint64_t lastPair() const { return pairOfValue(total * channels - 1); }
};

// The shape of a recording with `total` samples per channel.
StreamShape streamShape(const StreamAcqSettings& header, std::uint64_t total);

// Values of sample s at position m go to values[m x count + s - first]; L states (when wanted)
// to lStates[s - first].
struct OutputRows {
    double* values = nullptr;
    std::uint64_t count = 0;
    std::uint64_t first = 0;
    std::uint8_t* lStates = nullptr;
};

// Plain streams: samples [s0, s1); the window reaches from the pair of the first value to the
// low-bits byte of the pair of the last.
void decodePlainSamples(const StreamWindow& window, unsigned channels, const Coefficients& c,
                        const LaneCoefficients& lanes, std::uint64_t s0, std::uint64_t s1,
                        const OutputRows& out);

// L-analogue streams: the window reaches further both ways, by the pairs these give.
std::uint64_t lAnalogueLookback(const StreamShape& shape);
std::uint64_t lAnalogueLookahead(const StreamShape& shape);
// Samples at the start of an L-analogue recording whose L state no later data can change: those
// followed by an L sample within the recording.
std::uint64_t lAnalogueSettledSamples(const StreamShape& shape);
void decodeLAnalogueSamples(const StreamWindow& window, const StreamShape& shape,
                            const Coefficients& c, const LaneCoefficients& lanes, std::uint64_t s0,
                            std::uint64_t s1, const OutputRows& out);

} // namespace harvik
