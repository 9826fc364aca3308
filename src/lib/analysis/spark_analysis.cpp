/*
 * Runs the streaming spark analysis. Each fed sample is sign-corrected and notch-filtered, then
 * pushed into the sample ring; the sample n1 behind the newest is examined from its window sums.
 * Examined features first train the threshold learner until it learns thresholds or finds the
 * signal inverted, which asks the caller to restart. After that they go to the detector, the
 * sequencer, the contiguous-mode switcher and the result builder. The sequencer writes into the
 * thresholds shared with the detector, and the feature lists are pruned every 4096 samples to what
 * the sequencer still needs.
 */
#include "analysis/spark_analysis.h"

#include "analysis/validation.h"

namespace harvik::analysis {
namespace {

// Trimming of the feature lists and sync assignment are checked at these sample steps, so the
// results do not depend on the block split.
constexpr std::int64_t kHousekeepingMask = 4095;
constexpr std::int64_t kReprimeMask = 65535;

std::int64_t ringSpan(const WindowLengths& w) {
    // Covers both n1 windows around the examined sample, plus the reach, the centred window and
    // the peak margins, with 16 samples to spare.
    return 2 * w.n1 + w.reach + w.n3 + w.peakHalf + 16;
}

} // namespace

SparkAnalysis::SparkAnalysis(const AnalysisSetup& setup)
    : setup_(setup), w_(windowLengths(setup.fs, setup.prm, setup.options)),
      sign_(setup.inverted ? -1.0 : 1.0), negativeFilter_(notchRowFor(setup.fs)),
      positiveFilter_(notchRowFor(setup.fs)), ring_(ringSpan(w_)),
      learner_(
          std::make_unique<ThresholdLearner>(w_, setup.options.AutoPolarity && !setup.inverted)),
      detector_(w_, ring_, store_),
      sequencer_(w_, store_, thresholds_, setup.idle, events_, lines_),
      builder_(w_, setup_.prm, syncInputUsed(setup.prm, setup.options, setup.syncUsable)),
      inverseN1_(1.0 / static_cast<double>(w_.n1)), inverseN2_(1.0 / static_cast<double>(w_.n2)),
      inverseN3_(1.0 / static_cast<double>(w_.n3)) {
    // The sync decoder exists only when the settings use the sync input and it is usable.
    if (syncInputUsed(setup.prm, setup.options, setup.syncUsable) && setup.syncUsable)
        sync_.emplace(w_, setup.lAnalogue);
    if (setup.prm.Mode == SecMode::Contiguous)
        contiguous_.emplace(w_, setup.prm.TriggerIndex);
}

FeedOutcome SparkAnalysis::feed(std::span<const double> negative, std::span<const double> positive,
                                std::span<const std::uint8_t> sync) {
    const bool two = !positive.empty();
    for (std::size_t k = 0; k < negative.size(); ++k) {
        const double neg = sign_ * negative[k];
        double x = neg;
        double y = negativeFilter_.step(neg);
        // With a positive channel, x and y become the negative channel minus the positive one,
        // each channel filtered by its own notch.
        if (two) {
            const double pos = sign_ * positive[k];
            x -= pos;
            y -= positiveFilter_.step(pos);
        }
        const std::int64_t j = ring_.size();
        ring_.push(x, y);
        if (sync_ && k < sync.size())
            sync_->push(j, sync[k]);
        // Examination lags n1 samples so the after-windows are already in the ring. It starts at i
        // = n1 so the before-windows are full.
        const std::int64_t i = j - w_.n1;
        // On Restart, the rest of the block is left unfed.
        if (i >= w_.n1 && examine(i) == FeedOutcome::Restart)
            return FeedOutcome::Restart;
    }
    return FeedOutcome::Continue;
}

void SparkAnalysis::slideWindows(std::int64_t i) {
    const std::int64_t n1 = w_.n1, n2 = w_.n2, from = i - w_.n3Half;
    WindowSums& s = sums_;
    // Sums are recomputed in full at the first examined sample and every 65536 samples, so drift
    // from the running updates cannot build up. In between, each window slides by one sample.
    if (i == n1 || (i & kReprimeMask) == 0) {
        s.before = ring_.sumX(i - n1 + 1, i + 1);
        s.after = ring_.sumX(i + 1, i + n1 + 1);
        s.shortBefore = ring_.sumX(i - n2 + 1, i + 1);
        s.shortAfter = ring_.sumX(i + 1, i + n2 + 1);
        s.centred = ring_.sumY(from, from + w_.n3);
        return;
    }
    const double xi = ring_.x(i);
    s.before += xi - ring_.x(i - n1);
    s.after += ring_.x(i + n1) - xi;
    s.shortBefore += xi - ring_.x(i - n2);
    s.shortAfter += ring_.x(i + n2) - xi;
    s.centred += ring_.y(from + w_.n3 - 1) - ring_.y(from - 1);
}

FeedOutcome SparkAnalysis::examine(std::int64_t i) {
    slideWindows(i);
    SampleFeatures f;
    f.i = i;
    f.x = ring_.x(i);
    f.y = ring_.y(i);
    // mB and mA are the means of the n1 samples up to i and after it, and H is their step. S is
    // the short-window step, V is the filtered value minus its centred mean, and D is the sample's
    // offset from mB.
    f.mB = sums_.before * inverseN1_;
    f.mA = sums_.after * inverseN1_;
    f.H = f.mA - f.mB;
    f.S = (sums_.shortAfter - sums_.shortBefore) * inverseN2_;
    f.V = f.y - sums_.centred * inverseN3_;
    f.D = f.x - f.mB;
    // While the learner exists, samples only train it. Once it has learnt, it is released and
    // detection starts with the next sample.
    if (learner_) {
        const LearnOutcome outcome = learner_->step(f);
        if (outcome == LearnOutcome::Inverted)
            return FeedOutcome::Restart;
        if (outcome == LearnOutcome::Learnt) {
            thresholds_ = learner_->thresholds();
            detector_.setThresholds(thresholds_);
            learner_.reset();
        }
        return FeedOutcome::Continue;
    }
    if (detector_.step(f)) {
        sequencer_.candidateAdded();
        // The sequencer refines the thresholds once; the detectors follow.
        detector_.setThresholds(thresholds_);
    }
    sequencer_.examined(i);
    // Results are updated whenever new events appear, and in any case every 4096 samples.
    if (events_.size() != eventsSeen_ || (i & kHousekeepingMask) == 0)
        afterEvents(i);
    if (contiguous_) {
        if (const auto moved = contiguous_->examined(i)) {
            builder_.setCurrentPosition(*moved);
            switches_.push_back({i, setup_.prm.Order[*moved]});
        }
    }
    if ((i & kHousekeepingMask) == 0)
        prune();
    return FeedOutcome::Continue;
}

void SparkAnalysis::afterEvents(std::int64_t) {
    if (contiguous_) {
        // Only events after eventsSeen_ reach the contiguous switcher, so each spark is passed
        // once, together with the current period.
        for (std::size_t k = eventsSeen_; k < events_.size(); ++k) {
            if (isSpark(events_[k].Kind))
                contiguous_->spark(events_[k].Position, sequencer_.period());
        }
    }
    eventsSeen_ = events_.size();
    builder_.update(events_, sync_ ? &*sync_ : nullptr, false);
}

void SparkAnalysis::prune() {
    // All four feature lists are cut at the same sample, the oldest that any later decision can
    // still read.
    const std::int64_t oldest = sequencer_.oldestNeeded();
    store_.candidates.dropBeforePosition(oldest);
    store_.steps.dropBeforePosition(oldest);
    store_.burnEnds.dropBeforePosition(oldest);
    store_.dwellStarts.dropBeforePosition(oldest);
}

void SparkAnalysis::finish() {
    // The final update passes true, unlike the updates made during feeding.
    builder_.update(events_, sync_ ? &*sync_ : nullptr, true);
}

} // namespace harvik::analysis
