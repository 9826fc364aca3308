#pragma once
// Cutting a recording to a section (the selection or the visible window) when it is saved:
// which samples are kept, and how the values, the ruler and the data headers change.

#include "recordings/hk_ruler.h"
#include "recordings/recording_kind.h"
#include "recordings/signal_record.h"
#include "recordings/stream_acq_settings.h"
#include "recordings/sweep.h"
#include "util/result.h"

#include <cstdint>

namespace harvik {

// Samples [first, first + count) of every channel; first and count are even.
struct SampleCut {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    bool operator==(const SampleCut&) const = default;
};

// The section of `samples` samples per channel between two fractions of the record (clamped
// to 0 ... 1): each end is Round(samples x fraction) with its lowest bit cleared. An empty
// section fails with the too-small message.
Result<SampleCut> cutRange(std::uint64_t samples, double startFraction, double endFraction);

// The view values of the cut recording: it spans SigMin = 0 to SigMax = (count - 1) / rate
// and is shown whole at zoom 1:1; a recorder's window is kept within it.
RecordingValues cutValues(const RecordingValues& values, RecordingKind kind, SampleCut cut,
                          double rate);

// The ruler of the cut recording: its ends and its second mark array, recomputed from the
// ends and the marks as held, are moved into the section's frame:
// (P - startFraction) / cutWinLen x (SigMax - SigMin) / (SigMax' - SigMin').
RulerRecord cutRuler(const RulerRecord& ruler, double startFraction, const RecordingValues& whole,
                     const RecordingValues& cut);

// The sweep of the section: Length = count, PreTrigger = 0, its samples. Fails when the
// sweep's buffer does not hold the section.
Result<Sweep> cutSweep(const Sweep& sweep, SampleCut cut);

struct StreamCut {
    StreamAcqSettings header;     // RecordedBytes and RecordedSamples of the section
    std::uint64_t byteOffset = 0; // where the section's bytes begin in the stream
};

// The stream of the section: it starts at byte Round(1.5 x ActiveCount x first) and holds
// Round(1.5 x ActiveCount x count) + 2 bytes. An input-L-analogue stream gets the phase that
// keeps its L samples where they were.
StreamCut cutStream(const StreamAcqSettings& header, SampleCut cut);

} // namespace harvik
