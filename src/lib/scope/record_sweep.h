#pragma once
// The sweep and trigger settings an opened recording brings back when the read modes let its
// acquisition settings through: the rate, the length and pre-trigger of its mode group, the
// trigger, and the mode of its kind.

#include "recordings/recording_kind.h"
#include "recordings/signal_record.h"
#include "scope/sweep_settings.h"

namespace harvik::scope {

// The mode a recording of this kind was made in.
RecordingKind modeOfKind(RecordingKind kind);

// Sets the rate (when the recording has one), the length pair of the recording's mode group
// (the other group keeps its values), the trigger switch, edge, kind, channel and both levels
// (a differential level that does not parse keeps the current one) and the mode.
void applyRecordSweep(const RecordingValues& values, RecordingKind kind, SweepSettings& sweep);

} // namespace harvik::scope
