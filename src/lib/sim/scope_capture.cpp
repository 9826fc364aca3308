// The oscilloscope capture (code 11). The device converts one multiplexer step per tick of its
// sample clock: mode 0 keeps the path-1 word only (2 bytes a tick), modes 1 and 2 both paths
// (4 bytes). Words go into a 64 KiB ring in page 0 while the device waits for its trigger;
// after the trigger latches, the counters run their passes: the first completes page 0, each
// further one fills the next page, the offset counter running on freely.

#include "sim/capture.h"

#include "sim/command_frame.h"
#include "sim/messages.h"
#include "sim/wire_fields.h"

#include <algorithm>
#include <cmath>

namespace harvik::sim {
namespace {

constexpr std::size_t kArgCount = 28;

// Argument offsets (the command byte less the five bytes before the arguments).
enum ScopeArg : std::size_t {
    kMode = 0,
    kFlags = 1,
    kPasses = 2,
    kLaterPassMid = 3,
    kLaterPassLow = 4,
    kFirstPassMid = 5,
    kFirstPassLow = 6,
    kPreTrigger = 7,
    kReload = 9,
    kUpperLevel = 13,
    kLowerLevel = 15,
    kExtraSamples = 17,
    kMux = 18,
    kLogicWord = 22,
    kRangeWord = 24,
};

enum TriggerFlag : std::uint8_t { kTriggered = 1, kRising = 2, kDifference = 4, kLogic = 8 };

struct ScopeSetup {
    int mode = 0;
    std::uint8_t flags = 0;
    std::vector<MuxStep> steps;
    std::int64_t ticksPerSample = 1;
    std::uint32_t bytesPerTick = 2;
    int midBits = 7;
    double tickHz = 0;
    bool doubleRate = false;
    std::uint32_t preTicks = 0;
    std::uint16_t upper = 0, lower = 0, logicThreshold = 0;
};

bool sameChannels(const MuxStep& a, const MuxStep& b) {
    return a.path1Channel == b.path1Channel && a.path2Channel == b.path2Channel;
}

// Ticks per sample of every channel: the period of the multiplexer sequence.
std::int64_t sequencePeriod(const std::vector<MuxStep>& steps) {
    for (std::size_t period : {1u, 2u, 4u}) {
        bool repeats = true;
        for (std::size_t i = 0; i < steps.size(); ++i)
            repeats = repeats && sameChannels(steps[i], steps[i % period]);
        if (repeats)
            return static_cast<std::int64_t>(std::min(period, steps.size()));
    }
    return static_cast<std::int64_t>(steps.size());
}

Result<ScopeSetup> readSetup(std::span<const std::uint8_t> args) {
    if (args.size() != kArgCount || args[kMode] > 2)
        return Error::device(std::string(kBadScopeStartText));
    ScopeSetup s;
    s.mode = args[kMode];
    s.flags = args[kFlags];
    for (std::size_t i = 0; i < 4; ++i) {
        const MuxStep step = decodeMux(args[kMux + i]);
        if (!step.valid)
            break;
        s.steps.push_back(step);
    }
    if (s.steps.empty())
        return Error::device(std::string(kBadScopeStartText));
    s.ticksPerSample = sequencePeriod(s.steps);
    s.bytesPerTick = s.mode == 0 ? 2 : 4;
    s.midBits = s.mode == 0 ? 7 : 6;
    s.tickHz = kTimebaseHz / timerDivisor(be16(args, kReload));
    s.doubleRate =
        s.mode == 1 && s.steps.size() == 1 && s.steps[0].path1Channel == s.steps[0].path2Channel;
    s.preTicks = twoStageTicks(args[kPreTrigger], args[kPreTrigger + 1]);
    s.upper = be16(args, kUpperLevel);
    s.lower = be16(args, kLowerLevel);
    s.logicThreshold = le16(args, kLogicWord) & 0xFFFC;
    return s;
}

class ScopeRun {
public:
    ScopeRun(const ScopeSetup& setup, const Converter& converter, double startTime)
        : s_(setup), conv_(converter), t0_(startTime) {}

    double tickTime(std::int64_t tick) const { return t0_ + static_cast<double>(tick) / s_.tickHz; }

    // The first tick, a whole sample after the pre-trigger filled, at which the trigger fires.
    std::optional<std::int64_t> findTrigger(double searchSeconds) const {
        const std::int64_t u = s_.ticksPerSample;
        std::int64_t tick = std::max<std::int64_t>(s_.preTicks, u);
        tick = (tick + u - 1) / u * u;
        const std::int64_t limit = tick + static_cast<std::int64_t>(searchSeconds * s_.tickHz);
        int prev = triggerValue(tick - u);
        for (; tick <= limit; tick += u) {
            const int cur = triggerValue(tick);
            if (fires(prev, cur))
                return tick;
            prev = cur;
        }
        return std::nullopt;
    }

    void writeTicks(SampleMemory& memory, std::uint32_t page, std::int64_t from,
                    std::int64_t to) const {
        for (std::int64_t tick = std::max<std::int64_t>(from, 0); tick < to; ++tick) {
            const MuxStep& step = s_.steps[static_cast<std::size_t>(tick) % s_.steps.size()];
            const double t = tickTime(tick);
            const auto offset = static_cast<std::uint32_t>(tick * s_.bytesPerTick);
            memory.writeWord(page, offset, conv_.channel(1, step.path1Channel, t));
            if (s_.mode == 0)
                continue;
            const double t2 = s_.doubleRate ? t + 0.5 / s_.tickHz : t;
            memory.writeWord(page, offset + 2, conv_.channel(2, step.path2Channel, t2));
        }
    }

private:
    int triggerValue(std::int64_t tick) const {
        const double t = tickTime(tick);
        if (s_.flags & kLogic)
            return conv_.inputL(t) > s_.logicThreshold ? 1 : 0;
        return conv_.channel(1, s_.steps[0].path1Channel, t);
    }

    bool fires(int prev, int cur) const {
        const bool rising = (s_.flags & kRising) != 0;
        if (s_.flags & kLogic)
            return rising ? (!prev && cur) : (prev && !cur);
        if (s_.flags & kDifference)
            return rising ? cur - prev > s_.upper : prev - cur > s_.upper;
        return rising ? (prev <= s_.upper && cur > s_.upper) : (prev > s_.lower && cur <= s_.lower);
    }

    const ScopeSetup& s_;
    const Converter& conv_;
    double t0_;
};

} // namespace

double triggerSearchSeconds(const EngineSignals& signals) {
    return 2 * signals.timing().cycleSeconds() + 0.05;
}

Result<CaptureOutcome> runScopeCapture(std::span<const std::uint8_t> args,
                                       const EngineSignals& signals,
                                       const SimCalibration& calibration, double startTime,
                                       SampleMemory& memory) {
    auto setup = readSetup(args);
    if (!setup)
        return setup.failure();
    const ScopeSetup& s = setup.value();
    const Converter converter{signals, calibration, decodeRangeWord(args.subspan<kRangeWord, 4>())};
    const ScopeRun run(s, converter, startTime);
    memory.setProbeAddressing(false);

    // The trigger latches `extra` samples and (except for the logic trigger in modes 0 and 1)
    // one more tick after the event.
    std::int64_t latch = 0;
    if (s.flags & kTriggered) {
        const auto event = run.findTrigger(triggerSearchSeconds(signals));
        if (!event)
            return CaptureOutcome{std::nullopt, startTime};
        const std::int64_t lag = ((s.flags & kLogic) && s.mode != 2) ? 0 : 1;
        latch = *event + args[kExtraSamples] * s.ticksPerSample + lag;
    }
    const std::int64_t ringTicks = kPageBytes / s.bytesPerTick;
    std::int64_t tick = latch + stagePassTicks(args[kFirstPassMid], args[kFirstPassLow], s.midBits);
    run.writeTicks(memory, 0, tick - ringTicks, tick);
    const int passes = std::max<int>(args[kPasses], 1);
    for (int pass = 2; pass <= passes; ++pass) {
        const std::int64_t length =
            pass == 2 ? stagePassTicks(args[kLaterPassMid], args[kLaterPassLow], s.midBits)
                      : std::int64_t{1} << (8 + s.midBits);
        run.writeTicks(memory, static_cast<std::uint32_t>(pass - 1), tick, tick + length);
        tick += length;
    }
    // In mode 1 the latched address trails the counter by one tick.
    const std::int64_t latchBytes = latch * s.bytesPerTick - (s.mode == 1 ? s.bytesPerTick : 0);
    const auto address = static_cast<std::uint16_t>(latchBytes & 0xFFFF);
    const auto high = static_cast<std::uint8_t>(address >> 8);
    return CaptureOutcome{std::vector<std::uint8_t>{static_cast<std::uint8_t>(address), high, high},
                          run.tickTime(tick)};
}

} // namespace harvik::sim
