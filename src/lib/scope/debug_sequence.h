#pragma once
// The service test sequence of "-DEBUG": one step per second, each step count acted on by a
// table of actions that the window carries out.

#include <cstdint>
#include <optional>
#include <span>

namespace harvik::scope {

inline constexpr const char* kDebugSwitch = "-DEBUG";
inline constexpr const char* kDebugSettingsFile = "Options/Test/Шум2.ini";
inline constexpr std::int64_t kDebugStepMs = 1000;

enum class DebugAction : std::uint8_t {
    SingleEndedNoAmplifier, // channel 8 single-ended, x5 amplifier off
    AllRanges500,           // all nine ranges 500
    AllRanges01,            // all nine ranges 0.1
    StartRun,               // continuous run
    StopRun,
    Differential,   // channel 8 differential
    AmplifierOn,    // x5 amplifier on
    BeepHigh,       // 1000 Hz, 100 ms
    BeepLow,        // 500 Hz, 100 ms
    OpenProbeSetup, // range 5, pulse detector on, trigger level -2.5, its run started
    ProbeLevelHigh, // its trigger level 2.5
    StopProbeRun,
    CloseProbeSetup,
};

class DebugSequence {
public:
    // The actions of one step. Without a device the count returns to 0 and nothing is done.
    std::span<const DebugAction> step(bool deviceAttached);
    void reset() { count_ = 0; }
    std::int64_t count() const { return count_; }

private:
    std::int64_t count_ = 0;
};

} // namespace harvik::scope
