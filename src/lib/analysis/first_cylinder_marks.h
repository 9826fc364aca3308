#pragma once
// The first-cylinder marks on input L for the cylinder efficacy: the pulses of the rarer
// polarity, chained at the engine cycle's period.

#include "analysis/work_progress.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace harvik::analysis {

// Fewer marks than this give the few-marks warning.
inline constexpr std::size_t kEnoughMarks = 10;

// The marks in samples from the first of l, in time order: at least two, else the no-marks
// text; cancelled when a stop is requested. l holds 8-bit codes (analogue) or 0 / 1 states.
// Adds l.size() to the progress.
Result<std::vector<double>> findFirstCylinderMarks(std::span<const std::uint8_t> l, bool analogue,
                                                   double fs, int cylinders,
                                                   WorkProgress& progress);

} // namespace harvik::analysis
