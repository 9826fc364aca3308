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

class SyncDetector {
public:
    SyncDetector(const WindowLengths& w, bool analogue);

    void push(std::int64_t j, std::uint8_t code);
    bool decided() const { return decided_; }
    // The pulses of the decided polarity (empty until then).
    const std::vector<SyncPulse>& pulses() const { return decided_ ? chosen_ : none_; }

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

    const WindowLengths& w_;
    bool analogue_;
    // Logic coding, in samples: levels are counted from countFrom_; a pulse is longer than
    // shortestPulse_ and followed by more than settle_ of the other level.
    std::int64_t countFrom_, shortestPulse_, settle_;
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
