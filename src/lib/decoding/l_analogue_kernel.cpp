// L-analogue streams: every g-th pair carries an 8-bit sample of input L in its low-bits byte,
// and its channel codes keep only their high bytes; the other pairs carry 12-bit codes on both
// paths. A high-byte code close to the previous full code of its position and path is taken
// as that code, so the coarse pairs do not show as steps in the trace.
//
// The previous value of a position on the same path lies a fixed distance back (n values for an
// even n, 2n for an odd one), so whether it was full, and its code, come straight from the
// stream. Where the processor allows, the vector loop decodes the whole frames straight from the
// stream, coarse pairs included (and the L states too where it gathers them cheaply). Elsewhere the
// values go through the shared frame loop a block at a time, from a copy of the block's stream
// bytes in which every coarse pair is rewritten as a full pair holding the codes it stands for.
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

// Values decoded from one rewritten copy of the stream.
constexpr std::uint64_t kBlockValues = 8192;
// The copy: the pairs of a block's values, the low-bits byte after the last, and room for the
// frame loop's 16-byte loads past the end.
constexpr std::uint64_t kCopySlack = 16;
constexpr std::uint64_t kBlockCopyBytes =
    kStepBytes * (kBlockValues / 2) + kPairReachBytes + kCopySlack;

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

// A coarse code: the high-byte `code`, or the previous full code when close to it.
inline std::uint32_t coarseCode(std::uint32_t code, std::uint32_t full) {
    // |code - full| <= tolerance, as one unsigned comparison the compiler makes branch-free.
    return code - full + kCoarseTolerance <= 2 * kCoarseTolerance ? full : code;
}

// Copies the stream bytes of pairs [first, last] to `copy` with each coarse pair among them
// rewritten as a full pair whose codes are the ones the coarse pair stands for. The channel
// count is a constant here, so the distance back to a previous value is too.
template <unsigned n>
StreamWindow rewriteCoarsePairs(const StreamWindow& window, const StreamShape& s,
                                std::uint64_t first, std::uint64_t last,
                                std::array<std::uint8_t, kBlockCopyBytes>& copy) {
    const std::uint64_t bytes = kStepBytes * (last - first) + kPairReachBytes;
    std::memcpy(copy.data(), window.step(first), bytes);
    std::memset(copy.data() + bytes, 0, kCopySlack);
    // Pairs back to the previous value of the same position and path, and whether that pair
    // is a full one.
    const std::uint64_t back = pairsToPreviousOfPath(n);
    const bool previousFull = back % s.lGroup != 0;
    // Locals: the byte stores below could otherwise alias every field read through a reference.
    const std::uint64_t group = s.lGroup;
    const std::uint8_t* const from = window.step(first);
    std::uint8_t* const to = copy.data();
    for (std::uint64_t pair = lPairAtOrAbove(s, first); pair <= last; pair += group) {
        const std::uint64_t at = kStepBytes * (pair - first);
        const std::uint8_t* step = from + at;
        std::uint32_t code1 = highByteCode(step[0]), code2 = highByteCode(step[2]);
        if (previousFull && pair >= back) {
            const std::uint8_t* previous = step - kStepBytes * back;
            code1 = coarseCode(code1, codeOfValue<kLAnaloguePath2Mask>(previous, true));
            code2 = coarseCode(code2, codeOfValue<kLAnaloguePath2Mask>(previous, false));
        }
        to[at] = static_cast<std::uint8_t>(code1 >> 8);
        to[at + 2] = static_cast<std::uint8_t>(code2 >> 8);
        to[at + 4] = static_cast<std::uint8_t>(((code1 >> 4) & 0x0F) | (code2 & 0xF0));
    }
    return {std::span<const std::uint8_t>(to, bytes + kCopySlack), first};
}

// The L state of a sample: the L sample of the last pair that starts inside it (a pair starts
// inside sample i when its path-1 value does); without one, the next L sample of the recording;
// after the last one, the last; 0 when the recording has none.
//
// The L pair a sample takes never decreases from one sample to the next, so the states are runs,
// one per L pair: pair k serves from sample start(k) on, the first whose last pair reaches k or
// whose first pair lies past k - g. That is the first i with i x n >= 2k + 1 - max(n, 2g).
template <unsigned n> std::uint64_t firstSampleOfLPair(std::uint64_t pair, std::uint64_t group) {
    const std::uint64_t reach = std::max<std::uint64_t>(n, 2 * group);
    return 2 * pair + 1 <= reach ? 0 : (2 * pair + 1 - reach + n - 1) / n;
}

// `count` bytes of `state`; where `room` bytes are writable, in 16-byte stores that may run past
// the count (later runs write those bytes again).
inline void fillRun(std::uint8_t* at, std::uint64_t count, std::uint64_t room, std::uint8_t state) {
    if (count <= room && room - count >= kLStateFillBytes) {
        // Stored from a register: bytes just written to memory and read back whole would wait.
        const std::uint64_t eight = 0x0101010101010101u * state;
        for (std::uint64_t i = 0; i < count; i += kLStateFillBytes) {
            std::memcpy(at + i, &eight, sizeof eight);
            std::memcpy(at + i + sizeof eight, &eight, sizeof eight);
        }
    } else {
        std::fill(at, at + count, state);
    }
}

template <unsigned n>
void decodeLStates(const StreamWindow& window, const StreamShape& s, std::uint64_t s0,
                   std::uint64_t s1, const OutputRows& out) {
    if (s0 >= s1)
        return;
    // Locals: the byte stores below could otherwise alias every field read through a reference.
    const StreamWindow w = window;
    const std::uint64_t group = s.lGroup;
    const std::uint64_t lastPair = s.lastPair();
    std::uint8_t* const states = out.lStates + (s0 - out.first);
    // The L pair of sample s0.
    std::uint64_t pair = 0;
    const bool haveBelow = lPairAtOrBelow(s, lastPairOfSample(s0, n), pair);
    if (!haveBelow || pair < (s0 * n + 1) / 2)
        pair = haveBelow ? pair + group : s.lResidue;
    if (pair > lastPair) {
        if (!haveBelow) {
            std::fill(states, states + (s1 - s0), std::uint8_t{0});
            return;
        }
        pair -= group;
    }
    const std::uint64_t reach = std::max<std::uint64_t>(n, 2 * group);
    for (std::uint64_t sample = s0;;) {
        // The runs inside the range, each followed by another L pair and by room for its stores,
        // in a loop of their own: their starts step by 2g / n, so a run is never longer than
        // ceil(2g / n) samples and the same number of 16-byte stores covers each.
        if (2 * (pair + group) + 1 > reach) {
            const std::uint64_t stores =
                ((2 * group + n - 1) / n + kLStateFillBytes - 1) / kLStateFillBytes;
            const std::uint64_t room = stores * kLStateFillBytes;
            std::uint64_t numerator = 2 * (pair + group) + 1 - reach + n - 1;
            const std::uint8_t* step = w.step(pair);
            for (; pair + group <= lastPair && sample + room <= s1;
                 pair += group, step += kStepBytes * group) {
                const std::uint64_t eight = 0x0101010101010101u * lSample(step);
                std::uint8_t* const at = states + (sample - s0);
                for (std::uint64_t k = 0; k < room; k += kLStateFillBytes) {
                    std::memcpy(at + k, &eight, sizeof eight);
                    std::memcpy(at + k + sizeof eight, &eight, sizeof eight);
                }
                sample = numerator / n;
                numerator += 2 * group;
            }
        }
        const std::uint64_t next = pair + group;
        const std::uint64_t end =
            next > lastPair ? s1 : std::min(s1, firstSampleOfLPair<n>(next, group));
        fillRun(states + (sample - s0), end - sample, s1 - sample, lSample(w.step(pair)));
        if (end == s1)
            return;
        sample = end;
        pair = next;
    }
}

// The values of samples [s0, s1) block by block, each from its rewritten copy.
template <unsigned N>
void decodeRewritten(const StreamWindow& window, const StreamShape& s, const Coefficients& c,
                     const LaneCoefficients& lanes, std::uint64_t s0, std::uint64_t s1,
                     const OutputRows& out) {
    constexpr std::uint64_t block = kBlockValues / N / 2 * 2;
    std::array<std::uint8_t, kBlockCopyBytes> copy;
    for (std::uint64_t a = s0, b = 0; a < s1; a = b) {
        b = std::min(s1, a - a % 2 + block);
        const StreamWindow rewritten =
            rewriteCoarsePairs<N>(window, s, pairOfValue(a * N), pairOfValue(b * N - 1), copy);
        decodeSampleValues<kLAnaloguePath2Mask, false>(rewritten, N, c, lanes, a, b, out,
                                                       [](std::uint64_t) {});
    }
}

// The values: whole frames from sample 2 on (every sample there has its previous ones) straight
// from the stream through the vector loop where it can, the rest from rewritten copies; then the
// L states the vector loop left.
template <unsigned N>
void decodeSamples(const StreamWindow& window, const StreamShape& s, const Coefficients& c,
                   const LaneCoefficients& lanes, std::uint64_t s0, std::uint64_t s1,
                   const OutputRows& out) {
    const std::uint64_t a = std::min(s1, std::max<std::uint64_t>(2, s0 + s0 % 2));
    const WideLAnalogueFrames wide =
        decodeWideLAnalogueFrames(window, s, a, (s1 - a) / 2, out.lStates != nullptr, lanes, out);
    const std::uint64_t b = a + 2 * wide.frames;
    decodeRewritten<N>(window, s, c, lanes, s0, a, out);
    decodeRewritten<N>(window, s, c, lanes, b, s1, out);
    if (wide.lStates) {
        decodeLStates<N>(window, s, s0, a, out);
        decodeLStates<N>(window, s, b, s1, out);
    } else if (out.lStates) {
        decodeLStates<N>(window, s, s0, s1, out);
    }
}

using SampleDecoder = void (*)(const StreamWindow&, const StreamShape&, const Coefficients&,
                               const LaneCoefficients&, std::uint64_t, std::uint64_t,
                               const OutputRows&);

constexpr std::array<SampleDecoder, kAnalogueChannels + 1> kSampleDecoders = {
    nullptr,          decodeSamples<1>, decodeSamples<2>, decodeSamples<3>, decodeSamples<4>,
    decodeSamples<5>, decodeSamples<6>, decodeSamples<7>, decodeSamples<8>};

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
    kSampleDecoders[s.channels](window, s, c, lanes, s0, s1, out);
}

} // namespace harvik
