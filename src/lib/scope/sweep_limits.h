#pragma once
// Limits, spin steps, texts and field parsing of the sweep group's two length fields.

#include "recordings/recording_kind.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace harvik::scope {

struct IntRange {
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::int64_t clamp(std::int64_t v) const { return v < min ? min : v > max ? max : v; }
    bool operator==(const IntRange&) const = default;
};

// Record length (oscilloscope, frame) or recorder window: 100 ... 262 144 / s, or 500 ... 10 000.
IntRange lengthLimits(RecordingKind mode, int activeAnalogue);
// Pre-trigger: 10 ... min(32 000 / s, length - 10), or 10 ... 100 000 in the recorder.
IntRange preTriggerLimits(RecordingKind mode, int activeAnalogue, std::int64_t length);

// A field's text read against its limits: an empty text is the minimum, a number is clamped;
// `valid` is false (red frame) for text that does not parse or lies outside the limits.
struct FieldValue {
    std::int64_t value = 0;
    bool valid = true;
    bool operator==(const FieldValue&) const = default;
};
FieldValue readLengthField(std::string_view text, const IntRange& limits);

// Spin step of a value: 1 below 20, 2 below 50, 5 below 100, and for 100 and more ten times
// the step of value / 10. The page step is ten steps.
std::int64_t lengthStep(std::int64_t value);

// A spin press: a value off the step grid snaps to the neighbouring multiple in the direction
// of the press, otherwise moves one step (or `steps`); the result is clamped.
std::int64_t spinLength(std::int64_t value, int direction, const IntRange& limits, int steps = 1);

// The hints of the length fields and their duration labels.
std::string preTriggerHint(const IntRange& limits);
std::string lengthHint(RecordingKind mode, const IntRange& limits);
std::string lengthLabelHint(RecordingKind mode);
inline constexpr const char* kPreTriggerLabelHint =
    "Длительность пре-триггера (интервал времени от начала развертки до момента синхронизации)";

// The schematic picture of the sweep, e.g. "TIME_OSC_TRIGGER_ANALOG_ABS_RISING".
std::string sweepPictureName(RecordingKind mode, bool triggerOn, bool logicSource, bool absolute,
                             bool rising);

} // namespace harvik::scope
