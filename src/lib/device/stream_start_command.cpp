// Code 12: continuous streaming.
#include "device/counters.h"
#include "device/frames.h"
#include "device/start_command_parts.h"
#include "util/rounding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

namespace harvik::device {

using namespace start_parts;

StreamStartCommand buildStreamStartCommand(StreamAcqSettings& s, const Calibration& calibration,
                                           bool pulseDetector) {
    StreamStartCommand b{};
    b[0] = static_cast<std::uint8_t>(FrameClass::Stream);
    b[1] = static_cast<std::uint8_t>(kStreamStartCommandBytes - 1);
    b[2] = static_cast<std::uint8_t>(SubFrameCode::StartStream);

    const TriggerKind kind = triggerKindOf(s.TriggerKind);
    s.TriggerKind = static_cast<std::uint8_t>(kind);
    const int n = enableDefaultChannel(s.Enabled);
    s.ActiveCount = static_cast<std::uint8_t>(n);
    b[8] = static_cast<std::uint8_t>(n);
    b[9] = static_cast<std::uint8_t>(128 / n);

    const bool inputLAnalogue = lAnalogue(s);
    b[3] = static_cast<std::uint8_t>((n > 2 ? 1 : 0) + (inputLAnalogue ? 2 : 0));

    s.Rate = clampRate(s.Rate, n == 1 ? 1000.0 : 500.0, 500000.0 / n);
    // Samples are taken in pairs, one by each converter path; the timer paces the pairs.
    double pairRate = n * s.Rate / 2;
    const std::uint32_t divisor = TimebaseDivisor(pairRate);
    pairRate = kTimebaseHz / divisor;
    putBigEndian16(std::span(b).subspan(4, 2), TimerReloadForDivisor(divisor));
    const std::uint32_t secondTimer = (b[3] == 0 || b[3] == 2)
                                          ? SlowTimerReloadForDivisor(divisor)
                                          : (TimerReloadForDivisor(divisor) - 28u) & 0xFFFFu;
    putBigEndian16(std::span(b).subspan(6, 2), secondTimer);
    s.Rate = pairRate / (n / 2.0);

    s.Interval = std::clamp<std::uint16_t>(s.Interval, 500, 10000);
    // Pre-trigger samples come in pairs; a negative count means none.
    s.PreTrigger = kind == TriggerKind::None ? 0 : std::max(s.PreTrigger, 0) & ~1;

    s.FrameBytes = 3 * static_cast<std::uint32_t>(n);
    s.FrameBytesPlus2 = s.FrameBytes + 2;
    s.PairBytes = static_cast<std::uint32_t>(roundEvenToInt((n + n % 2) * 1.5)) + 2;
    const auto blockEstimate = static_cast<std::uint64_t>(
        std::max<std::int64_t>(1, roundEvenToInt((s.Rate / 10 + 2) * 1.5 * n)));
    s.BlockBytes = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(std::bit_ceil(blockEstimate), 256, 65536));

    layoutChannels(s, n, settleTriggerChannel(s, kind), calibration);

    // One mux byte per channel, the channels taken in pairs round the order (one channel pairs
    // with itself).
    const auto& order = s.Order;
    for (int k = 0; k < n; ++k)
        b[10 + k] = muxByte(order[(2 * k) % n], order[(2 * k + 1) % n], pulseDetector);

    if (inputLAnalogue) {
        // The high byte tells the device how many sample pairs go by per input L sample.
        const auto pairsPerLSample =
            std::clamp<std::int64_t>(roundEvenToInt(pairRate / 10000), 2, 20);
        if (kind == TriggerKind::Logic)
            s.Level1 = static_cast<std::uint16_t>(s.LogicWord >> 8);
        const auto word = static_cast<std::uint16_t>((pairsPerLSample << 8) | (s.LogicWord & 0xFF));
        putLittleEndian16(std::span(b).subspan(18, 2), word);
        s.LogicWord = word & 0xFF03;
    } else {
        putLittleEndian16(std::span(b).subspan(18, 2), s.LogicWord);
    }
    putLittleEndian32(std::span(b).subspan(20, 4), rangeWordOf(s.Range));
    return b;
}

} // namespace harvik::device
