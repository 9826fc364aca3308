/*
 * Finds first-cylinder pulses on input L from one code per push, indexed by sample from 0: the
 * logic path takes its starting level at j 0 and measures runs as differences of j. Each push
 * closes runs into pulses and hands them to append, which merges close, short logic pulses and
 * files them by polarity. While undecided, and when the rules allow, every push weighs the two
 * lists. Once a polarity wins, its list moves to chosen_ and later pulses of the other polarity
 * are dropped.
 */
#include "analysis/sync_detector.h"

#include <cmath>
#include <cstdlib>

namespace harvik::analysis {
namespace {

constexpr int kNegative = 0;
constexpr int kPositive = 1;
constexpr int kNegativeBelow = 116; // analogue codes around mid-scale 128
constexpr int kPositiveAbove = 140;
constexpr double kLogicCountFromSeconds = 1.3;

} // namespace

// Every rule scales with fs. At fs 100000, counting starts at sample 130000, and a decision needs
// more than 130000 counted samples. A pulse must exceed 5 samples and be followed by more than 50
// of the other level, and only pulses shorter than 350 samples merge.
SyncPulseRules ignitionSyncRules(const WindowLengths& w) {
    SyncPulseRules r;
    r.analogueGap = w.n1;
    r.cylinders = w.cylinders;
    r.countFrom = static_cast<std::int64_t>(std::ceil(kLogicCountFromSeconds * w.fs));
    r.countedBeyond = kLogicCountFromSeconds * w.fs;
    r.shortestPulse = static_cast<std::int64_t>(std::floor(w.fs * 0.00005));
    r.settle = static_cast<std::int64_t>(std::floor(w.fs * 0.0005));
    r.mergeLongest = w.fs * 0.0035;
    return r;
}

SyncDetector::SyncDetector(const WindowLengths& w, bool analogue)
    : SyncDetector(ignitionSyncRules(w), analogue) {}

SyncDetector::SyncDetector(const SyncPulseRules& rules, bool analogue)
    : rules_(rules), analogue_(analogue) {}

void SyncDetector::push(std::int64_t j, std::uint8_t code) {
    if (analogue_)
        pushAnalogue(j, code);
    else
        pushLogic(j, code != 0 ? 1 : 0);
}

void SyncDetector::pushAnalogue(std::int64_t j, std::uint8_t code) {
    // A code below 116 lies inside a negative run and a code above 140 inside a positive one;
    // codes 116 to 140 belong to neither.
    const bool inside[2] = {code<kNegativeBelow, code> kPositiveAbove};
    for (int p = 0; p < 2; ++p) {
        AnalogueRun& run = runs_[p];
        if (inside[p]) {
            if (!run.active)
                run = {true, j, j, 0};
            run.lastInside = j;
            run.area += std::abs(static_cast<int>(code) - 128);
        } else if (run.active && j - run.lastInside > rules_.analogueGap) {
            run.active = false;
            const std::int64_t length = run.lastInside - run.start + 1;
            if (length > rules_.analogueGap)
                append(p, {run.start, run.area, length});
        }
    }
    if (!decided_ && rules_.decideWhilePushing)
        decideAnalogue();
}

void SyncDetector::pushLogic(std::int64_t j, std::uint8_t level) {
    if (j >= rules_.countFrom)
        ++levelCount_[level];
    if (j == 0)
        level_ = level;
    // The run that just ended waits as pending. It is appended only after the new level has lasted
    // more than settle samples, and a level change before that replaces it with the shorter run.
    if (level != level_) {
        // The run of level_ ended: it may be a pulse, once the other level has lasted.
        const std::int64_t length = j - runStart_;
        pending_.valid = length > rules_.shortestPulse;
        pending_.pulse = {runStart_, static_cast<double>(length), length};
        level_ = level;
        runStart_ = j;
    }
    if (pending_.valid && j - runStart_ + 1 > rules_.settle) {
        // A run of 0s is a negative pulse, a run of 1s a positive one.
        append(level_ == 1 ? kNegative : kPositive, pending_.pulse);
        pending_.valid = false;
    }
    if (!decided_ && rules_.decideWhilePushing)
        decideLogic();
}

void SyncDetector::append(int polarity, const SyncPulse& pulse) {
    // After the decision, pulses of the losing polarity are ignored and the others go straight to
    // chosen_.
    if (decided_ && polarity != polarity_)
        return;
    std::vector<SyncPulse>& list = decided_ ? chosen_ : lists_[polarity];
    // This applies to logic pulses only. With mergeGap 0, pulses of widths 20 and 30 merge when
    // both are under mergeLongest and the gap from the first's end to the second's start is under
    // 2*(20+30) = 100. The merged length spans the gap, while the weight only sums the widths.
    if (!analogue_ && !list.empty()) {
        SyncPulse& last = list.back();
        const double gap = static_cast<double>(pulse.start - (last.start + last.length));
        const bool short2 = static_cast<double>(last.length) < rules_.mergeLongest &&
                            static_cast<double>(pulse.length) < rules_.mergeLongest;
        const double mergeGap = rules_.mergeGap > 0 ? static_cast<double>(rules_.mergeGap)
                                                    : 2 * (last.weight + pulse.weight);
        if (short2 && gap < mergeGap) {
            last.length = pulse.start + pulse.length - last.start;
            last.weight += pulse.weight;
            return;
        }
    }
    list.push_back(pulse);
}

void SyncDetector::decideAnalogue() {
    const auto& neg = lists_[kNegative];
    const auto& pos = lists_[kPositive];
    // Nothing is decided until one list holds more pulses than the cylinder count.
    if (neg.size() <= static_cast<std::size_t>(rules_.cylinders) &&
        pos.size() <= static_cast<std::size_t>(rules_.cylinders))
        return;
    double areaNeg = 0, areaPos = 0;
    for (const SyncPulse& p : neg)
        areaNeg += p.weight;
    for (const SyncPulse& p : pos)
        areaPos += p.weight;
    const double nNeg = static_cast<double>(neg.size()), nPos = static_cast<double>(pos.size());
    // Negative wins unless the positive list has at least a quarter of the negative count and
    // area. For example, 10 negative pulses against 2 positive gives 8 < 10, so negative wins.
    // Positive wins only when it has more than four times the negative count or area; between
    // these bounds the decision waits.
    if (!(4 * nPos >= nNeg && 4 * areaPos >= areaNeg)) {
        decide(kNegative);
        return;
    }
    if (4 * nNeg < nPos || areaPos > 4 * areaNeg)
        decide(kPositive);
}

void SyncDetector::decideLogic() {
    if (lists_[kNegative].size() <= static_cast<std::size_t>(rules_.cylinders) &&
        lists_[kPositive].size() <= static_cast<std::size_t>(rules_.cylinders))
        return;
    const std::int64_t counted = levelCount_[0] + levelCount_[1];
    // Besides enough pulses, more than countedBeyond samples must have been counted from countFrom
    // on.
    if (static_cast<double>(counted) <= rules_.countedBeyond)
        return;
    // When 0s are fewer than a quarter of the 1s, the pulses are the runs of 0, so negative wins;
    // the mirror case gives positive. Otherwise the decision waits.
    if (4 * levelCount_[0] < levelCount_[1])
        decide(kNegative);
    else if (4 * levelCount_[1] < levelCount_[0])
        decide(kPositive);
}

// After this call decided_ blocks any further decision, and candidates() returns empty lists.
void SyncDetector::decide(int polarity) {
    decided_ = true;
    polarity_ = polarity;
    chosen_ = std::move(lists_[polarity]);
    lists_[0].clear();
    lists_[1].clear();
}

} // namespace harvik::analysis
