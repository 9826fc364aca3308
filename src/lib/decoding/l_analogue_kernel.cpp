// L-analogue streams: every g-th pair carries an 8-bit sample of input L in its low-bits byte,
// and its channel codes keep only their high bytes; the other pairs carry 12-bit codes on both
// paths. A high-byte code close to the previous full code of its position and path is taken
// as that code, so the coarse pairs do not show as steps in the trace.
//
// Everything here depends on the recording alone, never on where a range starts: the walk
// starts early enough to have seen every position on both paths, and the L state of a sample
// comes from the L samples around it, looked up beyond the range where needed.

#include "decoding/decode_kernels.h"

#include <algorithm>
#include <array>

namespace harvik {
namespace {

// How far a high-byte code may lie from the previous full code and still be replaced by it.
constexpr std::uint32_t kCoarseTolerance = 512;

inline double toValue(std::uint32_t code, double gain, double offset) {
    return static_cast<double>(code) * gain + offset;
}

struct PreviousCode {
    std::uint32_t code = 0;
    bool full = false; // from a pair with low bits
};

// The pair nearest below or at `pair` that carries input L, or none when it would be below 0.
bool lPairAtOrBelow(const StreamShape& s, std::uint64_t pair, std::uint64_t& found) {
    const std::uint64_t back = (pair + s.lGroup - s.lResidue) % s.lGroup;
    if (back > pair)
        return false;
    found = pair - back;
    return true;
}

std::uint64_t lPairAbove(const StreamShape& s, std::uint64_t pair) {
    const std::uint64_t next = pair + 1;
    return next + (s.lResidue + s.lGroup - next % s.lGroup) % s.lGroup;
}

// The L state of a sample: the L sample of the last pair that starts inside it (a pair starts
// inside sample i when its path-1 value does); without one, the next L sample of the recording;
// after the last one, the last; 0 when the recording has none.
std::uint8_t lState(const StreamWindow& window, const StreamShape& s, std::uint64_t sample) {
    const std::uint64_t n = s.channels;
    const std::uint64_t lo = (sample * n + 1) / 2; // first pair with 2 x pair >= n x sample
    const std::uint64_t hi = lastPairOfSample(sample, s.channels);
    std::uint64_t pair = 0;
    if (lPairAtOrBelow(s, hi, pair) && pair >= lo)
        return lSample(window.step(pair));
    pair = lPairAbove(s, hi);
    if (pair <= s.lastPair())
        return lSample(window.step(pair));
    if (lPairAtOrBelow(s, s.lastPair(), pair))
        return lSample(window.step(pair));
    return 0;
}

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
                            std::uint64_t s0, std::uint64_t s1, const OutputRows& out) {
    const unsigned n = s.channels;
    const std::uint64_t firstValue = s0 * n;
    const std::uint64_t endValue = s1 * n;
    std::array<std::array<PreviousCode, kAnalogueChannels>, 2> previous{};
    const std::array<const PositionValues*, 2> gains = {&c.gain1, &c.gain2};
    const std::array<const PositionValues*, 2> offsets = {&c.offset1, &c.offset2};

    std::uint64_t pair = window.firstPair;
    std::uint64_t value = 2 * pair;
    unsigned m = static_cast<unsigned>(value % n);
    std::uint64_t sample = value / n;
    std::uint64_t pairsToL = (s.lResidue + s.lGroup - pair % s.lGroup) % s.lGroup;
    for (; value < endValue; ++pair) {
        const std::uint8_t* step = window.step(pair);
        const bool coarse = pairsToL == 0;
        pairsToL = (coarse ? s.lGroup : pairsToL) - 1;
        const std::array<std::uint32_t, 2> codes =
            coarse ? std::array{highByteCode(step[0]), highByteCode(step[2])}
                   : std::array{path1Code(step), path2CodeLAnalogue(step)};
        for (unsigned path = 0; path < 2 && value < endValue; ++path, ++value) {
            PreviousCode& kept = previous[path][m];
            const PreviousCode earlier = kept;
            std::uint32_t code = codes[path];
            kept = {code, !coarse};
            const std::uint32_t distance =
                code > earlier.code ? code - earlier.code : earlier.code - code;
            if (coarse && earlier.full && distance <= kCoarseTolerance)
                code = earlier.code;
            if (value >= firstValue)
                out.values[m * out.count + sample - out.first] =
                    toValue(code, (*gains[path])[m], (*offsets[path])[m]);
            if (++m == n) {
                m = 0;
                ++sample;
            }
        }
    }
    if (out.lStates)
        for (std::uint64_t sample = s0; sample < s1; ++sample)
            out.lStates[sample - out.first] = lState(window, s, sample);
}

} // namespace harvik
