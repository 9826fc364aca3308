// Plain streams: 12-bit codes on path 1, 11-bit codes and the input L bit on path 2. Whole
// frames (two samples of every channel in 3n bytes) go through a loop unrolled for each channel
// count; a sample that starts or ends a range inside a frame is decoded on its own.

#include "decoding/decode_kernels.h"

#include <array>
#include <utility>

namespace harvik {
namespace {

// Pairs with the L bit set that a sample needs to read as 1: max(1, round(n / 4)), ties to even.
constexpr std::array<unsigned, kAnalogueChannels + 1> kLThreshold = {0, 1, 1, 1, 1, 1, 2, 2, 2};

inline double toValue(std::uint32_t code, double gain, double offset) {
    return static_cast<double>(code) * gain + offset;
}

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

void decodeOneSample(const StreamWindow& window, unsigned n, const Coefficients& c,
                     std::uint64_t sample, const OutputRows& out) {
    const std::uint64_t index = sample - out.first;
    for (unsigned m = 0; m < n; ++m) {
        const std::uint64_t value = sample * n + m;
        const std::uint8_t* step = window.step(pairOfValue(value));
        out.values[m * out.count + index] =
            value % 2 == 0 ? toValue(path1Code(step), c.gain1[m], c.offset1[m])
                           : toValue(path2Code(step), c.gain2[m], c.offset2[m]);
    }
    if (out.lStates)
        out.lStates[index] = lState(window, n, sample);
}

// Pair J of a frame: values 2J and 2J + 1 of the frame's 2N, at positions (value mod N) of
// samples (value div N). Its L bit counts for the frame's first sample while the pair holds
// part of it, else for the second.
template <unsigned N, unsigned J>
inline void decodePair(const std::uint8_t* frame, double* const* rows, std::uint64_t index,
                       const Coefficients& c, unsigned (&bits)[2]) {
    constexpr unsigned v1 = 2 * J, v2 = 2 * J + 1;
    constexpr unsigned m1 = v1 % N, m2 = v2 % N;
    const std::uint8_t* step = frame + kStepBytes * J;
    rows[m1][index + v1 / N] = toValue(path1Code(step), c.gain1[m1], c.offset1[m1]);
    rows[m2][index + v2 / N] = toValue(path2Code(step), c.gain2[m2], c.offset2[m2]);
    bits[J <= (N - 1) / 2 ? 0 : 1] += lBit(step);
}

template <unsigned N>
void decodeFrames(const std::uint8_t* frame, std::uint64_t frames, std::uint64_t index,
                  const Coefficients& coefficients, const OutputRows& out) {
    // Local copies: the compiler need not reload them after every store of a value.
    const Coefficients c = coefficients;
    double* rows[N];
    for (unsigned m = 0; m < N; ++m)
        rows[m] = out.values + m * out.count;
    constexpr unsigned secondHalf = N == 1 ? 0 : 1; // one channel: both samples share the bit
    for (std::uint64_t f = 0; f < frames; ++f, frame += kStepBytes * N, index += 2) {
        unsigned bits[2] = {0, 0};
        [&]<unsigned... J>(std::integer_sequence<unsigned, J...>) {
            (decodePair<N, J>(frame, rows, index, c, bits), ...);
        }
        (std::make_integer_sequence<unsigned, N>{});
        if (out.lStates) {
            out.lStates[index] = bits[0] >= kLThreshold[N];
            out.lStates[index + 1] = bits[secondHalf] >= kLThreshold[N];
        }
    }
}

using FrameDecoder = void (*)(const std::uint8_t*, std::uint64_t, std::uint64_t,
                              const Coefficients&, const OutputRows&);

constexpr std::array<FrameDecoder, kAnalogueChannels + 1> kFrameDecoders = {
    nullptr,         decodeFrames<1>, decodeFrames<2>, decodeFrames<3>, decodeFrames<4>,
    decodeFrames<5>, decodeFrames<6>, decodeFrames<7>, decodeFrames<8>};

} // namespace

void decodePlainSamples(const StreamWindow& window, unsigned n, const Coefficients& c,
                        std::uint64_t s0, std::uint64_t s1, const OutputRows& out) {
    std::uint64_t sample = s0;
    if (sample % 2 == 1 && sample < s1)
        decodeOneSample(window, n, c, sample++, out);
    const std::uint64_t frames = (s1 - sample) / 2;
    if (frames > 0) {
        const std::uint64_t frame = sample / 2;
        kFrameDecoders[n](window.step(frame * n), frames, sample - out.first, c, out);
        sample += 2 * frames;
    }
    if (sample < s1)
        decodeOneSample(window, n, c, sample, out);
}

} // namespace harvik
