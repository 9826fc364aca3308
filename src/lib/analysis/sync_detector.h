#pragma once
// First-cylinder pulses on input L: analogue-coded (8-bit samples around mid-scale 128) or
// logic-coded (0 / 1). Pulses of both polarities are listed until the polarity is decided; then
// only the decided list is kept.

#include "analysis/window_lengths.h"

#include <cstdint>
#include <vector>

namespace harvik::analysis {

struct SyncPulse {
    std::int64_t start = 0;
    double weight = 0;       // area (analogue) or width (logic)
    std::int64_t length = 0; // samples from start to the end of the pulse
};

// How pulses are told from the rest, in samples.
struct SyncPulseRules {
    std::int64_t analogueGap = 0; // analogue: a pulse lasts longer, and ends after this long out
    int cylinders = 4;            // the polarity is decided after more pulses than this
    // Logic coding: levels are counted from countFrom; a pulse is longer than shortestPulse and
    // followed by more than settle of the other level; two pulses both shorter than mergeLongest
    // merge when the gap between them is shorter than mergeGap, or, when mergeGap is 0, than
    // twice the sum of their widths.
    std::int64_t countFrom = 0, shortestPulse = 0, settle = 0;
    std::int64_t mergeGap = 0;
    double mergeLongest = 0;
    double countedBeyond = 0;       // the polarity is decided once more samples were counted
    bool decideWhilePushing = true; // false: both lists are kept for the caller to choose
};

// The ignition analysis' rules.
SyncPulseRules ignitionSyncRules(const WindowLengths& w);

class SyncDetector {
public:
    SyncDetector(const WindowLengths& w, bool analogue);
    SyncDetector(const SyncPulseRules& rules, bool analogue);

    void push(std::int64_t j, std::uint8_t code);
    bool decided() const { return decided_; }
    // The pulses of the decided polarity (empty until then).
    const std::vector<SyncPulse>& pulses() const { return decided_ ? chosen_ : none_; }
    // Before a decision: the pulses of one polarity (0 negative, 1 positive).
    const std::vector<SyncPulse>& candidates(int polarity) const { return lists_[polarity]; }
    // Logic coding: the samples of a level counted so far.
    std::int64_t levelCount(int level) const { return levelCount_[level]; }

private:
    struct AnalogueRun {
        bool active = false;
        std::int64_t start = 0, lastInside = 0;
        double area = 0;
    };
    struct LogicPending {
        bool valid = false;
        SyncPulse pulse;
    };
    void pushAnalogue(std::int64_t j, std::uint8_t code);
    void pushLogic(std::int64_t j, std::uint8_t level);
    void append(int polarity, const SyncPulse& pulse);
    void decideAnalogue();
    void decideLogic();
    void decide(int polarity);

    SyncPulseRules rules_;
    bool analogue_;
    bool decided_ = false;
    int polarity_ = 0; // 0 negative, 1 positive
    std::vector<SyncPulse> lists_[2];
    std::vector<SyncPulse> chosen_, none_;
    // Analogue state per polarity.
    AnalogueRun runs_[2];
    // Logic state: the current run, the run before it waiting for its follower, level counts.
    std::uint8_t level_ = 0;
    std::int64_t runStart_ = 0;
    LogicPending pending_;
    std::int64_t levelCount_[2] = {0, 0};
};

} // namespace harvik::analysis
