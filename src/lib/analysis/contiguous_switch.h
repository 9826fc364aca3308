#pragma once
// Contiguous mode: one sensor moved by the user from lead to lead. When pulses have been seen
// long enough and then stay away long enough, the analysis moves on to the next cylinder of
// the firing order, until it has come round to the one it started on.

#include "analysis/window_lengths.h"

#include <optional>

namespace harvik::analysis {

class ContiguousSwitch {
public:
    ContiguousSwitch(const WindowLengths& w, int startPosition)
        : w_(w), position_(startPosition), start_(startPosition) {}

    // A spark was recorded at `position` with the period P.
    void spark(std::int64_t position, double P);
    // The detectors are at sample i; returns the new firing-order position after a switch.
    std::optional<int> examined(std::int64_t i);
    // The information panel is due (pulses absent for TimeContShow).
    bool panelShown() const { return panel_; }

private:
    const WindowLengths& w_;
    int position_;
    int start_;
    std::int64_t lastSpark_ = -1;
    double presence_ = 0;
    bool armed_ = false;
    bool mayswitch_ = false; // set once pulses were present for TimePresence
    bool finished_ = false;
    bool panel_ = false;
};

} // namespace harvik::analysis
