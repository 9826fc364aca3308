#pragma once
// The parameters of a recorded spark: breakdown voltage, burn time, burn voltage and storage
// (dwell) time, from the features its score matched and from the events before it.

#include "analysis/candidate_score.h"
#include "analysis/events.h"

#include <span>

namespace harvik::analysis {

struct ParameterContext {
    const WindowLengths& w;
    const FeatureStore& store;
    const Thresholds& t;
    double P = 0;
};

// Fills Position, BreakdownVoltage, BurnTime, BurnVoltage and StorageTime of `event` (whose
// Kind is set) from the scored candidate; `previous` are the events before it, oldest first.
void setEventParameters(SecEvent& event, const ScoredCandidate& scored, const ParameterContext& ctx,
                        std::span<const SecEvent> previous);

} // namespace harvik::analysis
