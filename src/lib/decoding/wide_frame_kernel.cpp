// The frame loop on vectors, for processors with AVX2: a group of frames (four samples of every
// position, eight with two channels, sixteen with one) is loaded in 16-byte pieces, byte
// shuffles turn each piece into 16-bit codes and unpacking or a permutation sets four
// consecutive samples of one position side by side; codes are made in 256-bit registers of four
// such quads, and each quad goes out as one 256-bit store of doubles. The arithmetic is the
// portable loop's (exact conversion, one multiply, one add, never fused), so the values are the
// same bits.
//
// L-analogue streams go through the same loop straight from the stream: the coarse pairs' lanes
// lose their low bits by a mask chosen per group from a small table (the pattern of coarse pairs
// repeats after a few groups), and a coarse code takes the previous code of its position and
// path, one or two samples back, when it lies close. The same table says where each sample's
// L sample lies, so the loop writes the L states too: gathered by shuffles for short L groups,
// as runs of equal states for long ones.
//
// Everything compiled for AVX2 sits in this file with internal linkage and is entered only after
// the processor check, so no AVX2 code can stand in for a portable function elsewhere.

#include "decoding/frame_decoder.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace harvik {
namespace {

constexpr unsigned kPieceBytes = 16;
constexpr std::uint8_t kZeroLane = 0x80; // a shuffle index that yields 0

// A group: `samples` samples of every position, read in `pieces` loads of `pieceSamples`
// samples each, held as `registers` vectors of two quads (four samples of a position), two by
// two in 256 bits. One or two channels fill a register with one piece, so their groups take two
// pieces and make a whole 256-bit register.
template <unsigned N> struct Group {
    static constexpr unsigned samples = N == 1 ? 16 : N == 2 ? 8 : 4;
    static constexpr unsigned pieceSamples = N == 1 ? 8 : N == 2 ? 4 : N <= 4 ? 2 : 1;
    static constexpr unsigned pieces = samples / pieceSamples;
    static constexpr unsigned registers = N <= 2 ? 2 : (N + 1) / 2;
    static constexpr unsigned pairs = (registers + 1) / 2; // registers two by two in 256 bits
    static constexpr std::uint64_t bytes = kStepBytes * N * samples / 2;
    // 16-byte loads that gather the L samples of a group, each for its share of the samples.
    static constexpr unsigned lLoads = samples > 4 ? 2 : 1;
    // Stores of L states in runs: at most two runs per store of `runSamples` states.
    static constexpr unsigned runSamples = samples > 4 ? 8 : 4;
    static constexpr unsigned runStores = samples / runSamples;
};

// Which value a 16-bit lane holds: a sample of the group at a position, or none.
struct Slot {
    unsigned sample = 0, position = 0;
    bool used = false;
};

// Lanes of a loaded piece, laid out so that unpacking gathers quads: one channel, the piece's
// eight samples in order; two, position 0's four samples then position 1's; three or four, per
// position the piece's two samples; more, one sample of every position.
template <unsigned N> constexpr Slot pieceSlot(unsigned piece, unsigned lane) {
    if constexpr (N == 1)
        return {8 * piece + lane, 0, true};
    else if constexpr (N == 2)
        return {4 * piece + lane % 4, lane / 4, true};
    else if constexpr (N <= 4)
        return {2 * piece + lane % 2, lane / 2, lane / 2 < N};
    else
        return {piece, lane, lane < N};
}

// Lanes of a register: quad h (lanes 4h to 4h + 3) is four samples of one position. One
// channel: a register is a piece; two: a register is a position's eight samples.
template <unsigned N> constexpr Slot registerSlot(unsigned r, unsigned lane) {
    if constexpr (N == 1)
        return pieceSlot<N>(r, lane);
    else if constexpr (N == 2)
        return {lane, r, true};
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

// Groups whose coarse pairs fall alike, at most: the pattern repeats after g / gcd(g, pairs per
// group) groups, at most 20 for the groups a device records.
constexpr unsigned kMaxCoarsePhases = 32;

// One group's coarse lanes: low-bits masks with theirs cleared, and per lane how far the previous
// code of its position and path may lie and still be taken: the tolerance for the coarse lanes
// that take it, 0 for the others (a code equal to the previous one is the same code). Pairs of
// registers without such lanes are skipped. Left uninitialised: a layout fills what it uses.
struct CoarsePhase {
    alignas(16) std::uint16_t lowMask[4][8];
    alignas(16) std::uint16_t reach[4][8];
    bool replaces[2];        // per pair of registers
    std::uint16_t lByte[16]; // per sample of the group: its L sample's byte from the group's start
    alignas(16) std::uint8_t lShuffle[2][16]; // the same bytes out of the layout's L loads
    // Per store of runs: the L bytes of its first and second run, and the states that take the
    // first (0xFF bytes).
    std::uint16_t runFirst[2], runSecond[2];
    std::uint64_t runMask[2];
};

// The coarse lanes of a run of groups, phase by phase from its first group on, and per register
// the codes of the group before the first (the lanes that hold previous samples).
struct CoarseLayout {
    std::array<CoarsePhase, kMaxCoarsePhases> phases;
    unsigned count = 0;
    alignas(16) std::uint16_t before[4][8] = {};
    std::uint64_t lPairsAhead = 0; // from a group's first pair to the last L pair it may read
    // Where every phase's L bytes of a load's share of the samples fit in 16 bytes (short L
    // groups), loads from these bytes of each group and shuffles gather them.
    bool lShuffled = false;
    std::uint64_t lLoad[2] = {};
    // Else, where every store of runs sees at most two L samples (long L groups).
    bool lRuns = false;
};

// From here to the matching pop, functions are compiled for AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

inline __m128i load(const void* at) {
    return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

inline __m256i loadPair(const void* at) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

// The group's registers two by two, register 2w in the low half of pair w and 2w + 1 in the
// high half (idle with an odd count). Up to four channels, the two pieces are shuffled side by
// side and one permutation sets the quads in place; beyond, quads are unpacked from the pieces.
template <unsigned N>
inline void loadRegisterPairs(const std::uint8_t* frame, const GroupTables& t,
                              __m256i (&pairs)[Group<N>::pairs]) {
    using G = Group<N>;
    if constexpr (G::pieces == 2) {
        const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(load(frame)),
                                                     load(frame + pieceStart<N>(1)), 1);
        const __m256i shuffled = _mm256_shuffle_epi8(both, loadPair(t.shuffle[0]));
        if constexpr (N == 1)
            pairs[0] = shuffled;
        else if constexpr (N == 2) // position 0's quads first, then position 1's
            pairs[0] = _mm256_permute4x64_epi64(shuffled, _MM_SHUFFLE(3, 1, 2, 0));
        else // per position the piece's two samples, in 32-bit lanes: gathered into quads
            pairs[0] =
                _mm256_permutevar8x32_epi32(shuffled, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    } else {
        __m128i piece[G::pieces];
#pragma GCC unroll 4
        for (unsigned p = 0; p < G::pieces; ++p)
            piece[p] = _mm_shuffle_epi8(load(frame + pieceStart<N>(p)), load(t.shuffle[p]));
        const __m128i low01 = _mm_unpacklo_epi16(piece[0], piece[1]);
        const __m128i low23 = _mm_unpacklo_epi16(piece[2], piece[3]);
        const __m128i high01 = _mm_unpackhi_epi16(piece[0], piece[1]);
        const __m128i high23 = _mm_unpackhi_epi16(piece[2], piece[3]);
        pairs[0] =
            _mm256_set_m128i(_mm_unpackhi_epi32(low01, low23), _mm_unpacklo_epi32(low01, low23));
        const __m128i quads2 = _mm_unpacklo_epi32(high01, high23);
        pairs[1] = N > 6 ? _mm256_set_m128i(_mm_unpackhi_epi32(high01, high23), quads2)
                         : _mm256_castsi128_si256(quads2);
    }
}

// Plain-stream L states of the group's samples from the raw lanes (low-bits byte still whole).
template <unsigned N>
inline void storeLStates(const __m256i (&pairs)[Group<N>::pairs], const GroupTables& t,
                         std::uint8_t* states) {
    if constexpr (N <= 2) {
        // One pair per sample counts, path 1's (with two channels position 0's, the low half):
        // its bit is the state.
        const __m256i bits = _mm256_and_si256(_mm256_srli_epi16(pairs[0], 4), _mm256_set1_epi16(1));
        const __m128i low = _mm256_castsi256_si128(bits);
        if constexpr (N == 1)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(states),
                             _mm_packus_epi16(low, _mm256_extracti128_si256(bits, 1)));
        else
            _mm_storel_epi64(reinterpret_cast<__m128i*>(states), _mm_packus_epi16(low, low));
    } else {
        // Each set bit adds 0x10 to its sample's lane; all quads are summed into the first.
        __m256i sum = _mm256_setzero_si256();
#pragma GCC unroll 2
        for (unsigned w = 0; w < Group<N>::pairs; ++w)
            sum = _mm256_add_epi16(sum, _mm256_and_si256(pairs[w], loadPair(t.lBits[2 * w])));
        __m128i quads =
            _mm_add_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        quads = _mm_add_epi16(quads, _mm_srli_si128(quads, 8));
        const __m128i set = _mm_cmpgt_epi16(quads, _mm_set1_epi16(0x10 * kLThreshold[N] - 1));
        const __m128i flags = _mm_and_si128(set, _mm_set1_epi16(1));
        const std::uint32_t four =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(flags, flags)));
        std::memcpy(states, &four, sizeof four);
    }
}

// Per lane of a pair the code of the previous sample of its position and path, taken from the
// pair before (`before`) at the start of a quad or register. One channel: two lanes back through
// both halves. Two: one lane back in each half (a half is a position's eight samples). More: one
// sample back in its quad for an even count, two for an odd one, the quads' last lanes coming
// from the same quad before; with an even count a rotation by one lane puts them first.
template <unsigned N>
inline __m256i previousOfPath(__m256i codes, __m256i before, __m256i rotateQuads) {
    if constexpr (N == 1)
        return _mm256_alignr_epi8(codes, _mm256_permute2x128_si256(before, codes, 0x21), 12);
    else if constexpr (N == 2)
        return _mm256_alignr_epi8(codes, before, 14);
    else if constexpr (N % 2 == 0)
        return _mm256_shuffle_epi8(_mm256_blend_epi16(codes, before, 0x88), rotateQuads);
    else
        return _mm256_shuffle_epi32(_mm256_blend_epi16(codes, before, 0xCC),
                                    _MM_SHUFFLE(2, 3, 0, 1));
}

// Lanes whose code lies within `reach` of `previous` take it.
inline __m256i takeCloseCodes(__m256i codes, __m256i previous, __m256i reach) {
    const __m256i distance =
        _mm256_sub_epi16(_mm256_max_epu16(codes, previous), _mm256_min_epu16(codes, previous));
    const __m256i close = _mm256_cmpeq_epi16(_mm256_min_epu16(distance, reach), distance);
    return _mm256_blendv_epi8(codes, previous, close);
}

inline void storeQuad(double* at, __m128i codes, __m256d gain, __m256d offset) {
    const __m256d values = _mm256_cvtepi32_pd(codes);
    _mm256_storeu_pd(at, _mm256_add_pd(_mm256_mul_pd(values, gain), offset));
}

// What a group loop does besides the values: the L states of plain streams from their bits, or
// for L-analogue streams read straight from the stream the coarse pairs, with or without the L
// states from the L samples. The coarse kinds come last.
enum class Extra { None, PlainLBits, Coarse, CoarseLSamples, CoarseLShuffled, CoarseLRuns };

template <unsigned N, std::uint32_t Path2Mask, Extra E>
void decodeGroups(const std::uint8_t* frame, std::uint64_t groups, std::uint64_t index,
                  const LaneCoefficients& lanes, const OutputRows& out,
                  const CoarseLayout* coarse) {
    using G = Group<N>;
    constexpr const GroupTables& t = kGroupTables<N, Path2Mask>;
    constexpr bool Coarse = E >= Extra::Coarse;
    constexpr bool WritesL = E == Extra::PlainLBits || E >= Extra::CoarseLSamples;
    constexpr unsigned quadCount = 2 * G::registers;
    // Per quad: where its four samples go, and their coefficients (samples of a frame alternate
    // lanes 0 and 1; a quad starts at an even sample). Unused quads are given position 0.
    double* rows[quadCount];
    __m256d gain[quadCount], offset[quadCount];
    for (unsigned q = 0; q < quadCount; ++q) {
        const Slot slot = registerSlot<N>(q / 2, 4 * (q % 2));
        const unsigned m = slot.used ? slot.position : 0;
        rows[q] = out.values + m * out.count + index + slot.sample;
        gain[q] =
            _mm256_setr_pd(lanes.gain[m][0], lanes.gain[m][1], lanes.gain[m][0], lanes.gain[m][1]);
        offset[q] = _mm256_setr_pd(lanes.offset[m][0], lanes.offset[m][1], lanes.offset[m][0],
                                   lanes.offset[m][1]);
    }
    std::uint8_t* states = WritesL ? out.lStates + index : nullptr;
    // The tables hold registers in order, so one 32-byte load takes a pair's entries.
    constexpr unsigned pairs = G::pairs;
    const __m256i highByte = _mm256_set1_epi16(static_cast<short>(0xFF00));
    const __m256i rotateQuads =
        _mm256_setr_epi8(6, 7, 0, 1, 2, 3, 4, 5, 14, 15, 8, 9, 10, 11, 12, 13, 6, 7, 0, 1, 2, 3, 4,
                         5, 14, 15, 8, 9, 10, 11, 12, 13);
    __m256i before[pairs];
    unsigned phase = 0;
    if constexpr (Coarse) {
        for (unsigned w = 0; w < pairs; ++w)
            before[w] = loadPair(coarse->before[2 * w]);
    }
    for (std::uint64_t g = 0; g < groups; ++g, frame += G::bytes) {
        __m256i lanesOf[pairs];
        loadRegisterPairs<N>(frame, t, lanesOf);
        if constexpr (E == Extra::PlainLBits) {
            storeLStates<N>(lanesOf, t, states);
            states += G::samples;
        }
        const CoarsePhase* masks = Coarse ? &coarse->phases[phase] : nullptr;
        if constexpr (E == Extra::CoarseLSamples) {
            // Byte moves on the scalar side, which the vector work leaves idle.
#pragma GCC unroll 16
            for (unsigned i = 0; i < G::samples; ++i)
                states[i] = frame[masks->lByte[i]];
            states += G::samples;
        }
        if constexpr (E == Extra::CoarseLShuffled) {
            __m128i l = _mm_shuffle_epi8(load(frame + coarse->lLoad[0]), load(masks->lShuffle[0]));
            if constexpr (G::lLoads == 2)
                l = _mm_or_si128(
                    l, _mm_shuffle_epi8(load(frame + coarse->lLoad[1]), load(masks->lShuffle[1])));
            if constexpr (G::samples == 16) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(states), l);
            } else if constexpr (G::samples == 8) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(states), l);
            } else {
                const auto four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(l));
                std::memcpy(states, &four, sizeof four);
            }
            states += G::samples;
        }
        if constexpr (E == Extra::CoarseLRuns) {
            // Scalar work, which the vector work leaves idle: two bytes spread and merged.
            constexpr std::uint64_t everyByte = 0x0101010101010101u;
#pragma GCC unroll 2
            for (unsigned u = 0; u < G::runStores; ++u) {
                const std::uint64_t first = everyByte * frame[masks->runFirst[u]];
                const std::uint64_t second = everyByte * frame[masks->runSecond[u]];
                const std::uint64_t mask = masks->runMask[u];
                const std::uint64_t run = (first & mask) | (second & ~mask);
                std::memcpy(states + G::runSamples * u, &run, G::runSamples);
            }
            states += G::samples;
        }
        __m256i codes[pairs];
#pragma GCC unroll 2
        for (unsigned w = 0; w < pairs; ++w) {
            const __m256i lowMask =
                Coarse ? loadPair(masks->lowMask[2 * w]) : loadPair(t.lowMask[2 * w]);
            const __m256i low = _mm256_mullo_epi16(_mm256_and_si256(lanesOf[w], lowMask),
                                                   loadPair(t.lowScale[2 * w]));
            codes[w] = _mm256_or_si256(_mm256_and_si256(lanesOf[w], highByte), low);
        }
        if constexpr (Coarse) {
            // The previous codes a coarse lane takes are never coarse themselves.
#pragma GCC unroll 2
            for (unsigned w = 0; w < pairs; ++w) {
                const __m256i codesHere = codes[w];
                if (masks->replaces[w])
                    codes[w] = takeCloseCodes(codes[w],
                                              previousOfPath<N>(codes[w], before[w], rotateQuads),
                                              loadPair(masks->reach[2 * w]));
                before[w] = codesHere;
            }
            if (++phase == coarse->count)
                phase = 0;
        }
        // Quads in 32-bit lanes: a register's first quads unpacked into `halves[0]`, its second
        // into `halves[1]`, register 2w in the low halves.
        const std::uint64_t at = g * G::samples;
        const __m256i zero = _mm256_setzero_si256();
#pragma GCC unroll 2
        for (unsigned w = 0; w < pairs; ++w) {
            const __m256i halves[2] = {_mm256_unpacklo_epi16(codes[w], zero),
                                       _mm256_unpackhi_epi16(codes[w], zero)};
#pragma GCC unroll 4
            for (unsigned k = 0; k < 4; ++k) {
                const unsigned q = 4 * w + k;
                if (q >= quadCount || !registerSlot<N>(q / 2, 4 * (q % 2)).used)
                    continue;
                const __m128i quad = k < 2 ? _mm256_castsi256_si128(halves[k])
                                           : _mm256_extracti128_si256(halves[k - 2], 1);
                storeQuad(rows[q] + at, quad, gain[q], offset[q]);
            }
        }
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

using GroupDecoder = void (*)(const std::uint8_t*, std::uint64_t, std::uint64_t,
                              const LaneCoefficients&, const OutputRows&, const CoarseLayout*);

template <std::uint32_t Path2Mask, Extra E>
constexpr std::array<GroupDecoder, kAnalogueChannels + 1> kGroupDecoders =
    byChannelCount<GroupDecoder>([]<unsigned N>() { return &decodeGroups<N, Path2Mask, E>; });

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

bool processorHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// Whole groups of n channels among `frames` frames from `frame` on whose loads stay below `end`;
// none without AVX2.
std::uint64_t wholeGroups(unsigned n, const std::uint8_t* frame, const std::uint8_t* end,
                          std::uint64_t frames) {
    const GroupShape shape = kGroupShapes[n];
    const auto bytes = static_cast<std::uint64_t>(end - frame);
    if (!processorHasAvx2() || frames < shape.frames || bytes < shape.reach)
        return 0;
    return std::min(frames / shape.frames, (bytes - shape.reach) / shape.bytes + 1);
}

// Per lane of each register of a pair, the group's pair its value lies in, or -1 without one.
template <unsigned N> constexpr std::array<std::array<int, 8>, 4> lanePairs() {
    std::array<std::array<int, 8>, 4> pairs{};
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned lane = 0; lane < 8; ++lane) {
            const Slot slot = registerSlot<N>(r, lane);
            const bool has = r < Group<N>::registers && slot.used;
            pairs[r][lane] = has ? static_cast<int>(pairOfValue(valueOf<N>(slot))) : -1;
        }
    }
    return pairs;
}

template <unsigned N> constexpr std::array<std::array<int, 8>, 4> kLanePairs = lanePairs<N>();

// The coarse lanes of the groups from sample `first` (even, at least 2) on, with `lStates` their
// L samples too, or false when their pattern repeats after more groups than the table holds.
// Built for every call, so it keeps divisions out of its loops.
//
// The L sample of sample i is that of the last L pair at or below (i x n + max(n, 2g) - 1) / 2
// (see the L states of the portable path), as long as that pair is in the recording.
template <unsigned N>
bool coarseLayout(const StreamWindow& window, const StreamShape& s, std::uint64_t first,
                  bool lStates, CoarseLayout& layout) {
    using G = Group<N>;
    constexpr std::uint64_t groupPairs = G::bytes / kStepBytes;
    constexpr std::uint64_t back = pairsToPreviousOfPath(N);
    constexpr unsigned samplesBack = 2 * back / N;
    constexpr const GroupTables& t = kGroupTables<N, kLAnaloguePath2Mask>;
    const std::uint64_t g = s.lGroup;
    const std::uint64_t period = g / std::gcd(g, groupPairs);
    if (period > kMaxCoarsePhases)
        return false;
    layout.count = static_cast<unsigned>(period);
    const bool previousFull = back % g != 0;
    const std::uint64_t reach = std::max<std::uint64_t>(N, 2 * g);
    layout.lPairsAhead = ((G::samples - 1) * N + reach - 1) / 2;
    // Pair k is coarse (carries L) when (k - residue) is a multiple of g; the phase is that of
    // the group's first pair, and steps by the group's pairs modulo g.
    std::uint64_t phase = (first * N / 2 % g + g - s.lResidue) % g;
    const std::uint64_t phaseStep = groupPairs % g;
    // Per sample the highest pair its L sample may lie in, and that pair's phase offset.
    std::uint64_t bound[G::samples], boundPhase[G::samples];
    for (unsigned i = 0; i < G::samples; ++i) {
        bound[i] = (i * N + reach - 1) / 2;
        boundPhase[i] = bound[i] % g;
    }
    // Per L load, the lowest and highest L byte its share of the samples reads.
    constexpr unsigned lShare = G::samples / G::lLoads;
    std::uint64_t lowest[2] = {UINT64_MAX, UINT64_MAX}, highest[2] = {0, 0};
    for (unsigned k = 0; k < period;
         ++k, phase = phase + phaseStep >= g ? phase + phaseStep - g : phase + phaseStep) {
        CoarsePhase& p = layout.phases[k];
        std::uint32_t coarsePairs = 0; // bit j: the group's pair j is coarse
        for (std::uint64_t j = phase == 0 ? 0 : g - phase; j < groupPairs; j += g)
            coarsePairs |= 1u << j;
        for (unsigned i = 0; lStates && i < G::samples; ++i) {
            const std::uint64_t above =
                phase + boundPhase[i] >= g ? phase + boundPhase[i] - g : phase + boundPhase[i];
            p.lByte[i] = static_cast<std::uint16_t>(kStepBytes * (bound[i] - above) + 4);
            lowest[i / lShare] = std::min<std::uint64_t>(lowest[i / lShare], p.lByte[i]);
            highest[i / lShare] = std::max<std::uint64_t>(highest[i / lShare], p.lByte[i]);
        }
        p.replaces[0] = p.replaces[1] = false;
        for (unsigned r = 0; r < 2 * G::pairs; ++r) {
            for (unsigned lane = 0; lane < 8; ++lane) {
                const int pair = kLanePairs<N>[r][lane];
                const bool coarse = pair >= 0 && (coarsePairs >> pair & 1) != 0;
                const bool replace = coarse && previousFull;
                p.lowMask[r][lane] = coarse ? 0 : t.lowMask[r][lane];
                p.reach[r][lane] = replace ? kCoarseTolerance : 0;
                p.replaces[r / 2] = p.replaces[r / 2] || replace;
            }
        }
    }
    layout.lShuffled = lStates;
    for (unsigned j = 0; j < G::lLoads; ++j) {
        layout.lShuffled = layout.lShuffled && highest[j] - lowest[j] < kPieceBytes;
        layout.lLoad[j] = lowest[j];
    }
    for (unsigned k = 0; layout.lShuffled && k < period; ++k) {
        CoarsePhase& p = layout.phases[k];
        for (unsigned j = 0; j < G::lLoads; ++j) {
            for (unsigned i = 0; i < kPieceBytes; ++i)
                p.lShuffle[j][i] =
                    i / lShare == j ? static_cast<std::uint8_t>(p.lByte[i] - lowest[j]) : kZeroLane;
        }
    }
    layout.lRuns = lStates && !layout.lShuffled;
    for (unsigned k = 0; layout.lRuns && k < period; ++k) {
        CoarsePhase& p = layout.phases[k];
        for (unsigned u = 0; u < G::runStores; ++u) {
            const std::uint16_t* bytes = p.lByte + G::runSamples * u;
            p.runFirst[u] = bytes[0];
            p.runSecond[u] = bytes[G::runSamples - 1];
            p.runMask[u] = 0;
            for (unsigned i = 0; i < G::runSamples; ++i) {
                layout.lRuns = layout.lRuns && (bytes[i] == bytes[0] || bytes[i] == p.runSecond[u]);
                if (bytes[i] == bytes[0])
                    p.runMask[u] |= std::uint64_t{0xFF} << (8 * i);
            }
        }
    }
    for (unsigned r = 0; r < G::registers; ++r) {
        for (unsigned lane = 0; lane < 8; ++lane) {
            const Slot slot = registerSlot<N>(r, lane);
            if (!slot.used || slot.sample < G::samples - samplesBack)
                continue;
            const std::uint64_t value = (first - G::samples + slot.sample) * N + slot.position;
            layout.before[r][lane] = static_cast<std::uint16_t>(
                codeOfValue<kLAnaloguePath2Mask>(window.step(pairOfValue(value)), value % 2 == 0));
        }
    }
    return true;
}

using CoarseLayoutBuilder = bool (*)(const StreamWindow&, const StreamShape&, std::uint64_t, bool,
                                     CoarseLayout&);

constexpr std::array<CoarseLayoutBuilder, kAnalogueChannels + 1> kCoarseLayoutBuilders =
    byChannelCount<CoarseLayoutBuilder>([]<unsigned N>() { return &coarseLayout<N>; });

} // namespace

bool vectorFrameLoopAvailable() {
    return processorHasAvx2();
}

template <std::uint32_t Path2Mask, bool PlainL>
std::uint64_t decodeWideFrames(unsigned n, const std::uint8_t* frame, const std::uint8_t* end,
                               std::uint64_t frames, std::uint64_t index,
                               const LaneCoefficients& lanes, const OutputRows& out) {
    const std::uint64_t groups = wholeGroups(n, frame, end, frames);
    if (groups == 0)
        return 0;
    kGroupDecoders<Path2Mask, PlainL ? Extra::PlainLBits : Extra::None>[n](frame, groups, index,
                                                                           lanes, out, nullptr);
    return groups * kGroupShapes[n].frames;
}

WideLAnalogueFrames decodeWideLAnalogueFrames(const StreamWindow& window, const StreamShape& shape,
                                              std::uint64_t first, std::uint64_t frames,
                                              bool lStates, const LaneCoefficients& lanes,
                                              const OutputRows& out) {
    const unsigned n = shape.channels;
    const std::uint64_t firstPair = first / 2 * n;
    const std::uint8_t* frame = window.step(firstPair);
    const auto bytes =
        static_cast<std::uint64_t>(window.bytes.data() + window.bytes.size() - frame);
    std::uint64_t groups = wholeGroups(n, frame, frame + bytes, frames);
    CoarseLayout layout;
    if (groups == 0 || !kCoarseLayoutBuilders[n](window, shape, first, lStates, layout))
        return {};
    // The L states are written here when a shuffle or runs gather them, or one byte per sample
    // while runs of equal states are shorter than a store of the caller's run fill.
    const bool runsShort = (2 * shape.lGroup + n - 1) / n < kLStateFillBytes;
    lStates = lStates && (layout.lShuffled || layout.lRuns || runsShort);
    if (lStates) {
        // Only groups whose L samples lie in the recording and in the window.
        const GroupShape g = kGroupShapes[n];
        const std::uint64_t ahead = layout.lPairsAhead;
        const std::uint64_t lastByte =
            std::max({kStepBytes * ahead + kPairReachBytes,
                      layout.lShuffled ? layout.lLoad[0] + kPieceBytes : 0,
                      layout.lShuffled ? layout.lLoad[1] + kPieceBytes : 0});
        if (shape.lastPair() < firstPair + ahead || bytes < lastByte)
            return {};
        groups =
            std::min({groups, (shape.lastPair() - firstPair - ahead) / (g.bytes / kStepBytes) + 1,
                      (bytes - lastByte) / g.bytes + 1});
    }
    const auto decode =
        !lStates           ? kGroupDecoders<kLAnaloguePath2Mask, Extra::Coarse>[n]
        : layout.lShuffled ? kGroupDecoders<kLAnaloguePath2Mask, Extra::CoarseLShuffled>[n]
        : layout.lRuns     ? kGroupDecoders<kLAnaloguePath2Mask, Extra::CoarseLRuns>[n]
                           : kGroupDecoders<kLAnaloguePath2Mask, Extra::CoarseLSamples>[n];
    decode(frame, groups, first - out.first, lanes, out, &layout);
    return {groups * kGroupShapes[n].frames, lStates};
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
