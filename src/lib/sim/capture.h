#pragma once
// Triggered captures into sample memory: the oscilloscope capture (code 11) and the logic-input
// probe capture (code 10). Each reads its start command's arguments the way the device's
// counters and comparators do, samples the engine from `startTime` on, writes the record where
// the device's address counters put it and answers with the trigger address.

#include "sim/converter.h"
#include "sim/sample_memory.h"
#include "util/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace harvik::sim {

struct CaptureOutcome {
    // The answer once the record is complete; none when the trigger never comes.
    std::optional<std::vector<std::uint8_t>> answer;
    double endTime = 0; // device time at which the record is complete
};

// `args` are the 28 argument bytes of code 11. Fails for arguments the device cannot run.
[[nodiscard]] Result<CaptureOutcome> runScopeCapture(std::span<const std::uint8_t> args,
                                                     const EngineSignals& signals,
                                                     const SimCalibration& calibration,
                                                     double startTime, SampleMemory& memory);

// `args` are the 14 argument bytes of code 10.
[[nodiscard]] Result<CaptureOutcome> runProbeCapture(std::span<const std::uint8_t> args,
                                                     const EngineSignals& signals,
                                                     const SimCalibration& calibration,
                                                     double startTime, SampleMemory& memory);

// How long the device looks for a trigger before giving up for good: two engine cycles and a
// little more; the engine repeats itself after that.
double triggerSearchSeconds(const EngineSignals& signals);

} // namespace harvik::sim
