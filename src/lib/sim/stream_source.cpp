/*
 * Validates the 21 argument bytes of a stream start, builds once a loop of stream bytes covering a
 * whole number of engine cycles, and serves every later read from that loop. start() gets the
 * multiplexer steps and logic-word settings from readSetup, samples the converter at each pair
 * time, and packs three bytes per pair. read() wraps its offset around the loop, so stream
 * position and loop position stay tied for as long as the stream runs.
 */
#include "sim/stream_source.h"

#include "sim/command_frame.h"
#include "sim/messages.h"
#include "sim/wire_fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace harvik::sim {
namespace {

constexpr std::size_t kArgCount = 21;

enum StreamArg : std::size_t {
    kFlags = 0,
    kReload = 1,
    kChannelCount = 5,
    kMux = 7,
    kLogicWord = 15,
    kRangeWord = 17,
};

constexpr std::uint8_t kLAnalogFlag = 2;
constexpr double kLoopSeconds = 2.0;

struct StreamSetup {
    std::vector<MuxStep> steps; // one per pair of a frame
    bool lAnalog = false;
    std::int64_t pairsPerL = 1;
    std::uint16_t threshold = 0;
};

// Fails when the byte count is not 21, when the channel count is outside 1–8, or when any
// multiplexer byte lacks its valid bit. It also fails in L-analogue mode when the logic word's
// high byte is 0. The threshold keeps the word with its two low bits cleared.
Result<StreamSetup> readSetup(std::span<const std::uint8_t> args) {
    const Error bad = Error::device(std::string(kBadStreamStartText));
    if (args.size() != kArgCount)
        return bad;
    const int n = args[kChannelCount];
    if (n < 1 || n > 8)
        return bad;
    StreamSetup s;
    for (int k = 0; k < n; ++k) {
        s.steps.push_back(decodeMux(args[kMux + k]));
        if (!s.steps.back().valid)
            return bad;
    }
    const std::uint16_t logicWord = le16(args, kLogicWord);
    s.lAnalog = (args[kFlags] & kLAnalogFlag) != 0;
    // Example: logic word 0x0305 in L-analogue mode gives pairsPerL 3 and threshold 0x0304.
    // Without the flag, pairsPerL is always 1.
    s.pairsPerL = s.lAnalog ? logicWord >> 8 : 1;
    s.threshold = logicWord & 0xFFFC;
    if (s.pairsPerL < 1)
        return bad;
    return s;
}

} // namespace

Result<StreamSource> StreamSource::start(std::span<const std::uint8_t> args,
                                         const EngineSignals& signals,
                                         const SimCalibration& calibration, double startTime) {
    auto setup = readSetup(args);
    if (!setup)
        return setup.failure();
    const StreamSetup& s = setup.value();
    const Converter conv{signals, calibration, decodeRangeWord(args.subspan<kRangeWord, 4>())};

    StreamSource source;
    source.startTime_ = startTime;
    // Example: reload 65036 gives divisor 500, so 25 MHz / 500 = 50,000 pairs per second.
    source.pairHz_ = kTimebaseHz / timerDivisor(be16(args, kReload));
    // A whole number of engine cycles, and of frames and L periods, so the loop joins seamlessly.
    const double cycle = signals.timing().cycleSeconds();
    const double cycles = std::max(1.0, std::ceil(kLoopSeconds / cycle));
    const auto n = static_cast<std::int64_t>(s.steps.size());
    // Making the pair count a multiple of lcm(n, g) restarts both the multiplexer sequence and the
    // L period exactly at the seam. Example: n = 3, g = 2 gives unit 6. A 0.12 s cycle gives
    // ceil(2/0.12) = 17 cycles, that is 2.04 s, or 102,000 pairs at 50 kHz, already a multiple of
    // 6. pairSeconds is then stretched slightly so the pairs span the cycles exactly.
    const std::int64_t unit = std::lcm(n, s.pairsPerL);
    const std::int64_t pairs =
        std::max<std::int64_t>(unit, std::llround(cycles * cycle * source.pairHz_ / unit) * unit);
    const double pairSeconds = cycles * cycle / static_cast<double>(pairs);

    std::vector<std::uint8_t> lows(static_cast<std::size_t>(pairs));
    source.loop_.resize(3 * lows.size());
    for (std::int64_t k = 0; k < pairs; ++k) {
        const MuxStep& step = s.steps[static_cast<std::size_t>(k % n)];
        const double t = startTime + static_cast<double>(k) * pairSeconds;
        // With a single multiplexer step, path 2 is sampled half a pair after path 1; otherwise
        // both paths share the pair's time.
        const double t2 = n == 1 ? t + pairSeconds / 2 : t;
        const std::uint16_t c1 = conv.channel(1, step.path1Channel, t);
        const std::uint16_t c2 = conv.channel(2, step.path2Channel, t2);
        const std::uint8_t low1 = (c1 >> 4) & 0x0F;
        std::uint8_t& low = lows[static_cast<std::size_t>(k)];
        // Normal mode: path 1's four low bits, the L bit (set above the threshold) and path 2's
        // top three low bits. In L-analogue mode, every g-th pair carries the L sample's high byte
        // instead, and the other pairs carry both paths' four low bits.
        if (!s.lAnalog)
            low = low1 | (conv.inputL(t) > s.threshold ? 0x10 : 0) | (c2 & 0xE0);
        else if ((k + 1) % s.pairsPerL == 0)
            low = static_cast<std::uint8_t>(conv.inputL(t) >> 8);
        else
            low = low1 | (c2 & 0xF0);
        source.loop_[3 * k] = static_cast<std::uint8_t>(c1 >> 8);
        source.loop_[3 * k + 2] = static_cast<std::uint8_t>(c2 >> 8);
    }
    // The low-bits byte sent in pair k belongs to pair k−1. For k = 0 it wraps to the last pair,
    // which is correct because the loop repeats.
    for (std::int64_t k = 0; k < pairs; ++k)
        source.loop_[3 * k + 1] = lows[static_cast<std::size_t>((k + pairs - 1) % pairs)];
    return source;
}

// The first chunk runs from the wrapped offset to the loop's end; each further chunk starts again
// at 0. Example: a 300-byte loop read at offset 1000 for 250 bytes copies bytes 100–299, then
// 0–49.
void StreamSource::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t at = static_cast<std::size_t>(offset % loop_.size());
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t chunk = std::min(out.size() - done, loop_.size() - at);
        std::memcpy(out.data() + done, loop_.data() + at, chunk);
        done += chunk;
        at = 0;
    }
}

} // namespace harvik::sim
