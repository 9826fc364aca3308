// Code 11: an oscilloscope capture into sample memory.
#include "device/counters.h"
#include "device/frames.h"
#include "device/start_command_parts.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace harvik::device {
namespace {

using namespace start_parts;

// Caps s.Length at this many bytes divided by two bytes per sample over the group.
constexpr std::uint32_t kMemoryBytes = 524288;
constexpr std::int32_t kPreTriggerBytes = 65520;

// Mux bytes M0-M3 per channel count, as pairs of positions in the channel order (-1: zero).
struct MuxPair {
    int first;
    int second;
};
// Indexed by the active channel count, each row gives the two channel-order positions behind mux
// bytes 23-26; a -1 pair leaves its byte zero.
constexpr std::array<std::array<MuxPair, 4>, kAnalogueChannels + 1> kOscMuxPairs = {{
    {{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}},
    {{{0, 0}, {-1, -1}, {-1, -1}, {-1, -1}}},
    {{{0, 1}, {-1, -1}, {-1, -1}, {-1, -1}}},
    {{{0, 1}, {2, 1}, {0, 1}, {2, 1}}},
    {{{0, 1}, {2, 3}, {0, 1}, {2, 3}}},
    {{{0, 1}, {2, 3}, {4, 1}, {0, 1}}},
    {{{0, 1}, {2, 3}, {4, 5}, {0, 1}}},
    {{{0, 1}, {2, 3}, {4, 5}, {6, 1}}},
    {{{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
}};

int groupSizeFor(int n) {
    // One channel gives 1, two give 2, three or four give 4, five to eight give 8.
    return n == 1 ? 1 : n == 2 ? 2 : n <= 4 ? 4 : 8;
}

// Copies the three bytes Count24 produces to the start of `at`.
void putCount24(std::span<std::uint8_t> at, std::uint32_t v, int midBits) {
    const auto count = Count24(v, midBits);
    std::copy(count.begin(), count.end(), at.begin());
}

} // namespace

OscStartCommand buildOscStartCommand(OscAcqSettings& s, const Calibration& calibration,
                                     std::uint16_t cachedLogicWord, bool pulseDetector) {
    // Byte 1 stays zero, so bytes 1-2 carry the answer length 3 big-endian, and byte 3 is the
    // sub-frame length 30.
    OscStartCommand b{};
    b[0] = static_cast<std::uint8_t>(FrameClass::Query);
    b[2] = 3;
    b[3] = static_cast<std::uint8_t>(kOscStartCommandBytes - 3);
    b[4] = static_cast<std::uint8_t>(SubFrameCode::StartOscilloscope);

    const TriggerKind kind = triggerKindOf(s.TriggerKind);
    // The clamped kind is written back so the settings show the kind really used.
    s.TriggerKind = static_cast<std::uint8_t>(kind);
    const int n = enableDefaultChannel(s.Enabled);
    const int g = groupSizeFor(n);
    // For a group of 8 this is 4; groups of 1 and 2 use 1.
    const int u = g > 2 ? g / 2 : 1;
    s.ActiveCount = static_cast<std::uint8_t>(n);
    s.GroupSize = static_cast<std::uint8_t>(g);
    // Only a single channel above 1 MHz runs at double rate.
    const bool doubleRate = n == 1 && s.Rate > 1000000.0;
    s.DoubleRate = doubleRate ? 1 : 0;
    // m is 0 for one channel at normal rate, 1 for two channels or double rate, 2 for three or
    // more channels.
    const int m = n >= 3 ? 2 : (n == 2 || doubleRate) ? 1 : 0;
    const std::uint32_t unit = (n == 1 && !doubleRate) ? 0x8000 : 0x4000;

    b[5] = static_cast<std::uint8_t>(m);
    // Bit 0 triggered, bit 1 rising edge, bit 2 difference trigger, bit 3 logic trigger.
    b[6] = static_cast<std::uint8_t>((kind != TriggerKind::None ? 1 : 0) | (s.Edge == 1 ? 2 : 0) |
                                     (kind == TriggerKind::Difference ? 4 : 0) |
                                     (kind == TriggerKind::Logic ? 8 : 0));

    // A group of 4 is limited to 250000 samples per second.
    const double ceiling = g == 1   ? (doubleRate ? 2000000.0 : 1000000.0)
                           : g == 2 ? 1000000.0
                                    : 1000000.0 / g;
    s.Rate = clampRate(s.Rate, doubleRate ? 1000.0 : 500.0, ceiling);

    // Free-running captures get no pre-trigger; with a group of 4 the pre-trigger stays within
    // 4..8190.
    s.PreTrigger =
        kind == TriggerKind::None ? 0 : std::clamp(s.PreTrigger, 4, kPreTriggerBytes / (2 * g));
    // At 2 MHz the logic trigger needs 10 extra samples; at 500 kHz the ratio is 2.5, so the floor
    // of 4 applies.
    const int e = kind == TriggerKind::Logic
                      ? std::max<int>(4, static_cast<int>(roundEvenToInt(s.Rate / 2000000.0 * 10)))
                      : 0;
    b[22] = static_cast<std::uint8_t>(e);
    // The length leaves room for the pre-trigger, the logic extra and 4 more; one channel may hold
    // up to 262144 samples.
    s.Length = std::clamp<std::uint32_t>(s.Length, static_cast<std::uint32_t>(4 + s.PreTrigger + e),
                                         kMemoryBytes / (2 * g));

    std::uint32_t p = 0;
    // Runs once, except that with m equal to 1 and byte 11 equal to 1 it lowers PreTrigger by one
    // and rebuilds the counters.
    for (;;) {
        std::uint32_t v = static_cast<std::uint32_t>(u) * s.Length;
        p = (static_cast<std::uint32_t>(u) * static_cast<std::uint32_t>(s.PreTrigger)) % 65536;
        // Double rate halves both counts and writes back even values, so a length of 1001 gives v
        // 500 and a length of 1000.
        if (doubleRate) {
            v /= 2;
            p /= 2;
            s.Length = 2 * v;
            s.PreTrigger = static_cast<std::int32_t>(2 * p);
        }
        // A group of 4 with a length of 10000 gives 80000 bytes, more than one page, so the
        // whole-memory branch applies.
        s.TotalBytes = 2 * static_cast<std::uint32_t>(g) * s.Length;
        s.AddressMask = unit == 0x8000 ? 0xFFFE : 0xFFFC;
        const int w = m == 0 ? 7 : 6;
        const bool wholeMemory = s.TotalBytes > 65536;
        if (kind == TriggerKind::None) {
            // The counter is copied from bytes 8-9 to 10-11; for more than a page, bytes 8-9 are
            // then replaced by unit/256 and 0.
            putCount24(std::span(b).subspan(7, 3), v, w);
            b[10] = b[8];
            b[11] = b[9];
            if (wholeMemory) {
                b[8] = static_cast<std::uint8_t>(unit / 256);
                b[9] = 0;
            }
            break;
        }
        // c is 0 only for a logic trigger with fewer than three channels.
        const std::uint32_t c = (kind == TriggerKind::Logic && m != 2) ? 0 : 1;
        // Modular arithmetic: the device's counters take the low bits of a negative difference.
        const std::uint32_t t =
            (wholeMemory ? unit : v) - (static_cast<std::uint32_t>(e * u) + p + c);
        putCount24(std::span(b).subspan(7, 3), t, w);
        b[10] = b[8];
        b[11] = b[9];
        if (wholeMemory) {
            // Bytes 10-11 have already taken t, so bytes 7-9 can now hold the count past the first
            // unit, with byte 7 raised by one.
            putCount24(std::span(b).subspan(7, 3), v - unit, w);
            ++b[7];
        }
        if (m == 1 && b[11] == 1) {
            --s.PreTrigger;
            continue;
        }
        break;
    }

    const auto preTriggerCount = Count16(p);
    b[12] = preTriggerCount[0];
    b[13] = preTriggerCount[1];

    const int extra = doubleRate ? 2 * e : e;
    const int startCorrection = m == 1 ? -4 : 0;
    const int trailer = (kind == TriggerKind::Logic && m != 2) ? 0 : m == 0 ? 2 : 4;
    // Two level-triggered channels with 100 pre-trigger samples give 2*2*100 - 4 + 4 = 400.
    s.StartOffset =
        static_cast<std::uint32_t>(2 * g * (extra + s.PreTrigger) + startCorrection + trailer);

    // The timer reloads come from the integer divisor itself: going back through the rounded
    // rate in doubles can land one below it.
    const double sampleRate = doubleRate ? s.Rate / 2 : s.Rate;
    const std::uint32_t divisor = TimebaseDivisor(u * sampleRate);
    // The rate is recomputed from the integer divisor, so the settings hold the rate the timer
    // really gives.
    s.Rate = kTimebaseHz / divisor / u;
    putBigEndian16(std::span(b).subspan(14, 2), TimerReloadForDivisor(divisor));
    putBigEndian16(std::span(b).subspan(16, 2), SlowTimerReloadForDivisor(divisor));
    if (doubleRate)
        s.Rate *= 2;

    // The cached word fills bytes 27-28 unless a logic trigger puts its level there instead.
    putLittleEndian16(std::span(b).subspan(27, 2), cachedLogicWord);
    // A level trigger on the falling edge sets bytes 18-19 to 0xFFFF and puts the level in bytes
    // 20-21.
    if (kind == TriggerKind::Level && s.Edge == 0) {
        b[18] = 0xFF;
        b[19] = 0xFF;
        putBigEndian16(std::span(b).subspan(20, 2), s.TriggerLevel);
    } else if (kind == TriggerKind::Level || kind == TriggerKind::Difference) {
        putBigEndian16(std::span(b).subspan(18, 2), s.TriggerLevel);
    } else if (kind == TriggerKind::Logic) {
        putLittleEndian16(std::span(b).subspan(27, 2), s.TriggerLevel);
    }

    // settleTriggerChannel runs first, so the channel order and calibration entries start with the
    // trigger channel.
    layoutChannels(s, n, settleTriggerChannel(s, kind), calibration);

    const auto& order = s.Order;
    for (int i = 0; i < 4; ++i) {
        const MuxPair pair = kOscMuxPairs[n][i];
        if (pair.first >= 0)
            b[23 + i] = muxByte(order[pair.first], order[pair.second], pulseDetector);
    }
    // Bytes 29-32 hold the range codes, low byte first.
    putLittleEndian32(std::span(b).subspan(29, 4), rangeWordOf(s.Range));
    return b;
}

} // namespace harvik::device
