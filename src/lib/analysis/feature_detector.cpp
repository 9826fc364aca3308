/*
 * Feeds each sample's features to four detectors that fill the FeatureStore with spark candidates,
 * burn steps, burn ends and dwell starts, judged against the thresholds t_ and the window lengths
 * w_. The burn-end and dwell-start detectors keep run state between calls. burnStep settles
 * pending step levels through settleLevelsAfter on every sample. Samples must therefore come
 * through step in order.
 */
#include "analysis/feature_detector.h"

#include "analysis/threshold_learner.h"

#include <algorithm>

namespace harvik::analysis {

// Returns true only when a new candidate was appended; merging into the last candidate returns
// false.
bool FeatureDetector::step(const SampleFeatures& f) {
    const bool appended = sparkCandidate(f);
    burnStep(f);
    burnEnd(f);
    dwellStart(f);
    return appended;
}

bool FeatureDetector::sparkCandidate(const SampleFeatures& f) {
    // A candidate needs V below T. Otherwise, with a learned burn line, it needs V and H below G,
    // and without one it needs V below a quarter of T and S below G.
    const bool candidate = f.V < t_.T || (t_.burnLine && f.V < t_.G && f.H < t_.G) ||
                           (!t_.burnLine && f.V < t_.quarterT && f.S < t_.G);
    if (!candidate)
        return false;
    const double merit = f.V / t_.T + t_.w * f.H / t_.G;
    auto& list = store_.candidates;
    const bool hasLast = !list.empty();
    const std::int64_t since = hasLast ? f.i - list.back().pos : 0;
    // Within reach of the last candidate, a new one must have higher merit; beyond reach, any
    // candidate qualifies.
    if (hasLast && since <= w_.reach && merit <= list.back().merit)
        return false;
    SparkCandidate c;
    c.V = f.V;
    c.pos = f.i;
    c.H = f.H;
    c.merit = merit;
    c.sumAt = ring_.sumXBefore(f.i);
    c.breakdown = f.x;
    // The breakdown value is the lowest raw sample within peakHalf on either side.
    for (std::int64_t j = f.i - w_.peakHalf; j <= f.i + w_.peakHalf; ++j)
        c.breakdown = std::min(c.breakdown, ring_.x(j));
    // Closer than merge, the better candidate replaces the last one in place instead of adding an
    // entry.
    if (hasLast && since < w_.merge) {
        list.back() = c;
        return false;
    }
    list.push(c);
    return true;
}

void FeatureDetector::burnStep(const SampleFeatures& f) {
    auto& steps = store_.steps;
    if (f.H < t_.G) {
        const bool hasLast = !steps.empty();
        const std::int64_t since = hasLast ? f.i - steps.back().pos : 0;
        const BurnStep step{f.H, f.i, f.mB, 0, false};
        // A step far from the last one adds an entry. Within reach, only a lower H counts, and it
        // replaces the last entry when closer than merge.
        if (!hasLast || since > w_.reach)
            steps.push(step);
        else if (f.H < steps.back().H) {
            if (since < w_.merge)
                steps.back() = step; // the pending level after moves with it
            else
                steps.push(step);
        }
    }
    settleLevelsAfter(steps, pendingStep_, f, w_.reach);
}

void FeatureDetector::burnEnd(const SampleFeatures& f) {
    BurnEndRun& run = burnRun_;
    // A burn-end run is a stretch of samples with positive V. It records its length, its sum of V,
    // and the samples with the largest V and the smallest S.
    if (f.V > 0) {
        const RunSample here{f.V, f.D, f.S, f.mB, f.mA, f.i};
        if (!run.active) {
            run = {true, f.i, 0, 0, here, here};
        }
        ++run.length;
        run.sumV += f.V;
        if (f.V > run.largestV.V)
            run.largestV = here;
        if (f.S < run.smallestS.S)
            run.smallestS = here;
        return;
    }
    if (!run.active)
        return;
    run.active = false;
    const double length = static_cast<double>(run.length);
    // The run is kept only when its length lies strictly between burnEndMin and burnEndMax and one
    // of the two samples exceeds the threshold. Its position comes from whichever sample has the
    // larger V + D + S.
    if (length <= w_.burnEndMin || length >= w_.burnEndMax)
        return;
    if (!(run.largestV.V > t_.burnEnd || run.smallestS.S > t_.burnEnd))
        return;
    const auto weight = [](const RunSample& s) {
        return s.V + s.D + s.S;
    };
    const RunSample& at =
        weight(run.largestV) >= weight(run.smallestS) ? run.largestV : run.smallestS;
    store_.burnEnds.push({run.largestV.V, at.pos, at.D, run.smallestS.S, at.mB, run.start,
                          run.length, run.sumV, ring_.sumXBefore(at.pos)});
}

void FeatureDetector::dwellStart(const SampleFeatures& f) {
    DwellRun& run = dwellRun_;
    const auto here = [&f] {
        return RunSample{f.V, f.D, f.S, f.mB, f.mA, f.i};
    };
    if (run.active) {
        // During the first dwellMin samples, any positive V continues the run; after that, V must
        // stay above half the run's maximum.
        const bool continues =
            f.V > 0 && (static_cast<double>(run.length) <= w_.dwellMin || f.V > run.maximum.V / 2);
        if (continues) {
            ++run.length;
            if (f.V > run.maximum.V)
                run.maximum = here();
            return;
        }
        run.active = false;
        const double length = static_cast<double>(run.length);
        if (length > w_.dwellMin && length < w_.dwellMax && run.maximum.V > t_.dwellStart) {
            const RunSample& m = run.maximum;
            store_.dwellStarts.push({m.V, m.D, m.pos, m.mB, m.mA});
        }
    }
    // This also runs after a run has just ended, so a positive sample that broke the previous run
    // by falling below half its maximum starts the next run.
    if (f.V > 0)
        run = {true, 1, here()};
}

} // namespace harvik::analysis
