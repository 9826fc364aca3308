#pragma once
// An acquisition run for harvik-cli record: one sweep, sweeps repeated as frames, or a recorder
// run, through the acquisition engine on an open device, saved with the recordings writer.

#include "device/device_session.h"
#include "recordings/acq_fields.h"
#include "recordings/recording_kind.h"
#include "util/result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace harvik::cli {

struct RecordRequest {
    RecordingKind mode = RecordingKind::Oscilloscope;
    std::vector<std::uint8_t> channels; // analogue channels 0-7
    bool inputL = false;                // input L listed (recorder only)
    bool lAnalogue = false;             // input L recorded as analogue values (L listed)
    double lThresholdVolts = 2.5;       // input L threshold, set in every recorder run
    std::array<std::optional<std::uint8_t>, kRangeEntries>
        ranges;      // codes asked for; others are chosen
    double rate = 0; // samples per second per channel, as asked
    double seconds = 0;
    std::optional<std::uint32_t> length; // samples per sweep (scope, frames)
    std::uint32_t preTrigger = 0;
    std::optional<std::uint8_t> triggerChannel; // 0-7: a level trigger on it
    double levelVolts = 0;
    bool rising = true;
    // Device seconds: the run ends when it holds seconds x rate samples, not by the clock.
    bool fast = false;
};

struct RecordOutcome {
    RecordingKind kind = RecordingKind::Oscilloscope;
    double rate = 0;           // as the device ran it
    std::uint64_t samples = 0; // per channel, all frames together for frames
    std::uint64_t frames = 0;  // frames only
    // What the device could not do as asked, one line each ("rate 3000000 Hz -> 500000 Hz").
    std::vector<std::string> corrections;
};

// Runs the acquisition on a started session, using swapFile for frames and streams, and writes
// `out`. Failures carry the engine's message; a recorder run that ended abnormally keeps and
// saves what it received before reporting its message.
[[nodiscard]] Result<RecordOutcome> recordToFile(device::DeviceSession& session,
                                                 const RecordRequest& request,
                                                 const std::filesystem::path& swapFile,
                                                 const std::filesystem::path& out);

} // namespace harvik::cli
