#pragma once
// The range an analysis works on (the oscilloscope's selection or the whole recording) and the
// reading of a channel over it.

#include "gui/analysis/analysis_source.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace harvik::gui {

struct AnalysedRange {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    bool fromSelection = false;
};

// The selection in samples when `selectionOnly` and there is one; without a selection
// `askWhole` decides whether the whole recording is analysed (none when not).
std::optional<AnalysedRange> chooseRange(const SourceFacts& facts, bool selectionOnly,
                                         const std::function<bool()>& askWhole);

// At least `seconds` of samples.
bool holdsSeconds(const AnalysedRange& range, double fs, double seconds);

// A channel's samples over the range, read block by block.
Result<std::vector<double>> readRange(const AnalysisSource& source, int channel,
                                      const AnalysedRange& range);

} // namespace harvik::gui
