#pragma once
// The score of a spark candidate: its own strength against the spark threshold, plus what the
// burn step, the end of burn and the dwell start around it add, each capped by the candidate's
// strength. The features that scored best are remembered for the event parameters.

#include "analysis/features.h"
#include "analysis/window_lengths.h"

#include <cstddef>
#include <optional>

namespace harvik::analysis {

struct ScoredCandidate {
    std::size_t index = 0; // in the candidate list
    double score = 0;
    bool flagged = false; // period finding: weak breakdown scored with its whole burn part
    std::optional<std::size_t> step, burnEnd, dwellStart;
};

struct ScoreContext {
    const WindowLengths& w;
    const FeatureStore& store;
    const Thresholds& t;
    double P = 0;
    bool periodFinding = false;
};

ScoredCandidate scoreCandidate(const ScoreContext& ctx, std::size_t index);

} // namespace harvik::analysis
