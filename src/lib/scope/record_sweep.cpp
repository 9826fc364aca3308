/*
 * Copies an opened recording's rate, lengths, pre-trigger and trigger values into the sweep
 * settings, choosing the recorder or oscilloscope length pair by the recording's kind.
 */
#include "scope/record_sweep.h"

#include "util/ini_numbers.h"

#include <algorithm>

namespace harvik::scope {

RecordingKind modeOfKind(RecordingKind kind) {
    switch (kind) {
    case RecordingKind::Frames:
        return RecordingKind::Frames;
    case RecordingKind::Recorder:
        return RecordingKind::Recorder;
    case RecordingKind::Oscilloscope:
        break;
    }
    return RecordingKind::Oscilloscope;
}

void applyRecordSweep(const RecordingValues& values, RecordingKind kind, SweepSettings& sweep) {
    // Negative stored counts become 0 before the unsigned cast.
    const auto count = [](std::int32_t v) {
        return static_cast<std::uint32_t>(std::max(v, 0));
    };
    // A rate of zero or below keeps the current rate.
    if (values.Frec > 0)
        sweep.rate = values.Frec;
    sweep.mode = modeOfKind(kind);
    if (isRecorder(sweep.mode)) {
        sweep.windowRec = values.WindowRec;
        sweep.preTriggerRec = count(values.PreTriggerRec);
    } else {
        sweep.recordOsc = values.RecordOsc;
        sweep.preTriggerOsc = count(values.PreTriggerOsc);
    }
    TriggerSettings& t = sweep.trigger;
    t.on = values.Trigger;
    // Both flags are inverted: a zero TriggerEdge means a rising edge, and a zero TriggerType
    // means an absolute level.
    t.rising = !values.TriggerEdge;
    t.absolute = !values.TriggerType;
    t.channel = values.TriggerCh;
    t.absoluteLevel = values.TriggerAbsLev;
    if (const auto level = parseIniDouble(values.TriggerDifLev))
        t.differentialLevel = *level;
}

} // namespace harvik::scope
