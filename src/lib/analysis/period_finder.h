#pragma once
// Period finding: the spark period is estimated from the best-scoring candidates gathered
// since tracking was last lost, checked on both halves of them, and the anchor spark that
// starts a tracked sequence is chosen.

#include "analysis/candidate_score.h"

#include <optional>
#include <vector>

namespace harvik::analysis {

// The mean interval of a candidate sequence: long gaps count as several intervals, and of two
// candidates much closer than the mean the weaker is dropped (from `kept`). Nothing when fewer
// than two candidates remain.
std::optional<double> meanInterval(std::vector<ScoredCandidate>& kept, const FeatureStore& store);

struct PeriodFound {
    double period = 0;
    std::vector<ScoredCandidate> kept; // the candidates that carried the estimate, in order
    ScoredCandidate anchor;
};

// Looks for the period among candidates [from, store end) with the current period P; nothing
// when the estimate does not hold (the search then restarts from the newest candidate).
std::optional<PeriodFound> findPeriod(const ScoreContext& ctx, std::size_t from);

} // namespace harvik::analysis
