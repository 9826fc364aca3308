/*
 * Learns the spark thresholds from features fed one sample at a time to step. Each step keeps the
 * lowest spark candidate per reach window and the lowest burn step per n1 window. It fills in each
 * step's level after once that step is reach old and, when watching polarity, folds judged
 * extremes into the polarity references. Once the candidates span more than k_ initial periods,
 * estimate pairs candidates with matched steps. It then either sets the thresholds, or clears the
 * store and keeps learning, lengthening the span when too few pairs qualify.
 */
#include "analysis/threshold_learner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace harvik::analysis {
namespace {

// a / b for magnitudes, where a zero reference gives "infinitely more" (or 1 for 0 / 0)
// instead of a division by zero.
double ratio(double a, double b) {
    if (b > 0)
        return a / b;
    return a > 0 ? std::numeric_limits<double>::infinity() : 1.0;
}

} // namespace

double matchedStep(const SparkCandidate& c, const FeatureList<BurnStep>& steps, std::int64_t n1) {
    double best = kNoValue;
    // The walk breaks at the first step with an unknown level after, because settleLevelsAfter
    // fills levels in list order, so every later step is unknown too.
    for (std::size_t k = steps.lowerBound(c.pos - n1 + 1); k < steps.end(); ++k) {
        const BurnStep& s = steps[k];
        if (s.pos >= c.pos + n1)
            break;
        if (!s.afterKnown)
            break;
        double value = s.H;
        // For example, H -50 with level before 0 and level after -30 gives -20 > -60, so the step
        // is measured from the level after as -20, provided 500 exceeds |V|.
        if (10 * std::abs(s.H) > std::abs(c.V) && s.levelAfter < s.levelBefore &&
            s.H - s.levelAfter > 2 * (s.levelAfter - s.levelBefore))
            value = s.H - s.levelAfter;
        if (std::isnan(best) || value < best)
            best = value;
    }
    return best;
}

void keepLowestCandidate(FeatureList<SparkCandidate>& list, const SampleFeatures& f,
                         std::int64_t window) {
    // When a lower V replaces an entry, it also moves the entry's position, so a run of ever-lower
    // values keeps one entry alive past window.
    if (list.empty() || f.i - list.back().pos > window)
        list.push({f.V, f.i, f.H, f.x, 0, 0});
    else if (f.V < list.back().V)
        list.back() = {f.V, f.i, f.H, f.x, 0, 0};
}

void keepLowestStep(FeatureList<BurnStep>& list, const SampleFeatures& f, std::int64_t window) {
    if (list.empty() || f.i - list.back().pos > window)
        list.push({f.H, f.i, f.mB, 0, false});
    else if (f.H < list.back().H)
        list.back() = {f.H, f.i, f.mB, 0, false};
}

void settleLevelsAfter(FeatureList<BurnStep>& steps, std::size_t& pending, const SampleFeatures& f,
                       std::int64_t reach) {
    // pending is raised to begin() so it never points below the list's first kept index.
    if (pending >= steps.end())
        return;
    pending = std::max(pending, steps.begin());
    // Steps are in position order, so the loop stops at the first one younger than reach; each
    // settled step takes the current mB.
    while (pending < steps.end() && steps[pending].pos + reach <= f.i) {
        steps[pending].levelAfter = f.mB;
        steps[pending].afterKnown = true;
        ++pending;
    }
}

ThresholdLearner::ThresholdLearner(const WindowLengths& w, bool watchPolarity)
    : w_(w), watchPolarity_(watchPolarity) {}

LearnOutcome ThresholdLearner::step(const SampleFeatures& f) {
    sumAbsY_ += std::abs(f.y);
    ++countY_;
    keepLowestCandidate(store_.candidates, f, w_.reach);
    keepLowestStep(store_.steps, f, w_.n1);
    settleLevelsAfter(store_.steps, pendingStep_, f, w_.reach);
    if (watchPolarity_)
        watchPolarity(f);
    const auto& c = store_.candidates;
    // The list is never empty here, because the first call always pushes. k_ starts at 10 and
    // grows by 10 after each estimate with too few qualifying pairs.
    if (c[c.end() - 1].pos - c[c.begin()].pos <= k_ * w_.initialPeriod)
        return LearnOutcome::Learning;
    return estimate();
}

void ThresholdLearner::watchPolarity(const SampleFeatures& f) {
    if (!lowest_.valid || f.V < lowest_.V)
        lowest_ = {f.V, f.mA, f.i, true};
    if (!highest_.valid || f.V > highest_.V)
        highest_ = {f.V, f.mA, f.i, true};
    // An extreme is judged once reach samples pass without a more extreme value. Its step is its
    // mA minus the current mB, and tracking then restarts at this sample.
    if (f.i - lowest_.pos > w_.reach) {
        polarity_.negativeExtreme(lowest_.V, lowest_.mA - f.mB);
        lowest_ = {f.V, f.mA, f.i, true};
    }
    if (f.i - highest_.pos > w_.reach) {
        polarity_.positiveExtreme(highest_.V, highest_.mA - f.mB);
        highest_ = {f.V, f.mA, f.i, true};
    }
}

LearnOutcome ThresholdLearner::estimate() {
    const auto& candidates = store_.candidates;
    double c0 = 0, s0 = 0;
    struct Pair {
        double V, step;
    };
    std::vector<Pair> taking;
    for (std::size_t k = candidates.begin(); k < candidates.end(); ++k) {
        const SparkCandidate& c = candidates[k];
        const double step = matchedStep(c, store_.steps, w_.n1);
        // Only negative steps smaller in magnitude than their candidate's V are paired; c0 and s0
        // become the most negative V and step among them.
        if (std::isnan(step) || step >= 0 || std::abs(step) >= std::abs(c.V))
            continue;
        taking.push_back({c.V, step});
        c0 = std::min(c0, c.V);
        s0 = std::min(s0, step);
    }
    const double meanAbsY = countY_ > 0 ? sumAbsY_ / static_cast<double>(countY_) : 0;
    // For example, a mean |y| of 0.5 makes any c0 shallower than -10 too flat; s0 stays 0 when no
    // pair was taken.
    if (meanAbsY * 20 > std::abs(c0) || s0 == 0) {
        // Too flat for negative sparks. Sparks of the other polarity standing clear of the
        // noise mean an inverted connection: without this the run would never leave learning.
        if (watchPolarity_ && std::abs(polarity_.pPlus) > 20 * meanAbsY && polarity_.inverted())
            return LearnOutcome::Inverted;
        clearAccumulators();
        return LearnOutcome::Learning;
    }
    // A quarter of the extremes sets the bar. c0 -100 and s0 -40 become -25 and -10, and a pair
    // with V -30 and step -12 scores 1.2 + 1.2 = 2.4 > 2, so it qualifies.
    c0 /= 4;
    s0 /= 4;
    double sumV = 0, sumStep = 0;
    int count = 0;
    for (const Pair& p : taking) {
        if (p.V / c0 + p.step / s0 > 2) {
            sumV += p.V;
            sumStep += p.step;
            ++count;
        }
    }
    // Four or fewer qualifying pairs cause a restart that waits 10 initial periods longer.
    if (count <= 4) {
        clearAccumulators();
        k_ += 10;
        return LearnOutcome::Learning;
    }
    Thresholds& t = thresholds_;
    // For example, a qualifying mean V of -120 gives T -30, quarterT -7.5, burnEnd 3 and
    // dwellStart 0.75.
    t.T = 0.25 * sumV / count;
    t.quarterT = t.T / 4;
    t.G = 0.25 * sumStep / count;
    t.burnEnd = -0.1 * t.T;
    t.dwellStart = -0.025 * t.T;
    setBurnWeight(t);
    // Even with the thresholds set, a polarity judged inverted ends learning as Inverted.
    return watchPolarity_ && polarity_.inverted() ? LearnOutcome::Inverted : LearnOutcome::Learnt;
}

void PolarityReferences::negativeExtreme(double V, double step) {
    // For example, with pMinus -10, V -4 is ignored, while V -6 averages pMinus to -8 and adds 0.8
    // to pPlus.
    if (std::abs(V) <= std::abs(pMinus) / 2)
        return;
    pMinus = (pMinus + V) / 2;
    sMinus = (sMinus + step) / 2;
    pPlus += 0.1 * std::abs(pMinus);
}

void PolarityReferences::positiveExtreme(double V, double step) {
    // The test is on signed values, so while pPlus is still 0 any positive V counts.
    if (V <= pPlus / 2)
        return;
    pPlus = (pPlus + V) / 2;
    sPlus = (sPlus + step) / 2;
    pMinus -= 0.1 * std::abs(pPlus);
}

bool PolarityReferences::inverted() const {
    const double pm = std::abs(pMinus), pp = std::abs(pPlus);
    const double sm = std::abs(sMinus), sp = std::abs(sPlus);
    // Peaks decide first when one is more than three times the other, then steps, and only then
    // the two ratio sums against 3.
    if (pp > 3 * pm)
        return true;
    if (pm > 3 * pp)
        return false;
    if (sp > 3 * sm)
        return true;
    if (sm > 3 * sp)
        return false;
    return !(ratio(pm, pp) + ratio(sm, sp) > 3) && ratio(pp, pm) + ratio(sp, sm) > 3;
}

void ThresholdLearner::clearAccumulators() {
    sumAbsY_ = 0;
    countY_ = 0;
    // The newest candidate is copied before the clear discards it, so the next span starts from
    // it.
    const SparkCandidate current = store_.candidates.back();
    store_.clear();
    store_.candidates.push(current);
    pendingStep_ = store_.steps.end();
}

} // namespace harvik::analysis
