#pragma once
// The inner loop shared by plain and L-analogue streams: whole frames (2 samples of each of the
// n positions in n pairs), unrolled for each channel count. Each position's two values of a
// frame (samples 2f and 2f + 1) are values m and n + m of the frame; they go out together as one
// pair of doubles, code x gain + offset per lane, so the work per value is a conversion, a
// multiply and an add on two values at once.

#include "decoding/decode_kernels.h"

#include <array>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace harvik {

// Per position, the coefficients of its two values in a frame: lane 0 for value m (path m mod
// 2), lane 1 for value n + m (path (n + m) mod 2).
struct LaneCoefficients {
    alignas(16) std::array<std::array<double, 2>, kAnalogueChannels> gain{};
    alignas(16) std::array<std::array<double, 2>, kAnalogueChannels> offset{};
};

inline LaneCoefficients laneCoefficients(const Coefficients& c, unsigned n) {
    LaneCoefficients lanes;
    for (unsigned m = 0; m < n; ++m) {
        for (unsigned lane = 0; lane < 2; ++lane) {
            const bool path1 = (lane * n + m) % 2 == 0;
            lanes.gain[m][lane] = path1 ? c.gain1[m] : c.gain2[m];
            lanes.offset[m][lane] = path1 ? c.offset1[m] : c.offset2[m];
        }
    }
    return lanes;
}

// Path 2 keeps the converter's 11 bits in plain streams, 12 in L-analogue streams.
inline constexpr std::uint32_t kPlainPath2Mask = 0xFFE0;
inline constexpr std::uint32_t kLAnaloguePath2Mask = 0xFFF0;

template <std::uint32_t Path2Mask>
inline std::uint32_t codeOfValue(const std::uint8_t* step, bool path1) {
    return path1 ? (std::uint32_t{step[0]} << 8) | ((std::uint32_t{step[4]} & 0x0F) << 4)
                 : ((std::uint32_t{step[2]} << 8) | step[4]) & Path2Mask;
}

// at[0] = c0 x gain[0] + offset[0], at[1] = c1 x gain[1] + offset[1].
inline void storeTwo(double* at, std::uint32_t c0, std::uint32_t c1, const double* gain,
                     const double* offset) {
#if defined(__SSE2__)
    const __m128d codes =
        _mm_cvtepi32_pd(_mm_set_epi32(0, 0, static_cast<int>(c1), static_cast<int>(c0)));
    const __m128d values = _mm_add_pd(_mm_mul_pd(codes, _mm_load_pd(gain)), _mm_load_pd(offset));
    _mm_storeu_pd(at, values);
#else
    at[0] = static_cast<double>(c0) * gain[0] + offset[0];
    at[1] = static_cast<double>(c1) * gain[1] + offset[1];
#endif
}

// Position M of a frame: values M and N + M.
template <unsigned N, unsigned M, std::uint32_t Path2Mask>
inline void decodePosition(const std::uint8_t* frame, double* row, const LaneCoefficients& c) {
    constexpr unsigned v0 = M, v1 = N + M;
    const std::uint32_t c0 = codeOfValue<Path2Mask>(frame + kStepBytes * (v0 / 2), v0 % 2 == 0);
    const std::uint32_t c1 = codeOfValue<Path2Mask>(frame + kStepBytes * (v1 / 2), v1 % 2 == 0);
    storeTwo(row, c0, c1, c.gain[M].data(), c.offset[M].data());
}

// Pairs with the L bit set that a sample of a plain stream needs to read as 1: max(1, round(n /
// 4)), ties to even.
inline constexpr std::array<unsigned, kAnalogueChannels + 1> kLThreshold = {0, 1, 1, 1, 1,
                                                                            1, 2, 2, 2};

// The L states of a plain stream's frame: pair J's L bit counts for the frame's first sample
// while the pair holds part of it, else for the second; with one channel both samples share
// pair 0's bit.
template <unsigned N> inline void frameLStates(const std::uint8_t* frame, std::uint8_t* states) {
    constexpr unsigned secondHalf = N == 1 ? 0 : 1;
    unsigned bits[2] = {0, 0};
    [&]<unsigned... J>(std::integer_sequence<unsigned, J...>) {
        ((bits[J <= (N - 1) / 2 ? 0 : 1] += lBit(frame + kStepBytes * J)), ...);
    }
    (std::make_integer_sequence<unsigned, N>{});
    states[0] = bits[0] >= kLThreshold[N];
    states[1] = bits[secondHalf] >= kLThreshold[N];
}

// Frames from `frame` on, their first sample at output index `index` (even); with PlainL the
// L states of a plain stream too.
template <unsigned N, std::uint32_t Path2Mask, bool PlainL>
void decodeFrameValues(const std::uint8_t* frame, std::uint64_t frames, std::uint64_t index,
                       const LaneCoefficients& coefficients, const OutputRows& out) {
    const LaneCoefficients c = coefficients; // local: not reloaded after every store
    std::array<double*, N> rows;
    for (unsigned m = 0; m < N; ++m)
        rows[m] = out.values + m * out.count + index;
    for (std::uint64_t f = 0; f < frames; ++f, frame += kStepBytes * N) {
        [&]<unsigned... M>(std::integer_sequence<unsigned, M...>) {
            (decodePosition<N, M, Path2Mask>(frame, rows[M] + 2 * f, c), ...);
        }
        (std::make_integer_sequence<unsigned, N>{});
        if constexpr (PlainL)
            frameLStates<N>(frame, out.lStates + index + 2 * f);
    }
}

using FrameValueDecoder = void (*)(const std::uint8_t*, std::uint64_t, std::uint64_t,
                                   const LaneCoefficients&, const OutputRows&);

// A function template's instances for channel counts 1-8, indexed by the count (0 stays
// empty): `instance.template operator()<n>()` gives the one for n channels.
template <class Function, class Instance>
constexpr std::array<Function, kAnalogueChannels + 1> byChannelCount(Instance instance) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Function, kAnalogueChannels + 1>{
            nullptr, instance.template operator()<static_cast<unsigned>(I + 1)>()...};
    }
    (std::make_index_sequence<kAnalogueChannels>{});
}

template <std::uint32_t Path2Mask, bool PlainL>
inline constexpr std::array<FrameValueDecoder, kAnalogueChannels + 1>
    kFrameValueDecoders = byChannelCount<FrameValueDecoder>([]<unsigned N>() {
        return &decodeFrameValues<N, Path2Mask, PlainL>;
    });

// L-analogue streams: the previous value of a position on the same path lies this many pairs
// back (n values for an even n, 2n for an odd one); a coarse code within the tolerance of that
// value's full code is taken as it.
constexpr std::uint64_t pairsToPreviousOfPath(unsigned n) {
    return n % 2 == 0 ? n / 2 : n;
}
inline constexpr std::uint32_t kCoarseTolerance = 512;

// Whether this build and this processor run the vector frame loop (an x86 processor with AVX2);
// without it every frame goes through the portable loop, with the same results.
bool vectorFrameLoopAvailable();

// Whole frames from `frame` on through the vector loop where the processor allows it: as many
// as fit whole groups whose loads stay below `end`. Returns the frames done; the rest are left
// to the portable loop.
template <std::uint32_t Path2Mask, bool PlainL>
std::uint64_t decodeWideFrames(unsigned n, const std::uint8_t* frame, const std::uint8_t* end,
                               std::uint64_t frames, std::uint64_t index,
                               const LaneCoefficients& lanes, const OutputRows& out);

// L states are filled in stores of this many bytes, so runs shorter than that cost a store each.
inline constexpr std::uint64_t kLStateFillBytes = 16;

// Frames done by the vector loop, and whether their L states were written too.
struct WideLAnalogueFrames {
    std::uint64_t frames = 0;
    bool lStates = false;
};

// L-analogue streams: whole frames from sample `first` (even, at least 2) on, straight from the
// stream through the vector loop, coarse pairs included, with `lStates` their L states too where
// the loop gathers them cheaper than a run fill. None where the processor lacks the vector loop
// or the coarse pairs' pattern repeats too slowly for its tables.
WideLAnalogueFrames decodeWideLAnalogueFrames(const StreamWindow& window, const StreamShape& shape,
                                              std::uint64_t first, std::uint64_t frames,
                                              bool lStates, const LaneCoefficients& lanes,
                                              const OutputRows& out);

// The values of samples [s0, s1): a sample that starts or ends the range inside a frame on its
// own (and handed to `lone` after), the whole frames between through the unrolled loop.
template <std::uint32_t Path2Mask, bool PlainL, class Lone>
void decodeSampleValues(const StreamWindow& window, unsigned n, const Coefficients& c,
                        const LaneCoefficients& lanes, std::uint64_t s0, std::uint64_t s1,
                        const OutputRows& out, Lone lone) {
    auto single = [&](std::uint64_t sample) {
        for (unsigned m = 0; m < n; ++m) {
            const std::uint64_t value = sample * n + m;
            const bool path1 = value % 2 == 0;
            const std::uint32_t code =
                codeOfValue<Path2Mask>(window.step(pairOfValue(value)), path1);
            out.values[m * out.count + sample - out.first] =
                static_cast<double>(code) * (path1 ? c.gain1[m] : c.gain2[m]) +
                (path1 ? c.offset1[m] : c.offset2[m]);
        }
        lone(sample);
    };
    std::uint64_t sample = s0;
    if (sample % 2 == 1 && sample < s1)
        single(sample++);
    const std::uint64_t frames = (s1 - sample) / 2;
    if (frames > 0) {
        const std::uint8_t* frame = window.step(sample / 2 * n);
        const std::uint64_t index = sample - out.first;
        const std::uint64_t wide = decodeWideFrames<Path2Mask, PlainL>(
            n, frame, window.bytes.data() + window.bytes.size(), frames, index, lanes, out);
        if (wide < frames)
            kFrameValueDecoders<Path2Mask, PlainL>[n](frame + kStepBytes * n * wide, frames - wide,
                                                      index + 2 * wide, lanes, out);
    }
    sample += 2 * frames;
    if (sample < s1)
        single(sample);
}

} // namespace harvik
