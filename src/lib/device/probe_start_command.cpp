// Code 10: a capture of input L alone.
#include "device/counters.h"
#include "device/frames.h"
#include "device/start_command_parts.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace harvik::device {

using namespace start_parts;

ProbeStartCommand buildProbeStartCommand(ProbeAcqSettings& s, const Calibration& calibration,
                                         std::uint32_t cachedRangeWord) {
    // Byte 1 stays zero, so bytes 1-2 carry the answer length 2 big-endian, and byte 3 is the
    // sub-frame length 16.
    ProbeStartCommand b{};
    b[0] = static_cast<std::uint8_t>(FrameClass::Query);
    b[2] = 2;
    b[3] = static_cast<std::uint8_t>(kProbeStartCommandBytes - 3);
    b[4] = static_cast<std::uint8_t>(SubFrameCode::StartProbe);
    // Bit 0 triggered, bit 1 rising edge, bit 2 pulse detector.
    b[5] = static_cast<std::uint8_t>((s.Trigger != 0 ? 1 : 0) | (s.Edge == 1 ? 2 : 0) |
                                     (s.PulseDetector ? 4 : 0));

    s.Rate = clampRate(s.Rate, 500.0, 200000.0);
    std::uint32_t e = 0;
    // Free-running captures drop the pre-trigger; triggered ones keep 4..32000 pre-trigger samples
    // plus 4 extra.
    if (s.Trigger == 0) {
        s.PreTrigger = 0;
    } else {
        s.PreTrigger = std::clamp<std::uint32_t>(s.PreTrigger, 4, 32000);
        e = 4;
    }
    // A triggered capture with 100 pre-trigger samples needs at least 108 samples.
    s.Count = std::clamp<std::uint32_t>(s.Count, 4 + s.PreTrigger + e, 32768);

    b[12] = static_cast<std::uint8_t>(e);
    // Bytes 6-7 carry the post-trigger count and bytes 8-9 the pre-trigger count.
    const auto postTrigger = Count16(s.Count - s.PreTrigger - e);
    const auto preTrigger = Count16(s.PreTrigger);
    std::copy(postTrigger.begin(), postTrigger.end(), b.begin() + 6);
    std::copy(preTrigger.begin(), preTrigger.end(), b.begin() + 8);

    s.TotalBytes = 2 * s.Count;
    // Two bytes per sample: 100 pre-trigger samples put the data start at byte 208.
    s.StartOffset = 2 * (e + s.PreTrigger);

    const std::uint32_t divisor = TimebaseDivisor(s.Rate);
    s.Rate = kTimebaseHz / divisor;
    putBigEndian16(std::span(b).subspan(10, 2), TimerReloadForDivisor(divisor));
    putLittleEndian16(std::span(b).subspan(13, 2), s.Level);

    // The range is clamped before it selects the offset and gain.
    s.Range = std::min<std::uint8_t>(s.Range, kRangeCount - 1);
    s.Offset = calibration.probeOffset[s.Range];
    s.Gain = calibration.probeGain[s.Range];

    putLittleEndian32(std::span(b).subspan(15, 4), cachedRangeWord);
    // Written after the range word, so byte 18 carries the range rather than the range word's top
    // byte.
    b[18] = s.Range;
    return b;
}

} // namespace harvik::device
