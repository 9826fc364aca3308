// The frame loop on vectors, for processors with AVX: a group of frames (four samples of every
// position, eight with one channel) is loaded in 16-byte pieces, byte shuffles turn each piece
// into 16-bit codes and unpacking sets four consecutive samples of one position side by side;
// those four go out as one 256-bit store of doubles. The arithmetic is the portable loop's
// (exact conversion, one multiply, one add, never fused), so the values are the same bits.
//
// Everything compiled for AVX sits in this file with internal linkage and is entered only after
// the processor check, so no AVX code can stand in for a portable function elsewhere.

#include "decoding/frame_decoder.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace harvik {
namespace {

constexpr unsigned kPieceBytes = 16;
constexpr std::uint8_t kZeroLane = 0x80; // a shuffle index that yields 0

// A group: `samples` samples of every position, read in `pieces` loads of `pieceSamples`
// samples each; unpacking leaves `registers` vectors of two quads (four samples of a position).
template <unsigned N> struct Group {
    static constexpr unsigned samples = N == 1 ? 8 : 4;
    static constexpr unsigned pieceSamples = N == 1 ? 8 : N == 2 ? 4 : N <= 4 ? 2 : 1;
    static constexpr unsigned pieces = samples / pieceSamples;
    static constexpr unsigned registers = N == 1 ? 1 : (N + 1) / 2;
    static constexpr std::uint64_t bytes = kStepBytes * N * samples / 2;
};

// Which value a 16-bit lane holds: a sample of the group at a position, or none.
struct Slot {
    unsigned sample = 0, position = 0;
    bool used = false;
};

// Lanes of a loaded piece, laid out so that unpacking gathers quads: one channel, the eight
// samples in order; two, position 0's four samples then position 1's; three or four, per
// position the piece's two samples; more, one sample of every position.
template <unsigned N> constexpr Slot pieceSlot(unsigned piece, unsigned lane) {
    if constexpr (N == 1)
        return {lane, 0, true};
    else if constexpr (N == 2)
        return {lane % 4, lane / 4, true};
    else if constexpr (N <= 4)
        return {2 * piece + lane % 2, lane / 2, lane / 2 < N};
    else
        return {piece, lane, lane < N};
}

// Lanes of an unpacked register: quad h (lanes 4h to 4h + 3) is four samples of one position.
template <unsigned N> constexpr Slot registerSlot(unsigned r, unsigned lane) {
    if constexpr (N == 1)
        return {lane, 0, true};
    else
        return {lane % 4, 2 * r + lane / 4, 2 * r + lane / 4 < N};
}

template <unsigned N> constexpr std::uint64_t valueOf(const Slot& s) {
    return std::uint64_t{s.sample} * N + s.position;
}

template <unsigned N> constexpr std::uint64_t pieceStart(unsigned piece) {
    return kStepBytes * pairOfValue(std::uint64_t{piece} * Group<N>::pieceSamples * N);
}

// The constant vectors of a group: shuffles per piece; per register the low-bits mask and
// scale that finish each lane's code, and the L bit of the lanes whose pair counts for their
// sample (its path-1 value lies in the sample).
struct GroupTables {
    alignas(16) std::uint8_t shuffle[4][kPieceBytes] = {};
    alignas(16) std::uint16_t lowMask[4][8] = {};
    alignas(16) std::uint16_t lowScale[4][8] = {};
    alignas(16) std::uint16_t lBits[4][8] = {};
    std::uint64_t lastLoadEnd = 0; // bytes from the group's start the loads reach
};

template <unsigned N, std::uint32_t Path2Mask> constexpr GroupTables groupTables() {
    GroupTables t;
    for (unsigned p = 0; p < Group<N>::pieces; ++p) {
        const std::uint64_t start = pieceStart<N>(p);
        t.lastLoadEnd = start + kPieceBytes;
        for (unsigned lane = 0; lane < 8; ++lane) {
            const Slot s = pieceSlot<N>(p, lane);
            const std::uint64_t v = valueOf<N>(s), step = kStepBytes * pairOfValue(v);
            const std::uint64_t high = step + 2 * (v % 2), low = step + 4;
            if (s.used && low - start >= kPieceBytes)
                throw "a piece reaches past its load"; // not a constant expression: fails the build
            t.shuffle[p][2 * lane] = s.used ? static_cast<std::uint8_t>(low - start) : kZeroLane;
            t.shuffle[p][2 * lane + 1] =
                s.used ? static_cast<std::uint8_t>(high - start) : kZeroLane;
        }
    }
    for (unsigned r = 0; r < Group<N>::registers; ++r) {
        for (unsigned lane = 0; lane < 8; ++lane) {
            const Slot s = registerSlot<N>(r, lane);
            const bool path1 = valueOf<N>(s) % 2 == 0;
            t.lowMask[r][lane] = static_cast<std::uint16_t>(path1 ? 0x0F : Path2Mask & 0xFF);
            t.lowScale[r][lane] = path1 ? 16 : 1;
            t.lBits[r][lane] = s.used && (path1 || N == 1) ? 0x10 : 0;
        }
    }
    return t;
}

template <unsigned N, std::uint32_t Path2Mask>
constexpr GroupTables kGroupTables = groupTables<N, Path2Mask>();

// From here to the matching pop, functions are compiled for AVX.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

inline __m128i load(const void* at) {
    return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

// Quads of four samples per position out of the shuffled pieces.
template <unsigned N>
inline void unpackQuads(const __m128i (&piece)[Group<N>::pieces],
                        __m128i (&quads)[Group<N>::registers]) {
    if constexpr (N <= 2) {
        quads[0] = piece[0];
    } else if constexpr (N <= 4) {
        quads[0] = _mm_unpacklo_epi32(piece[0], piece[1]);
        quads[1] = _mm_unpackhi_epi32(piece[0], piece[1]);
    } else {
        const __m128i low01 = _mm_unpacklo_epi16(piece[0], piece[1]);
        const __m128i low23 = _mm_unpacklo_epi16(piece[2], piece[3]);
        const __m128i high01 = _mm_unpackhi_epi16(piece[0], piece[1]);
        const __m128i high23 = _mm_unpackhi_epi16(piece[2], piece[3]);
        quads[0] = _mm_unpacklo_epi32(low01, low23);
        quads[1] = _mm_unpackhi_epi32(low01, low23);
        quads[2] = _mm_unpacklo_epi32(high01, high23);
        if constexpr (N > 6)
            quads[3] = _mm_unpackhi_epi32(high01, high23);
    }
}

// Plain-stream L states of the group's samples from the raw lanes (low-bits byte still whole).
template <unsigned N>
inline void storeLStates(const __m128i (&quads)[Group<N>::registers], const GroupTables& t,
                         std::uint8_t* states) {
    if constexpr (N == 1) {
        const __m128i bits = _mm_and_si128(_mm_srli_epi16(quads[0], 4), _mm_set1_epi16(1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(states), _mm_packus_epi16(bits, bits));
    } else {
        // Each set bit adds 0x10 to its sample's lane; the two quads of a register are summed.
        __m128i sum = _mm_setzero_si128();
#pragma GCC unroll 4
        for (unsigned r = 0; r < Group<N>::registers; ++r)
            sum = _mm_add_epi16(sum, _mm_and_si128(quads[r], load(t.lBits[r])));
        sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
        const __m128i set = _mm_cmpgt_epi16(sum, _mm_set1_epi16(0x10 * kLThreshold[N] - 1));
        const __m128i flags = _mm_and_si128(set, _mm_set1_epi16(1));
        const std::uint32_t four =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(flags, flags)));
        std::memcpy(states, &four, sizeof four);
    }
}

inline void storeQuad(double* at, __m128i codes, __m256d gain, __m256d offset) {
    const __m256d values = _mm256_cvtepi32_pd(codes);
    _mm256_storeu_pd(at, _mm256_add_pd(_mm256_mul_pd(values, gain), offset));
}

template <unsigned N, std::uint32_t Path2Mask, bool PlainL>
void decodeGroups(const std::uint8_t* frame, std::uint64_t groups, std::uint64_t index,
                  const LaneCoefficients& lanes, const OutputRows& out) {
    using G = Group<N>;
    constexpr const GroupTables& t = kGroupTables<N, Path2Mask>;
    constexpr unsigned quadCount = 2 * G::registers;
    // Per quad: its row, its first sample in the group, and its coefficients (samples of a
    // frame alternate lanes 0 and 1).
    double* rows[quadCount];
    __m256d gain[quadCount], offset[quadCount];
    for (unsigned q = 0; q < quadCount; ++q) {
        const unsigned m = N == 1 ? 0 : q < N ? q : 0;
        rows[q] = out.values + m * out.count + index + (N == 1 ? 4 * q : 0);
        gain[q] =
            _mm256_setr_pd(lanes.gain[m][0], lanes.gain[m][1], lanes.gain[m][0], lanes.gain[m][1]);
        offset[q] = _mm256_setr_pd(lanes.offset[m][0], lanes.offset[m][1], lanes.offset[m][0],
                                   lanes.offset[m][1]);
    }
    std::uint8_t* states = PlainL ? out.lStates + index : nullptr;
    const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xFF00));
    for (std::uint64_t g = 0; g < groups; ++g, frame += G::bytes) {
        __m128i piece[G::pieces];
#pragma GCC unroll 4
        for (unsigned p = 0; p < G::pieces; ++p)
            piece[p] = _mm_shuffle_epi8(load(frame + pieceStart<N>(p)), load(t.shuffle[p]));
        __m128i quads[G::registers];
        unpackQuads<N>(piece, quads);
        if constexpr (PlainL) {
            storeLStates<N>(quads, t, states);
            states += G::samples;
        }
        const std::uint64_t at = g * G::samples;
#pragma GCC unroll 4
        for (unsigned r = 0; r < G::registers; ++r) {
            const __m128i low =
                _mm_mullo_epi16(_mm_and_si128(quads[r], load(t.lowMask[r])), load(t.lowScale[r]));
            const __m128i codes = _mm_or_si128(_mm_and_si128(quads[r], highByte), low);
            storeQuad(rows[2 * r] + at, _mm_cvtepu16_epi32(codes), gain[2 * r], offset[2 * r]);
            if (N == 1 || 2 * r + 1 < N)
                storeQuad(rows[2 * r + 1] + at, _mm_unpackhi_epi16(codes, _mm_setzero_si128()),
                          gain[2 * r + 1], offset[2 * r + 1]);
        }
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

using GroupDecoder = void (*)(const std::uint8_t*, std::uint64_t, std::uint64_t,
                              const LaneCoefficients&, const OutputRows&);

template <std::uint32_t Path2Mask, bool PlainL>
constexpr std::array<GroupDecoder, kAnalogueChannels + 1> kGroupDecoders =
    byChannelCount<GroupDecoder>([]<unsigned N>() { return &decodeGroups<N, Path2Mask, PlainL>; });

// Per channel count: frames per group, bytes per group, bytes the loads of a group reach.
struct GroupShape {
    std::uint64_t frames = 0, bytes = 0, reach = 0;
};

template <unsigned N> constexpr GroupShape groupShape() {
    return {Group<N>::samples / 2, Group<N>::bytes, kGroupTables<N, kPlainPath2Mask>.lastLoadEnd};
}

constexpr std::array<GroupShape, kAnalogueChannels + 1> kGroupShapes = {
    GroupShape{},    groupShape<1>(), groupShape<2>(), groupShape<3>(), groupShape<4>(),
    groupShape<5>(), groupShape<6>(), groupShape<7>(), groupShape<8>()};

bool processorHasAvx() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}

} // namespace

template <std::uint32_t Path2Mask, bool PlainL>
std::uint64_t decodeWideFrames(unsigned n, const std::uint8_t* frame, const std::uint8_t* end,
                               std::uint64_t frames, std::uint64_t index,
                               const LaneCoefficients& lanes, const OutputRows& out) {
    const GroupShape shape = kGroupShapes[n];
    const auto bytes = static_cast<std::uint64_t>(end - frame);
    if (!processorHasAvx() || frames < shape.frames || bytes < shape.reach)
        return 0;
    const std::uint64_t groups =
        std::min(frames / shape.frames, (bytes - shape.reach) / shape.bytes + 1);
    kGroupDecoders<Path2Mask, PlainL>[n](frame, groups, index, lanes, out);
    return groups * shape.frames;
}

template std::uint64_t decodeWideFrames<kPlainPath2Mask, true>(unsigned, const std::uint8_t*,
                                                               const std::uint8_t*, std::uint64_t,
                                                               std::uint64_t,
                                                               const LaneCoefficients&,
                                                               const OutputRows&);
template std::uint64_t decodeWideFrames<kPlainPath2Mask, false>(unsigned, const std::uint8_t*,
                                                                const std::uint8_t*, std::uint64_t,
                                                                std::uint64_t,
                                                                const LaneCoefficients&,
                                                                const OutputRows&);
template std::uint64_t decodeWideFrames<kLAnaloguePath2Mask, false>(unsigned, const std::uint8_t*,
                                                                    const std::uint8_t*,
                                                                    std::uint64_t, std::uint64_t,
                                                                    const LaneCoefficients&,
                                                                    const OutputRows&);

} // namespace harvik
