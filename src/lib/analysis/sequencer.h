#pragma once
// Turns scored candidates into the event sequence: period finding and the anchor, then
// tracking, where each spark is looked for near its expected place, a missing spark is
// recorded where none fits, and too many misses in a row lose the tracking.

#include "analysis/event_parameters.h"
#include "analysis/events.h"
#include "analysis/messages.h"

#include <vector>

namespace harvik::analysis {

class Sequencer {
public:
    Sequencer(const WindowLengths& w, FeatureStore& store, Thresholds& t, IdleSpeed idle,
              std::vector<SecEvent>& events, ResultLines& lines);

    // A new candidate was appended: period finding may start.
    void candidateAdded();
    // The detectors have examined sample i: due tracking decisions are made.
    void examined(std::int64_t i) {
        if (tracking_ && i > nextDecision_)
            track(i);
    }
    double period() const { return P_; }
    bool tracking() const { return tracking_; }
    // The oldest sample any later decision may look back to.
    std::int64_t oldestNeeded() const;

private:
    void acceptPeriod(const struct PeriodFound& found);
    void refineThresholds(const struct PeriodFound& found);
    void track(std::int64_t i);
    bool decideOne(std::int64_t i);
    void record(EventKind kind, const ScoredCandidate& scored);
    void lose();
    void scheduleDecision();
    ScoreContext context(bool periodFinding) const { return {w_, store_, t_, P_, periodFinding}; }

    const WindowLengths& w_;
    FeatureStore& store_;
    Thresholds& t_;
    IdleSpeed idle_;
    std::vector<SecEvent>& events_;
    ResultLines& lines_;

    double P_;
    double reference_ = 0;
    int misses_ = 0;
    int weak_ = 0;
    bool tracking_ = false;
    bool idleChecked_ = false;
    bool refined_ = false;
    std::size_t searchFrom_ = 0;    // first candidate of the current period search
    std::size_t nextCandidate_ = 0; // tracking: first candidate not yet decided on
    double lastPosition_ = 0;       // tracking: position of the last event (missing ones too)
    std::int64_t nextDecision_ = 0; // no decision is due up to this examined sample
};

} // namespace harvik::analysis
