#pragma once
// The detection phase: with the thresholds learnt, every examined sample may add a spark
// candidate, a burn step, a burn end or a dwell start to the feature lists.

#include "analysis/features.h"
#include "analysis/sample_ring.h"
#include "analysis/window_lengths.h"

namespace harvik::analysis {

class FeatureDetector {
public:
    FeatureDetector(const WindowLengths& w, const SampleRing& ring, FeatureStore& store)
        : w_(w), ring_(ring), store_(store) {}

    void setThresholds(const Thresholds& t) { t_ = t; }
    const Thresholds& thresholds() const { return t_; }
    // Returns true when a spark candidate was appended (not when one was replaced).
    bool step(const SampleFeatures& f);

private:
    struct RunSample {
        double V = 0, D = 0, S = 0, mB = 0, mA = 0;
        std::int64_t pos = 0;
    };
    struct BurnEndRun {
        bool active = false;
        std::int64_t start = 0, length = 0;
        double sumV = 0;
        RunSample largestV, smallestS;
    };
    struct DwellRun {
        bool active = false;
        std::int64_t length = 0;
        RunSample maximum;
    };

    bool sparkCandidate(const SampleFeatures& f);
    void burnStep(const SampleFeatures& f);
    void burnEnd(const SampleFeatures& f);
    void dwellStart(const SampleFeatures& f);

    const WindowLengths& w_;
    const SampleRing& ring_;
    FeatureStore& store_;
    Thresholds t_;
    std::size_t pendingStep_ = 0;
    BurnEndRun burnRun_;
    DwellRun dwellRun_;
};

} // namespace harvik::analysis
