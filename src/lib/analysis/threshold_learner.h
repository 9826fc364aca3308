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

// The four polarity references: peak and step of the negative and of the positive extremes.
// Each judged extreme raises the other polarity's peak reference by a tenth of this one's
// magnitude, so that the weaker polarity must stand out to count.
struct PolarityReferences {
    double pMinus = 0, sMinus = 0, pPlus = 0, sPlus = 0;

    // A lowest high-pass value V with the step (1 ms mean after it - 1 ms mean now).
    void negativeExtreme(double V, double step);
    void positiveExtreme(double V, double step);
    // The positive references dominate: the data are inverted. References still at zero
    // count as infinitely smaller, never as a division by zero.
    bool inverted() const;
};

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
    void clearAccumulators();

    const WindowLengths& w_;
    bool watchPolarity_;
    FeatureStore store_;
    std::size_t pendingStep_ = 0;
    double sumAbsY_ = 0;
    std::int64_t countY_ = 0;
    double k_ = 10;
    PolarityReferences polarity_;
    Extreme lowest_, highest_;
    Thresholds thresholds_;
};

} // namespace harvik::analysis
