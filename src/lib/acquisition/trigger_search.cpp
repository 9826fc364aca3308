/*
 * Searches a recorder stream in software for the trigger. The constructor turns StreamAcqSettings
 * into a read cursor u_ on the trigger channel's next sample, a limit p_ that received must reach
 * before a step runs, and the pre-trigger offset o_. examine dispatches to the kind's step for as
 * long as p_ allows. Each step tests one or two samples and advances u_ and p_; on a qualifying
 * crossing it returns found(), which is p_ - o_ - frameBytesPlus2_. s_, armed_ and prev_ persist
 * between calls, so examine must see the same stream in order with a growing byte count.
 */
#include "acquisition/trigger_search.h"

#include "device/start_commands.h"
#include "util/rounding.h"

namespace harvik::acquisition {
namespace {

using device::TriggerKind;

std::uint32_t path1Code(const RingView& bytes, std::uint64_t x) {
    // Byte x gives bits 8-15 and the low nibble of byte x+4 gives bits 4-7. For example, bytes
    // 0x12 and 0xA5 give 0x1250.
    return std::uint32_t{bytes(x)} << 8 | (std::uint32_t{bytes(x + 4)} & 0x0F) << 4;
}

std::uint32_t path2Code(const RingView& bytes, std::uint64_t x) {
    // The mask keeps the top three bits of byte x+2 in place, so 0x12 and 0xFF give 0x12E0.
    return std::uint32_t{bytes(x)} << 8 | (std::uint32_t{bytes(x + 2)} & 0xE0);
}

bool is(std::uint8_t kind, TriggerKind k) {
    return kind == static_cast<std::uint8_t>(k);
}

} // namespace

TriggerSearch::TriggerSearch(const StreamAcqSettings& settings)
    : kind_(settings.TriggerKind), odd_(settings.ActiveCount % 2 == 1),
      lAnalogue_(lAnalogue(settings)), frameBytes_(settings.FrameBytes),
      frameBytesPlus2_(settings.FrameBytesPlus2), level1_(settings.Level1),
      level2_(settings.Level2) {
    const unsigned n = settings.ActiveCount;
    // The pre-trigger takes 1.5 bytes per channel sample. With n = 2 and PreTrigger 100, u_ and o_
    // are 300. c_ and b_ split 3n bytes over two steps: n = 3 gives c_ = 5 and b_ = 4.
    u_ = static_cast<std::uint64_t>(
        roundEvenToInt(n * static_cast<double>(std::max(settings.PreTrigger, 0)) * 1.5));
    o_ = u_;
    p_ = u_ + frameBytesPlus2_;
    c_ = (3 * n + 1) / 2;
    b_ = 3 * n / 2;
    s_ = settings.Edge == 1;
    if (is(kind_, TriggerKind::Difference)) {
        s_ = settings.Edge == 0;
        d_ = settings.Edge == 0 ? -int{settings.Level1} : int{settings.Level1};
    }
    if (is(kind_, TriggerKind::Logic) && lAnalogue_) {
        const std::uint64_t g = std::max<std::uint8_t>(lGroup(settings), 1);
        pattern_ = static_cast<std::uint8_t>(settings.Level1 & 0xFF);
        // Moves u_ forward to the next position where u_/3 is a multiple of g, a whole group
        // further when it already is one. With u_ 300 or 303 and g = 4, u_ becomes 312.
        u_ += 3 * (g - (u_ / 3) % g);
        step_ = 3 * g;
    } else if (is(kind_, TriggerKind::Logic)) {
        u_ += 4;
    }
}

// The first change of side only arms the search, and the next one returns true. With Edge 1, s_
// starts true: samples above the level change nothing, the first sample below flips s_ and arms,
// and the next sample above flips back and fires, which is a rising crossing.
bool TriggerSearch::crossed(bool above) {
    if (above == s_)
        return false;
    s_ = !s_;
    if (armed_)
        return true;
    armed_ = true;
    return false;
}

std::optional<std::uint64_t> TriggerSearch::examine(const RingView& bytes, std::uint64_t received) {
    // Each step moves p_ forward, so a call returns once the received bytes are used up.
    while (p_ <= received) {
        std::optional<std::uint64_t> start;
        if (is(kind_, TriggerKind::Level))
            start = examineLevel(bytes);
        else if (is(kind_, TriggerKind::Difference))
            start = examineDifference(bytes);
        else if (is(kind_, TriggerKind::Logic) && (!lAnalogue_ || u_ + 1 < received))
            start = examineLogic(bytes);
        else
            return std::nullopt; // kind 0 never searches; an L sample not yet received
        if (start)
            return start;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> TriggerSearch::examineLevel(const RingView& bytes) {
    if (crossed(path1Code(bytes, u_) > level1_))
        return found();
    u_ += c_;
    // With an even channel count a step reads one path-1 sample and moves both cursors by c_. With
    // an odd count it reads a path-1 and then a path-2 sample, and p_ moves by a whole frame.
    if (!odd_) {
        p_ += c_;
        return std::nullopt;
    }
    if (crossed(path2Code(bytes, u_) > level2_))
        return found();
    u_ += b_;
    p_ += frameBytes_;
    return std::nullopt;
}

std::optional<std::uint64_t> TriggerSearch::examineDifference(const RingView& bytes) {
    // prev_ starts equal to the first sample, so the first difference is 0.
    if (!armed_) {
        armed_ = true;
        prev_ = static_cast<int>(path1Code(bytes, u_));
    }
    const int cur = static_cast<int>(path1Code(bytes, u_));
    // With Level1 200, Edge 1 gives s_ false and d_ 200, which fires on a rise of more than 200.
    // Edge 0 gives s_ true and d_ -200, which fires on a fall of 200 or more.
    if (jumped(cur - prev_))
        return found();
    u_ += c_;
    if (!odd_) {
        prev_ = cur;
        p_ += c_;
        return std::nullopt;
    }
    prev_ = static_cast<int>(path2Code(bytes, u_));
    if (jumped(prev_ - cur))
        return found();
    u_ += b_;
    p_ += frameBytes_;
    return std::nullopt;
}

std::optional<std::uint64_t> TriggerSearch::examineLogic(const RingView& bytes) {
    if (lAnalogue_) {
        // In L-analogue streams the L sample sits at u_+1 and recurs every 3g bytes; p_ catches up
        // frame by frame until it passes u_.
        if (crossed(bytes(u_ + 1) > pattern_))
            return found();
        u_ += step_;
        while (p_ < u_)
            p_ += frameBytes_;
        return std::nullopt;
    }
    if (crossed((bytes(u_) & 0x10) != 0))
        return found();
    u_ += 3;
    if (p_ < u_)
        p_ += frameBytes_;
    return std::nullopt;
}

// With g = 4 and triggerPos 306, 102 mod 4 is 2, so the phase is 2 and LogicWord | 8 is returned.
// An aligned position such as 300 gives phase 4 (LogicWord | 16). A group of 0 leaves the word
// unchanged.
std::uint16_t logicWordWithPhase(const StreamAcqSettings& settings, std::uint64_t triggerPos) {
    if (!lAnalogue(settings) || lGroup(settings) == 0)
        return settings.LogicWord;
    const std::uint64_t g = lGroup(settings);
    const std::uint64_t phase = g - (triggerPos / 3) % g;
    return static_cast<std::uint16_t>(settings.LogicWord | (phase << 2));
}

} // namespace harvik::acquisition
