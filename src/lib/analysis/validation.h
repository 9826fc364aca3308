#pragma once
// The checks made before every run: the recording, the channels, the sample rate, the firing
// order and the DIS polarities. They fill the result list; an error line stops the run.

#include "analysis/messages.h"
#include "analysis/sec_settings.h"

#include <cstdint>
#include <string>

namespace harvik::analysis {

// What the checks need to know of the recording and of the window.
struct ValidationInput {
    bool liveRun = false;
    bool recorderRecording = true; // once-run: the recording is a recorder recording
    bool negativeOn = true;        // the negative channel is recorded (switched on)
    bool positiveOn = true;        // the positive channel is recorded (DIS with two channels)
    bool syncUsable = true;        // input L can serve as the first-cylinder mark
    std::uint64_t samples = 0;
    double rate = 0;
    bool orderValid = true; // the firing order text parses
    // Channel captions and sensors of the negative and the positive input (DIS).
    std::string negativeCaption, positiveCaption;
    std::string negativeSensorName, positiveSensorName;
    int negativeSensorKind = 0, positiveSensorKind = 0;
};

struct Validation {
    ResultLines lines;
    bool mayStart = true;
};

// Rates below these refuse the run / warn (the messages name 60 and 125 kHz).
inline constexpr double kRefusedBelowHz = 55000;
inline constexpr double kWarnedBelowHz = 120000;
// A once-run needs at least this many seconds of samples.
inline constexpr double kShortestSeconds = 0.96;

Validation validate(const SecControlPrm& prm, const SecOptions& options,
                    const ValidationInput& input);

// The sync input is used: general mode, and usable or required.
bool syncInputUsed(const SecControlPrm& prm, const SecOptions& options, bool syncUsable);

} // namespace harvik::analysis
