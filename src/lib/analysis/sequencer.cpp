/*
 * Builds the event sequence from the shared feature store. While not tracking, each new candidate
 * may start a period search from searchFrom_. A found period sets P_, checks the idle speed once,
 * refines the shared thresholds once and records the anchor as the First event. While tracking,
 * each examined sample past nextDecision_ triggers decisions; each decision records a spark, a
 * weak spark or a missing event and schedules the next one. Too many misses in a row relabel the
 * last event TrackingLost and reopen the search; oldestNeeded tells the owner how far back the
 * stored features must be kept.
 */
#include "analysis/sequencer.h"

#include "analysis/period_finder.h"
#include "analysis/threshold_learner.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::analysis {

Sequencer::Sequencer(const WindowLengths& w, FeatureStore& store, Thresholds& t, IdleSpeed idle,
                     std::vector<SecEvent>& events, ResultLines& lines)
    : w_(w), store_(store), t_(t), idle_(idle), events_(events), lines_(lines),
      P_(w.initialPeriod) {}

void Sequencer::candidateAdded() {
    if (tracking_)
        return;
    // The search waits for more than 4 candidates per cylinder in general mode, otherwise more
    // than 8. searchFrom_ is raised to the oldest kept index because pruning may have dropped
    // earlier candidates.
    const std::size_t needed = w_.general ? 4u * static_cast<std::size_t>(w_.cylinders) : 8u;
    searchFrom_ = std::max(searchFrom_, store_.candidates.begin());
    if (store_.candidates.end() - searchFrom_ <= needed)
        return;
    const auto found = findPeriod(context(true), searchFrom_);
    if (!found) {
        // After a failed search, the next attempt again waits until enough candidates have been
        // added after the newest one.
        searchFrom_ = store_.candidates.end() - 1;
        return;
    }
    acceptPeriod(*found);
}

void Sequencer::acceptPeriod(const PeriodFound& found) {
    P_ = found.period;
    if (!idleChecked_) {
        idleChecked_ = true;
        // The rpm is fs·120/P, divided by the cylinder count in general mode. With fs 1e6, P 37500
        // samples and 4 cylinders: 120e6/37500 = 3200, then /4 = 800.
        const int rpm =
            static_cast<int>(roundEvenToInt(w_.fs * 120 / P_ / (w_.general ? w_.cylinders : 1)));
        if (std::abs(rpm - idle_.nominal) > idle_.tolerance)
            lines_.push_back(
                {LineClass::Warning, idleSpeedMessage(rpm, idle_.nominal, idle_.tolerance)});
    }
    if (!refined_) {
        refined_ = true;
        refineThresholds(found);
    }
    // The anchor is scored again with the refined thresholds for its parameters.
    ScoredCandidate anchor = scoreCandidate(context(false), found.anchor.index);
    // reference_ starts from the anchor's period-finding score, not from its rescored one.
    reference_ = 0.25 * found.anchor.score;
    misses_ = 0;
    weak_ = 0;
    tracking_ = true;
    record(EventKind::First, anchor);
}

void Sequencer::refineThresholds(const PeriodFound& found) {
    // Each threshold becomes a fifth of the feature's mean over the kept candidates. G uses only
    // negative matched steps, and when there are none the burn weight w is halved.
    double sumV = 0, sumStep = 0, sumEnd = 0, sumDwell = 0;
    int steps = 0, ends = 0, dwells = 0;
    for (const ScoredCandidate& s : found.kept) {
        const SparkCandidate& c = store_.candidates[s.index];
        sumV += c.V;
        if (const double step = matchedStep(c, store_.steps, w_.n1); step < 0) {
            sumStep += step;
            ++steps;
        }
        if (s.burnEnd) {
            sumEnd += store_.burnEnds[*s.burnEnd].largestV;
            ++ends;
        }
        if (s.dwellStart) {
            sumDwell += store_.dwellStarts[*s.dwellStart].maxV;
            ++dwells;
        }
    }
    t_.T = sumV / static_cast<double>(found.kept.size()) / 5;
    t_.quarterT = t_.T / 4;
    if (steps > 0)
        t_.G = sumStep / steps / 5;
    if (ends > 0)
        t_.burnEnd = sumEnd / ends / 5;
    if (dwells > 0)
        t_.dwellStart = sumDwell / dwells / 5;
    setBurnWeight(t_);
    if (steps == 0)
        t_.w /= 2;
}

void Sequencer::record(EventKind kind, const ScoredCandidate& scored) {
    SecEvent event;
    event.Kind = kind;
    setEventParameters(event, scored, {w_, store_, t_, P_}, events_);
    events_.push_back(event);
    lastPosition_ = static_cast<double>(event.Position);
    nextCandidate_ = scored.index + 1;
    scheduleDecision();
}

void Sequencer::scheduleDecision() {
    // Decided when the detectors are three periods past the last event, or two past the
    // next candidate.
    double due = lastPosition_ + 3 * P_;
    if (nextCandidate_ < store_.candidates.end())
        due = std::min(due, static_cast<double>(store_.candidates[nextCandidate_].pos) + 2 * P_);
    nextDecision_ = static_cast<std::int64_t>(std::floor(due));
}

void Sequencer::track(std::int64_t i) {
    while (tracking_ && i > nextDecision_) {
        // decideOne returns false after moving nextDecision_ forward, which stops the loop until
        // later samples have been examined.
        if (!decideOne(i))
            break;
    }
}

bool Sequencer::decideOne(std::int64_t i) {
    const double e = lastPosition_ + P_;
    // e is the expected position. Candidates up to e + 0.33·P (rounded to even) compete, so with P
    // 2000 the limit is e + 660.
    const double limit = e + roundEven((1.33 - 1) * P_);
    const ScoreContext ctx = context(false);
    struct Pick {
        ScoredCandidate scored;
        double weighted = 0;
        bool valid = false;
    } best, second;
    const auto& list = store_.candidates;
    for (std::size_t k = std::max(nextCandidate_, list.begin()); k < list.end(); ++k) {
        const double pos = static_cast<double>(list[k].pos);
        if (pos > limit)
            break;
        if (pos >= static_cast<double>(i) - P_) {
            // Not yet a period behind the detectors: decide once it is.
            nextDecision_ = static_cast<std::int64_t>(std::floor(pos + P_));
            return false;
        }
        ScoredCandidate s = scoreCandidate(ctx, k);
        const double r = std::abs(pos - e) / P_;
        // The score is discounted by the distance from e, measured in periods, with weight 0.8
        // within a tenth of a period, 0.7 when early and 0.9 when late. A score of 10 at 0.2 P
        // early weighs 10·(1 − 0.2·0.7) = 8.6.
        const double k8 = r < 0.1 ? 0.8 : (pos < e ? 0.7 : 0.9);
        const Pick pick{s, s.score * (1 - r * k8), true};
        if (!best.valid || pick.weighted > best.weighted) {
            second = best;
            best = pick;
        } else if (!second.valid || pick.weighted > second.weighted) {
            second = pick;
        }
    }
    // A pick counts only if its interval since the last event, in periods, lies within [ratioLow,
    // ratioHigh].
    const auto passes = [&](const Pick& p) {
        if (!p.valid)
            return false;
        const double ratio = (static_cast<double>(list[p.scored.index].pos) - lastPosition_) / P_;
        return ratio >= w_.ratioLow && ratio <= w_.ratioHigh;
    };
    const Pick* taken = nullptr;
    if (passes(best) && passes(second)) {
        taken = &best;
        const double bestPos = static_cast<double>(list[best.scored.index].pos);
        const double secondPos = static_cast<double>(list[second.scored.index].pos);
        const double separation = bestPos - secondPos;
        // An earlier second pick can replace best only under these conditions: both exceed the
        // reference, best is less than twice second, they are well apart, and second's squared
        // distance from e, divided by P and the separation, lies in 0.7-1.2.
        if (secondPos < bestPos && best.weighted > reference_ && second.weighted > reference_ &&
            best.weighted < 2 * second.weighted && separation > w_.ratioLow * w_.ratioLow * P_) {
            const double fit = (secondPos - e) * (secondPos - e) / P_ / separation;
            if (fit >= 0.7 && fit <= 1.2)
                taken = &second;
        }
    } else if (passes(best)) {
        taken = &best;
    } else if (passes(second)) {
        taken = &second;
    }
    // With no acceptable pick, a Missing event is placed at e. lastPosition_ advances to e, and
    // candidates at or before e are skipped.
    if (taken == nullptr) {
        SecEvent missing;
        missing.Kind = EventKind::Missing;
        missing.Position = roundEvenToInt(e);
        events_.push_back(missing);
        lastPosition_ = e;
        while (nextCandidate_ < list.end() && static_cast<double>(list[nextCandidate_].pos) <= e)
            ++nextCandidate_;
        ++misses_;
        // Tracking is lost after more misses than the cylinder count in general mode, or more than
        // 2 otherwise. Only a spark above reference_ resets misses_.
        if (misses_ > (w_.general ? w_.cylinders : 2))
            lose();
        else
            scheduleDecision();
        return true;
    }
    const ScoredCandidate& s = taken->scored;
    const double interval = static_cast<double>(list[s.index].pos) - lastPosition_;
    const double score = taken->weighted;
    // The period follows the measured interval when the pick is strong, or when the interval is
    // within 10 % of P.
    if (score > reference_ || std::abs(interval - P_) < 0.1 * P_)
        P_ = interval;
    if (score > reference_) {
        misses_ = 0;
        weak_ = 0;
        // reference_ moves halfway towards a quarter of the new score: with reference 2 and score
        // 12, it becomes (3 + 2) / 2 = 2.5.
        reference_ = (0.25 * score + reference_) / 2;
        record(EventKind::Spark, s);
    } else {
        ++weak_;
        record(EventKind::Weak, s);
    }
    return true;
}

void Sequencer::lose() {
    // The missing event that broke the limit is the last one recorded and is relabelled. The
    // search resumes at the first undecided candidate; outside general mode, the period returns to
    // its initial value.
    events_.back().Kind = EventKind::TrackingLost;
    tracking_ = false;
    searchFrom_ = nextCandidate_;
    if (!w_.general)
        P_ = w_.initialPeriod;
}

std::int64_t Sequencer::oldestNeeded() const {
    const auto& list = store_.candidates;
    const std::size_t from = tracking_ ? nextCandidate_ : searchFrom_;
    // Starts from the first undecided candidate (or the search start when not tracking). When that
    // index is past the list, it starts from the last event position, clamped at 0.
    const double start =
        from < list.end() ? static_cast<double>(list[from].pos) : std::max(lastPosition_, 0.0);
    // Dwell starts are looked for up to two periods back; a lost sequence looks back to the
    // earlier spark of the period search.
    return static_cast<std::int64_t>(start - 2.5 * P_ - w_.shortestInterval) - w_.reach - w_.n1;
}

} // namespace harvik::analysis
