#pragma once
// The cylinder comparison run: checks, the cycle anchors, the sections of every cycle, the
// parameters and the averaged signal.
//
//     if (auto refused = cmpCheckSetup(...)) show(*refused);
//     marks = first-cylinder marks on L (or cmpManualCycle(...) for the two markers);
//     switch (cmpMarkStep(type, syncUsable, marks.size())) { ... ask, warn or refuse ... }
//     Result<CmpResult> r = compareCylinders(input, settings, marks, stop);
//
// Runs on any thread; a stop request ends it with Error::cancelled().

#include "analysis/comparison_types.h"
#include "util/result.h"

#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace harvik::analysis {

// The checks before reading: recorder mode, the signal channel on (and for any signal the sync
// channel), a valid firing order. The message to show after cmptext::kFailed, or none.
std::optional<std::string> cmpCheckSetup(bool recorderMode, bool signalOn, bool syncOn,
                                         CmpSignal type, bool orderValid);

// What the marks found on L allow.
enum class CmpMarkStep : std::uint8_t {
    Use,          // enough marks
    Warn,         // 2 ... 9 marks: the few-marks warning, then go on
    Refuse,       // the no-marks error ends the run
    Ask,          // the no-marks text and the question whether to go on unidentified
    WithoutMarks, // no usable sync channel: go on unidentified
};
CmpMarkStep cmpMarkStep(CmpSignal type, bool syncUsable, std::size_t marks);

// The two markers of a manual cycle as marks (samples from the range start); the bounds error
// when either lies outside the range.
Result<std::vector<double>> cmpManualCycle(double marker1, double marker2, double rangeStartTime,
                                           double fs, std::size_t rangeSamples);

// The comparison over the range. `marks`: sample positions of the first-cylinder marks from
// the range start; empty for a typed signal analysed without cylinder identification.
Result<CmpResult> compareCylinders(const CmpInput& input, const CmpSettings& settings,
                                   std::span<const double> marks, const std::stop_token& stop = {});

} // namespace harvik::analysis
