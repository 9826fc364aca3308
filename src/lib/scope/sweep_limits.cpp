/*
 * Sets the limits, steps, parsing and hint texts for the sweep length and pre-trigger fields. The
 * oscilloscope's limits shrink with the number of slots the active analogue channels take. The
 * recorder's are fixed.
 */
#include "scope/sweep_limits.h"

#include "scope/number_text.h"
#include "scope/rate_table.h"
#include "util/ini_numbers.h"

#include <algorithm>
#include <array>

namespace harvik::scope {
namespace {

constexpr std::int64_t kOscMinLength = 100;
constexpr std::int64_t kOscMemorySamples = 262144;
constexpr std::int64_t kRecMinWindow = 500;
constexpr std::int64_t kRecMaxWindow = 10000;
constexpr std::int64_t kMinPreTrigger = 10;
constexpr std::int64_t kOscPreTriggerSamples = 32000;
constexpr std::int64_t kRecMaxPreTrigger = 100000;
constexpr std::int64_t kPreTriggerGap = 10;

struct StepRow {
    std::int64_t below;
    std::int64_t step;
};
constexpr std::array<StepRow, 3> kSmallSteps = {{{20, 1}, {50, 2}, {100, 5}}};

// At least one, so a setup with no analogue channel on never divides by zero.
std::int64_t slots(int activeAnalogue) {
    return std::max(slotCount(activeAnalogue), 1);
}

std::string rangeText(const IntRange& limits) {
    return "(" + groupedInteger(limits.min) + "…" + groupedInteger(limits.max) + ")";
}

} // namespace

IntRange lengthLimits(RecordingKind mode, int activeAnalogue) {
    if (isRecorder(mode))
        return {kRecMinWindow, kRecMaxWindow};
    // Memory is shared among slots. For example, 2 slots allow up to 131072 samples.
    return {kOscMinLength, kOscMemorySamples / slots(activeAnalogue)};
}

IntRange preTriggerLimits(RecordingKind mode, int activeAnalogue, std::int64_t length) {
    if (isRecorder(mode))
        return {kMinPreTrigger, kRecMaxPreTrigger};
    // The pre-trigger stays at least 10 samples short of the length. For example, with 2 slots and
    // a length of 1000 the range is 10…990. A length of 15 gives 10…10.
    const std::int64_t top =
        std::min(kOscPreTriggerSamples / slots(activeAnalogue), length - kPreTriggerGap);
    return {kMinPreTrigger, std::max(top, kMinPreTrigger)};
}

FieldValue readLengthField(std::string_view text, const IntRange& limits) {
    // A blank field is accepted as the minimum. Unparsable text gives the minimum marked as not
    // accepted.
    if (trimIniSpace(text).empty())
        return {limits.min, true};
    const auto parsed = parseIniInt(text);
    if (!parsed)
        return {limits.min, false};
    const std::int64_t clamped = limits.clamp(*parsed);
    // Out-of-range input is clamped and marked as not accepted. For example, "50" against
    // 100…262144 gives {100, false}.
    return {clamped, clamped == *parsed};
}

std::int64_t lengthStep(std::int64_t value) {
    // Each factor of ten scales the small-value step. For example, 350 gives 10 × lengthStep(35) =
    // 20, and 1234 gives 100.
    if (value >= 100)
        return 10 * lengthStep(value / 10);
    for (const StepRow& row : kSmallSteps)
        if (value < row.below)
            return row.step;
    return 1;
}

std::int64_t spinLength(std::int64_t value, int direction, const IntRange& limits, int steps) {
    const std::int64_t step = lengthStep(value);
    std::int64_t next = value;
    // Gives a non-negative remainder even for negative values.
    const std::int64_t offGrid = ((value % step) + step) % step;
    if (offGrid != 0)
        next = direction > 0 ? value - offGrid + step : value - offGrid;
    else
        next = value + (direction > 0 ? 1 : -1) * step * std::max(steps, 1);
    return limits.clamp(next);
}

std::string preTriggerHint(const IntRange& limits) {
    return "Задайте длину пре-триггера " + rangeText(limits);
}

std::string lengthHint(RecordingKind mode, const IntRange& limits) {
    return (isRecorder(mode) ? "Задайте длину окна самописца " : "Задайте длину выборки ") +
           rangeText(limits);
}

std::string lengthLabelHint(RecordingKind mode) {
    return isRecorder(mode) ? "Длительность окна самописца" : "Длительность выборки";
}

std::string sweepPictureName(RecordingKind mode, bool triggerOn, bool logicSource, bool absolute,
                             bool rising) {
    // The edge suffix is appended even when the trigger is off.
    std::string name = isRecorder(mode) ? "TIME_REC" : "TIME_OSC";
    if (!triggerOn)
        name += "_NO_TRIGGER";
    else
        name += logicSource ? "_TRIGGER_LOGIC"
                : absolute  ? "_TRIGGER_ANALOG_ABS"
                            : "_TRIGGER_ANALOG_DIF";
    return name + (rising ? "_RISING" : "_FALLING");
}

} // namespace harvik::scope
