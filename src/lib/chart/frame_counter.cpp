/*
 * Keeps the current frame within 1 ... count and sends every change through moveTo, so
 * OnChangeFrame fires once per actual change. The moves, playing and typed text only work out a
 * target and pass it on.
 */
#include "chart/frame_counter.h"

#include <algorithm>
#include <string>

namespace harvik::chart {

void FrameCounter::moveTo(int number) {
    // With no frames the bound is 1, so the number stays 1 while count is 0.
    number = std::clamp(number, 1, std::max(count_, 1));
    if (number == number_)
        return;
    number_ = number;
    if (OnChangeFrame)
        OnChangeFrame(number_);
}

void FrameCounter::setNumber(int number) {
    moveTo(number);
}

void FrameCounter::setCount(int count) {
    count_ = std::max(count, 0);
    if (count_ < 2)
        playing_ = false;
    // Re-clamps the current frame: with number 7, a new count of 5 moves to frame 5 and raises the
    // event.
    moveTo(number_);
}

void FrameCounter::set(int number, int count) {
    count_ = std::max(count, 0);
    if (count_ < 2)
        playing_ = false;
    moveTo(number);
}

void FrameCounter::first() {
    if (count_ > 0)
        moveTo(1);
}

void FrameCounter::prev() {
    if (count_ > 0)
        moveTo(number_ - 1);
}

void FrameCounter::next() {
    if (count_ > 0)
        moveTo(number_ + 1);
}

void FrameCounter::last() {
    if (count_ > 0)
        moveTo(count_);
}

void FrameCounter::togglePlay() {
    if (playing_ || !canPlay()) {
        playing_ = false;
        return;
    }
    playing_ = true;
    // Playing from the last frame restarts at frame 1.
    if (number_ >= count_)
        moveTo(1);
}

bool FrameCounter::playTick() {
    if (!playing_)
        return false;
    moveTo(number_ + 1);
    if (number_ >= count_)
        playing_ = false;
    return playing_;
}

bool FrameCounter::typed(std::string_view text) {
    // At most five digits keep stoi within int range (99999 at most). With no frames, the text is
    // taken but not applied.
    if (text.empty() || text.size() > kFrameFieldDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (count_ > 0)
        moveTo(std::stoi(std::string(text)));
    return true;
}

} // namespace harvik::chart
