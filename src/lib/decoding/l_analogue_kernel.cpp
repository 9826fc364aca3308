// L-analogue streams: every g-th pair carries an 8-bit sample of input L in its low-bits byte,
// and its channel codes keep only their high bytes; the other pairs carry 12-bit codes on both
// paths. A high-byte code close to the previous full code of its position and path is taken
// as that code, so the coarse pairs do not show as steps in the trace.
//
// The values go through the shared frame loop as if every pair were full; a second pass puts
// the coarse pairs right. The previous value of a position on the same path lies a fixed
// distance back (n values for an even n, 2n for an odd one), so whether it was full, and its
// code, come straight from the stream.
//
// Everything here depends on the recording alone, never on where a range starts: the window
// reaches back far enough for those previous values, and the L state of a sample comes from
// the L samples around it, looked up beyond the range where needed.

#include "decoding/decode_kernels.h"
#include "decoding/frame_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace harvik {
namespace {

// Runs of L states up to this long are written with one store.
constexpr std::uint64_t kShortRun = 8;

// How far a high-byte code may lie from the previous full code and still be replaced by it.
constexpr std::uint32_t kCoarseTolerance = 512;

// The pair nearest below or at `pair` that carries input L, or none when it would be below 0.
bool lPairAtOrBelow(const StreamShape& s, std::uint64_t pair, std::uint64_t& found) {
    const std::uint64_t back = (pair + s.lGroup - s.lResidue) % s.lGroup;
    if (back > pair)
        return false;
    found = pair - back;
    return true;
}

std::uint64_t lPairAtOrAbove(const StreamShape& s, std::uint64_t pair) {
    return pair + (s.lResidue + s.lGroup - pair % s.lGroup) % s.lGroup;
}

// Rewrites the values of the coarse pairs among values [s0 x n, s1 x n). The channel count is a
// constant here, so finding a value's position and sample costs no division.
template <unsigned n>
void replaceCoarseValues(const StreamWindow& window, const StreamShape& s, const Coefficients& c,
                         std::uint64_t s0, std::uint64_t s1, const OutputRows& out) {
    const std::uint64_t firstValue = s0 * n, endValue = s1 * n;
    // Pairs back to the previous value of the same position and path, and whether that pair
    // carries L too.
    const std::uint64_t back = n % 2 == 0 ? n / 2 : n;
    const bool previousCoarse = back % s.lGroup == 0;
    const PositionValues* gains[2] = {&c.gain1, &c.gain2};
    const PositionValues* offsets[2] = {&c.offset1, &c.offset2};
    for (std::uint64_t pair = lPairAtOrAbove(s, pairOfValue(firstValue)); 2 * pair < endValue;
         pair += s.lGroup) {
        const std::uint8_t* step = window.step(pair);
        for (unsigned path = 0; path < 2; ++path) {
            const std::uint64_t value = 2 * pair + path;
            if (value < firstValue || value >= endValue)
                continue;
            std::uint32_t code = highByteCode(step[2 * path]);
            if (pair >= back && !previousCoarse) {
                const std::uint32_t previous =
                    codeOfValue<kLAnaloguePath2Mask>(window.step(pair - back), path == 0);
                const std::uint32_t distance = code > previous ? code - previous : previous - code;
                if (distance <= kCoarseTolerance)
                    code = previous;
            }
            const unsigned m = value % n;
            out.values[m * out.count + value / n - out.first] =
                static_cast<double>(code) * (*gains[path])[m] + (*offsets[path])[m];
        }
    }
}

// The L state of a sample: the L sample of the last pair that starts inside it (a pair starts
// inside sample i when its path-1 value does); without one, the next L sample of the recording;
// after the last one, the last; 0 when the recording has none. One running pass in runs of
// equal states: `below` is the last L pair at or before the sample's last pair, `next` the one
// after it.
template <unsigned n>
void decodeLStates(const StreamWindow& window, const StreamShape& s, std::uint64_t s0,
                   std::uint64_t s1, const OutputRows& out) {
    // Locals: the byte stores below could otherwise alias every field read through a reference.
    const StreamWindow w = window;
    const std::uint64_t group = s.lGroup;
    const std::uint64_t lastPair = s.lastPair();
    std::uint8_t* const states = out.lStates + (s0 - out.first);
    std::uint64_t below = 0;
    bool haveBelow = lPairAtOrBelow(s, lastPairOfSample(s0, n), below);
    std::uint64_t next = haveBelow ? below + group : s.lResidue;
    for (std::uint64_t sample = s0; sample < s1;) {
        const std::uint64_t first = (sample * n + 1) / 2; // first pair with 2 x pair >= n x sample
        const std::uint64_t last = (sample * n + n - 1) / 2;
        for (; next <= last; next += group) {
            below = next;
            haveBelow = true;
        }
        // The state holds until `next` starts inside a sample, or while `below` is taken for
        // lying inside the sample, until samples start after it.
        std::uint64_t end = 2 * next / n;
        std::uint8_t state = 0;
        if (haveBelow && (below >= first || next > lastPair)) {
            state = lSample(w.step(below));
            if (below >= first)
                end = std::min(end, 2 * below / n + 1);
        } else if (next <= lastPair) {
            state = lSample(w.step(next));
        }
        end = std::clamp(end, sample + 1, s1);
        std::uint8_t* const at = states + (sample - s0);
        if (end - sample <= kShortRun && s1 - sample >= kShortRun) {
            // One 8-byte store instead of a call to fill; the bytes past the run belong to
            // later samples and are written again after this.
            const std::uint64_t eight = 0x0101010101010101u * state;
            std::memcpy(at, &eight, kShortRun);
        } else {
            std::fill(at, at + (end - sample), state);
        }
        sample = end;
    }
}

template <unsigned N>
void finishSamples(const StreamWindow& window, const StreamShape& s, const Coefficients& c,
                   std::uint64_t s0, std::uint64_t s1, const OutputRows& out) {
    replaceCoarseValues<N>(window, s, c, s0, s1, out);
    if (out.lStates)
        decodeLStates<N>(window, s, s0, s1, out);
}

using SampleFinisher = void (*)(const StreamWindow&, const StreamShape&, const Coefficients&,
                                std::uint64_t, std::uint64_t, const OutputRows&);

constexpr std::array<SampleFinisher, kAnalogueChannels + 1> kFinishers = {
    nullptr,          finishSamples<1>, finishSamples<2>, finishSamples<3>, finishSamples<4>,
    finishSamples<5>, finishSamples<6>, finishSamples<7>, finishSamples<8>};

} // namespace

std::uint64_t lAnalogueLookback(const StreamShape& shape) {
    return std::max<std::uint64_t>(shape.channels, shape.lGroup);
}

std::uint64_t lAnalogueLookahead(const StreamShape& shape) {
    return shape.lGroup;
}

std::uint64_t lAnalogueSettledSamples(const StreamShape& shape) {
    std::uint64_t last = 0;
    if (shape.total == 0 || !lPairAtOrBelow(shape, shape.lastPair(), last))
        return 0;
    // Sample i is settled when its first pair starts at or before that L pair.
    return std::min(shape.total, 2 * last / shape.channels + 1);
}

void decodeLAnalogueSamples(const StreamWindow& window, const StreamShape& s, const Coefficients& c,
                            const LaneCoefficients& lanes, std::uint64_t s0, std::uint64_t s1,
                            const OutputRows& out) {
    decodeSampleValues<kLAnaloguePath2Mask, false>(window, s.channels, c, lanes, s0, s1, out,
                                                   [](std::uint64_t) {});
    kFinishers[s.channels](window, s, c, s0, s1, out);
}

} // namespace harvik
