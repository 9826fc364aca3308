// Plain streams: 12-bit codes on path 1, 11-bit codes and the input L bit on path 2. The values
// go through the shared frame loop; the L states through a pass of their own over the same
// window, again unrolled for each channel count, with a sample that starts or ends a range
// inside a frame done on its own.

#include "decoding/decode_kernels.h"
#include "decoding/frame_decoder.h"

#include <array>
#include <utility>

namespace harvik {
namespace {

// Pairs with the L bit set that a sample needs to read as 1: max(1, round(n / 4)), ties to even.
constexpr std::array<unsigned, kAnalogueChannels + 1> kLThreshold = {0, 1, 1, 1, 1, 1, 2, 2, 2};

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

// Whole frames: pair J's L bit counts for the frame's first sample while the pair holds part
// of it, else for the second; with one channel both samples share pair 0's bit.
template <unsigned N>
void frameLStates(const std::uint8_t* frame, std::uint64_t frames, std::uint8_t* states) {
    constexpr unsigned secondHalf = N == 1 ? 0 : 1;
    for (std::uint64_t f = 0; f < frames; ++f, frame += kStepBytes * N, states += 2) {
        unsigned bits[2] = {0, 0};
        [&]<unsigned... J>(std::integer_sequence<unsigned, J...>) {
            ((bits[J <= (N - 1) / 2 ? 0 : 1] += lBit(frame + kStepBytes * J)), ...);
        }
        (std::make_integer_sequence<unsigned, N>{});
        states[0] = bits[0] >= kLThreshold[N];
        states[1] = bits[secondHalf] >= kLThreshold[N];
    }
}

using FrameLStates = void (*)(const std::uint8_t*, std::uint64_t, std::uint8_t*);

constexpr std::array<FrameLStates, kAnalogueChannels + 1> kFrameLStates = {
    nullptr,         frameLStates<1>, frameLStates<2>, frameLStates<3>, frameLStates<4>,
    frameLStates<5>, frameLStates<6>, frameLStates<7>, frameLStates<8>};

void decodeLStates(const StreamWindow& window, unsigned n, std::uint64_t s0, std::uint64_t s1,
                   const OutputRows& out) {
    std::uint64_t sample = s0;
    if (sample % 2 == 1 && sample < s1) {
        out.lStates[sample - out.first] = lState(window, n, sample);
        ++sample;
    }
    const std::uint64_t frames = (s1 - sample) / 2;
    if (frames > 0)
        kFrameLStates[n](window.step(sample / 2 * n), frames, out.lStates + sample - out.first);
    sample += 2 * frames;
    if (sample < s1)
        out.lStates[sample - out.first] = lState(window, n, sample);
}

} // namespace

void decodePlainSamples(const StreamWindow& window, unsigned n, const Coefficients& c,
                        const LaneCoefficients& lanes, std::uint64_t s0, std::uint64_t s1,
                        const OutputRows& out) {
    decodeSampleValues<kPlainPath2Mask>(window, n, c, lanes, s0, s1, out);
    if (out.lStates)
        decodeLStates(window, n, s0, s1, out);
}

} // namespace harvik
