#pragma once
// The software trigger of a recorder run: walks the trigger channel's samples in the stream as
// they arrive and finds where the record starts (PreTrigger samples before the crossing).
//
// The trigger channel is first in Order. Its path-1 code at stream byte x is
// (byte x << 8) | ((byte x+4 & 0x0F) << 4), its path-2 code (byte x << 8) | (byte x+2 & 0xE0).
// Kind 1 looks for the level crossing in the chosen direction, kind 2 for a jump between
// neighbouring samples larger than Level1, kind 3 for an edge of input L (the L bit, or in
// L-analogue streams the L sample against the low byte of Level1). A crossing counts only
// after the signal was seen on the other side first.

#include "recordings/stream_acq_settings.h"

#include <cstdint>
#include <optional>

namespace harvik::acquisition {

// Stream bytes in a ring of a power-of-two size, addressed by absolute stream position.
struct RingView {
    const std::uint8_t* data = nullptr;
    std::uint64_t mask = 0;
    std::uint8_t operator()(std::uint64_t x) const { return data[x & mask]; }
};

class TriggerSearch {
public:
    explicit TriggerSearch(const StreamAcqSettings& settings);

    // Examines what the first `received` stream bytes allow; the stream byte where the record
    // starts once the trigger is found (frame-aligned). Call again with more bytes otherwise.
    std::optional<std::uint64_t> examine(const RingView& bytes, std::uint64_t received);

    // No record found later can start before this stream byte.
    std::uint64_t keepFrom() const { return p_ - o_ - frameBytesPlus2_; }

private:
    // Kind 1 and kind 3: the flip of the state s; true on the second flip.
    bool crossed(bool above);
    // Kind 2: a jump of `difference` counts when its test differs from s.
    bool jumped(int difference) const { return (difference > d_) != s_; }
    std::optional<std::uint64_t> found() const { return p_ - o_ - frameBytesPlus2_; }

    std::optional<std::uint64_t> examineLevel(const RingView& bytes);
    std::optional<std::uint64_t> examineDifference(const RingView& bytes);
    std::optional<std::uint64_t> examineLogic(const RingView& bytes);

    std::uint8_t kind_;
    bool odd_;
    bool lAnalogue_;
    std::uint64_t frameBytes_, frameBytesPlus2_;
    std::uint64_t u_, o_, p_;
    std::uint64_t c_, b_;
    std::uint64_t step_ = 3;
    bool armed_ = false;
    bool s_;
    int d_ = 0;
    int prev_ = 0;
    std::uint32_t level1_, level2_;
    std::uint8_t pattern_ = 0;
};

// The logic word of an L-analogue stream whose record starts at stream byte triggerPos: the
// phase of its L samples, (g - (triggerPos / 3) mod g), in bits 2-7. Other streams unchanged.
std::uint16_t logicWordWithPhase(const StreamAcqSettings& settings, std::uint64_t triggerPos);

} // namespace harvik::acquisition
