#pragma once
// The frame counter of a frame recording as the scroll bar pages through it: the current frame
// (1-based) and the count (0 when the data are not frames), the four moves, playing, and the
// number typed into the frame field.

#include <functional>
#include <string_view>

namespace harvik::chart {

inline constexpr int kFrameFieldDigits = 5;

class FrameCounter {
public:
    // Raised on every change of the current frame.
    std::function<void(int frame)> OnChangeFrame;

    int number() const { return number_; }
    int count() const { return count_; }
    // The number is kept within 1 ... count while there are frames.
    void setNumber(int number);
    void setCount(int count);
    void set(int number, int count);

    bool canFirst() const { return count_ > 0 && number_ > 1; }
    bool canPrev() const { return canFirst(); }
    bool canNext() const { return count_ > 0 && number_ < count_; }
    bool canLast() const { return canNext(); }
    bool canPlay() const { return count_ >= 2; }
    void first();
    void prev();
    void next();
    void last();

    bool playing() const { return playing_; }
    // Starts playing (from frame 1 when on the last frame) or pauses.
    void togglePlay();
    void stop() { playing_ = false; }
    // One play step: the next frame; playing stops at the last. Returns whether it goes on.
    bool playTick();

    // The frame field's text changed: digits only (at most five), clamped to 1 ... count;
    // anything else is ignored. Returns whether the text was taken.
    bool typed(std::string_view text);

private:
    void moveTo(int number);

    int number_ = 1;
    int count_ = 0;
    bool playing_ = false;
};

} // namespace harvik::chart
