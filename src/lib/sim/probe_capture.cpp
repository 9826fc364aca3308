// The logic-input probe capture (code 10): input L alone, one 16-bit word a tick, into a 64 KiB
// ring addressed by the 16-bit offset counter only.

#include "sim/capture.h"

#include "sim/command_frame.h"
#include "sim/messages.h"
#include "sim/wire_fields.h"

#include <algorithm>

namespace harvik::sim {
namespace {

// Any other argument length makes the device refuse the probe start.
constexpr std::size_t kArgCount = 14;

// These are byte offsets into args. Two-byte fields also take the following byte, which is why the
// offsets skip.
enum ProbeArg : std::size_t {
    kFlags = 0,
    kPostTrigger = 1,
    kPreTrigger = 3,
    kReload = 5,
    kExtraSamples = 7,
    kLevel = 8,
    kRangeWord = 10,
};

enum ProbeFlag : std::uint8_t { kTriggered = 1, kRising = 2 };

constexpr std::int64_t kRingWords = kPageBytes / 2;

} // namespace

Result<CaptureOutcome> runProbeCapture(std::span<const std::uint8_t> args,
                                       const EngineSignals& signals,
                                       const SimCalibration& calibration, double startTime,
                                       SampleMemory& memory) {
    if (args.size() != kArgCount)
        return Error::device(std::string(kBadProbeStartText));
    const std::uint8_t flags = args[kFlags];
    // Ticks per second come from the timebase divided by the timer divisor of the 16-bit reload
    // value.
    const double tickHz = kTimebaseHz / timerDivisor(be16(args, kReload));
    const std::int64_t post = twoStageTicks(args[kPostTrigger], args[kPostTrigger + 1]);
    const std::int64_t pre = twoStageTicks(args[kPreTrigger], args[kPreTrigger + 1]);
    const std::uint16_t level = le16(args, kLevel);
    const Converter converter{signals, calibration, decodeRangeWord(args.subspan<kRangeWord, 4>())};
    const auto tickTime = [&](std::int64_t tick) {
        return startTime + static_cast<double>(tick) / tickHz;
    };
    // From here on every write and read ignores its page and uses the 16-bit offset alone.
    memory.setProbeAddressing(true);

    std::int64_t latch = 0;
    if (flags & kTriggered) {
        const bool rising = (flags & kRising) != 0;
        // The search starts no earlier than tick 1, so the first comparison can read tick 0. It
        // also leaves pre ticks of history before any crossing.
        std::int64_t tick = std::max<std::int64_t>(pre, 1);
        const std::int64_t limit =
            tick + static_cast<std::int64_t>(triggerSearchSeconds(signals) * tickHz);
        int prev = converter.inputL(tickTime(tick - 1));
        for (; tick <= limit; ++tick) {
            const int cur = converter.inputL(tickTime(tick));
            // For level 100, a rising edge fires on prev=100 and cur=101, while a falling edge
            // needs prev above 100 and cur at or below it.
            if (rising ? (prev <= level && cur > level) : (prev > level && cur <= level))
                break;
            prev = cur;
        }
        // With no crossing inside the search window, no address bytes are returned and the start
        // time is left unchanged.
        if (tick > limit)
            return CaptureOutcome{std::nullopt, startTime};
        // The latch falls the extra-sample count of ticks after the crossing tick.
        latch = tick + args[kExtraSamples];
    }
    const std::int64_t end = latch + post;
    // Only the last kRingWords ticks before end are written, since older ones would share offsets
    // with them. For example, latch 1000 and post 40000 give end 41000, so ticks 8232 to 40999 are
    // written.
    for (std::int64_t tick = std::max<std::int64_t>(end - kRingWords, 0); tick < end; ++tick)
        memory.writeWord(0, static_cast<std::uint32_t>(tick * 2), converter.inputL(tickTime(tick)));
    // The reply is the latch tick's byte offset wrapped to 16 bits, sent low byte first.
    const auto address = static_cast<std::uint16_t>((latch * 2) & 0xFFFF);
    return CaptureOutcome{std::vector<std::uint8_t>{static_cast<std::uint8_t>(address),
                                                    static_cast<std::uint8_t>(address >> 8)},
                          tickTime(end)};
}

} // namespace harvik::sim
