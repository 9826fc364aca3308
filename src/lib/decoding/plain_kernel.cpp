// Plain streams: 12-bit codes on path 1, 11-bit codes and the input L bit on path 2. Whole
// frames go through the shared frame loop, L states included; a sample that starts or ends a
// range inside a frame is decoded on its own.

#include "decoding/decode_kernels.h"
#include "decoding/frame_decoder.h"

namespace harvik {
namespace {

// The number of L bits set in pairs [first, last].
unsigned lBitsIn(const StreamWindow& window, std::uint64_t first, std::uint64_t last) {
    unsigned bits = 0;
    for (std::uint64_t pair = first; pair <= last; ++pair)
        bits += lBit(window.step(pair));
    return bits;
}

// One channel: both samples of a pair share its L bit. More: a sample's L bits are those of the
// pairs after the previous sample's last pair, up to its own last pair.
std::uint8_t lState(const StreamWindow& window, unsigned n, std::uint64_t sample) {
    if (n == 1)
        return static_cast<std::uint8_t>(lBit(window.step(pairOfValue(sample))));
    const std::uint64_t first = sample == 0 ? 0 : lastPairOfSample(sample - 1, n) + 1;
    return lBitsIn(window, first, lastPairOfSample(sample, n)) >= kLThreshold[n];
}

} // namespace

void decodePlainSamples(const StreamWindow& window, unsigned n, const Coefficients& c,
                        const LaneCoefficients& lanes, std::uint64_t s0, std::uint64_t s1,
                        const OutputRows& out) {
    if (out.lStates == nullptr) {
        decodeSampleValues<kPlainPath2Mask, false>(window, n, c, lanes, s0, s1, out,
                                                   [](std::uint64_t) {});
        return;
    }
    decodeSampleValues<kPlainPath2Mask, true>(
        window, n, c, lanes, s0, s1, out,
        [&](std::uint64_t sample) { out.lStates[sample - out.first] = lState(window, n, sample); });
}

} // namespace harvik
