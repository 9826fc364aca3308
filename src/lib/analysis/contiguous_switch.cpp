/*
 * Drives contiguous mode. spark() adds each pulse period to a presence total; the total arms the
 * switch once it passes TimeContShow and allows one switch once it passes TimePresence. examined()
 * clears presence after TimeContShow without pulses and, after TimeAbsence, steps to the next
 * firing-order position.
 */
#include "analysis/contiguous_switch.h"

namespace harvik::analysis {

void ContiguousSwitch::spark(std::int64_t position, double P) {
    lastSpark_ = position;
    presence_ += P;
    if (presence_ > static_cast<double>(w_.timeContShow))
        armed_ = true;
    if (presence_ > static_cast<double>(w_.timePresence)) {
        mayswitch_ = true;
        panel_ = false;
    }
}

std::optional<int> ContiguousSwitch::examined(std::int64_t i) {
    if (!armed_ || finished_ || lastSpark_ < 0)
        return std::nullopt;
    const std::int64_t absence = i - lastSpark_;
    if (absence > w_.timeContShow) {
        presence_ = 0;
        panel_ = true;
    }
    if (absence <= w_.timeAbsence || !mayswitch_)
        return std::nullopt;
    mayswitch_ = false;
    position_ = (position_ + 1) % w_.cylinders;
    // With start 0 and 4 cylinders, the switch moves to 1, 2 and 3, then stops.
    if ((position_ + 1) % w_.cylinders == start_)
        finished_ = true;
    return position_;
}

} // namespace harvik::analysis
