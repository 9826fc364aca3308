#pragma once
// The oscilloscope's three measurement modes and the two groups they fall into for the
// length settings: {oscilloscope, frame} share one record length, the recorder has its own.

#include <cstdint>

namespace harvik::scope {

enum class MeasureMode : std::uint8_t { Oscilloscope = 0, Frame = 1, Recorder = 2 };

inline bool isRecorder(MeasureMode mode) {
    return mode == MeasureMode::Recorder;
}
inline bool sameLengthGroup(MeasureMode a, MeasureMode b) {
    return isRecorder(a) == isRecorder(b);
}

// The logic channel's index among the channel settings (after the eight analogue ones).
inline constexpr int kLogicChannel = 8;
inline constexpr int kAnalogueCount = 8;

} // namespace harvik::scope
