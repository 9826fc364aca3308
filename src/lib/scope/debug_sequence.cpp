/*
 * Drives a service test by a step counter: each call of step advances the count and returns the
 * actions listed for the count it had before, or nothing for counts not in the table. When no
 * device is attached the count goes back to 0, so the sequence restarts from its first step once a
 * device appears.
 */
#include "scope/debug_sequence.h"

#include <array>

namespace harvik::scope {
namespace {

using A = DebugAction;

// The spans view constexpr arrays with static storage, so the returned actions stay valid.
struct Step {
    std::int64_t count;
    std::span<const DebugAction> actions;
};

constexpr std::array kStep0 = {A::SingleEndedNoAmplifier, A::AllRanges500, A::StartRun};
constexpr std::array kStep3 = {A::BeepHigh, A::AllRanges01};
constexpr std::array kStep8 = {A::BeepHigh, A::Differential};
constexpr std::array kStep11 = {A::BeepHigh, A::AmplifierOn};
constexpr std::array kStep14 = {A::StopRun};
constexpr std::array kStep15 = {A::OpenProbeSetup};
constexpr std::array kStep18 = {A::ProbeLevelHigh};
constexpr std::array kStep21 = {A::StopProbeRun};
constexpr std::array kStep22 = {A::CloseProbeSetup, A::BeepLow};

// Counts are unique; after the last one every step returns nothing while the count keeps rising.
constexpr std::array<Step, 9> kSteps = {{{0, kStep0},
                                         {3, kStep3},
                                         {8, kStep8},
                                         {11, kStep11},
                                         {14, kStep14},
                                         {15, kStep15},
                                         {18, kStep18},
                                         {21, kStep21},
                                         {22, kStep22}}};

} // namespace

std::span<const DebugAction> DebugSequence::step(bool deviceAttached) {
    if (!deviceAttached) {
        count_ = 0;
        return {};
    }
    // Post-increment: the first call with a device returns the count-0 actions and leaves the
    // count at 1.
    const std::int64_t n = count_++;
    for (const Step& s : kSteps)
        if (s.count == n)
            return s.actions;
    return {};
}

} // namespace harvik::scope
