#pragma once
// The learning phase: the spark threshold, the burn reference and the burn-end and dwell-start
// thresholds are estimated from the signal itself, and, once per run, the polarity of the
// sparks is judged so that an inverted connection can be undone.

#include "analysis/features.h"
#include "analysis/window_lengths.h"

namespace harvik::analysis {

// The matched burn step of a candidate: the lowest step value among the burn steps less than
// n1 samples away, stopping at the first whose level after is not known yet; NaN when none.
double matchedStep(const SparkCandidate& c, const FeatureList<BurnStep>& steps, std::int64_t n1);

// Keeps, within every `window` samples, the entry with the lowest value (a new entry starts
// when the last is more than `window` old).
void keepLowestCandidate(FeatureList<SparkCandidate>& list, const SampleFeatures& f,
                         std::int64_t window);

// Appends a burn step, or replaces the last one when the new one is lower and close.
void keepLowestStep(FeatureList<BurnStep>& list, const SampleFeatures& f, std::int64_t window);

// Sets the level after of every burn step one feature reach old; `pending` walks forward.
void settleLevelsAfter(FeatureList<BurnStep>& steps, std::size_t& pending, const SampleFeatures& f,
                       std::int64_t reach);

enum class LearnOutcome { Learning, Learnt, Inverted };

class ThresholdLearner {
public:
    // watchPolarity: AutoPolarity is set and the polarity has not been decided in this run.
    ThresholdLearner(const WindowLengths& w, bool watchPolarity);

    LearnOutcome step(const SampleFeatures& f);
    const Thresholds& thresholds() const { return thresholds_; }

private:
    struct Extreme {
        double V = 0;
        double mA = 0;
        std::int64_t pos = 0;
        bool valid = false;
    };
    void watchPolarity(const SampleFeatures& f);
    LearnOutcome estimate();
    bool judgedInverted() const;
    void clearAccumulators();

    const WindowLengths& w_;
    bool watchPolarity_;
    FeatureStore store_;
    std::size_t pendingStep_ = 0;
    double sumAbsY_ = 0;
    std::int64_t countY_ = 0;
    double k_ = 10;
    // Polarity references: peaks and steps of each polarity.
    double pMinus_ = 0, sMinus_ = 0, pPlus_ = 0, sPlus_ = 0;
    Extreme lowest_, highest_;
    Thresholds thresholds_;
};

} // namespace harvik::analysis
