#pragma once
// One run of the cylinder efficacy over a range of a recorder recording: the teeth of the crank
// sensor, the first-cylinder marks (or the two markers of a manual cycle), the ring, the angle
// origin, and the per-cylinder bars and series. No thread of its own: a window runs it on a
// worker with a stop token and a progress callback.
//
//     EfficacyInput input{crankSamples, lSamples, lAnalogue, fs};
//     Result<EfficacyResult> r = analyseEfficacy(input, settings, stop, progress);
//     if (!r) show(r.error().message);   // nothing to show when cancelled
//     else draw(r->bars, r->speed), list(r->warnings);

#include "analysis/cylinder_efficacy.h"
#include "analysis/work_progress.h"
#include "util/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace harvik::analysis {

struct EfficacySettings {
    std::vector<std::uint8_t> order{1, 3, 4, 2}; // firing order, its length the cylinder count
    int syncCylinder = 1;                        // the cylinder whose mark the sync channel carries
    double advance = 0;            // degrees from the mark to that cylinder's top dead centre
    bool automaticAdvance = false; // on a 60-2 ring, the advance from the ring
};

struct EfficacyInput {
    std::span<const double> crank;      // the crank sensor over the range, as shown (inverted)
    std::span<const std::uint8_t> sync; // input L over the range; unused with cycle markers
    bool syncAnalogue = false;          // input L as 8-bit codes instead of 0 / 1
    double fs = 0;                      // samples per second
    // Manual cycle: the two markers, in samples from the range's first sample.
    std::optional<std::array<double, 2>> cycleMarkers;
};

struct EfficacyResult {
    EfficacyBars bars;
    std::vector<SeriesPoint> speed; // rpm between teeth
    std::string ring;               // "60-2"
    double rpm = 0;                 // mean speed over the teeth
    double advance = 0;             // the advance used (the automatic one when it applied)
    bool advanceFailed = false;     // automatic advance asked for but its tooth is not there
    std::vector<double> marks;      // in samples from the range's first sample
    std::size_t teeth = 0;
    std::vector<std::string> warnings; // shown after the run (few marks, not calibrated)
};

// The checks before reading any sample, in order: a recorder recording, the used channels on,
// a valid firing order. The failure's message is the full text the user reads.
struct EfficacyChecks {
    bool recorder = true;
    bool channelsOn = true;
    bool orderValid = true;
};
[[nodiscard]] Status checkEfficacy(const EfficacyChecks& checks);

// A range must hold at least this many seconds of samples.
inline constexpr double kShortestEfficacySeconds = 0.15;

// Progress counts one step per crank sample and, when the marks are searched, one per L sample.
Result<EfficacyResult> analyseEfficacy(const EfficacyInput& input, const EfficacySettings& settings,
                                       std::stop_token stop = {},
                                       WorkProgress::Report progress = {});

} // namespace harvik::analysis
