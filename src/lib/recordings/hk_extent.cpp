/*
 * Works out how a saved section of a recording is cut. cutRange turns two fractions into an even
 * sample range, and the other functions rebuild the view values, ruler, sweep and stream header
 * for that range. cutRange must run first, since every later step takes its SampleCut, and
 * cutRuler needs both the whole values and those from cutValues.
 */
#include "recordings/hk_extent.h"

#include "recordings/hk_format.h"
#include "recordings/messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace harvik {
namespace {

constexpr std::uint16_t kPhaseMask = 0x00FC; // bits 2-7 of LogicWord
constexpr int kPhaseShift = 2;

// A non-finite fraction counts as 0; with 1000 samples and 0.333, the product 333 loses its lowest
// bit and gives 332.
std::uint64_t evenIndex(std::uint64_t samples, double fraction) {
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const auto index =
        static_cast<std::uint64_t>(roundEven(static_cast<double>(samples) * clamped));
    return index & ~std::uint64_t{1};
}

// With 4 active channels and 100 samples this is 600 bytes.
std::uint64_t streamBytesFor(std::uint8_t activeCount, std::uint64_t samples) {
    return static_cast<std::uint64_t>(roundEven(1.5 * activeCount * static_cast<double>(samples)));
}

} // namespace

Result<SampleCut> cutRange(std::uint64_t samples, double startFraction, double endFraction) {
    const std::uint64_t first = evenIndex(samples, startFraction);
    const std::uint64_t end = evenIndex(samples, endFraction);
    // With 10 samples, 0.3 and 0.32 both give 2, so the section fails as empty. Because both ends
    // are even, a section that passes holds at least 2 samples, which keeps count - 1 above zero
    // in cutValues.
    if (end <= first)
        return Error::badInput(std::string(kSectionTooSmallMessage));
    return SampleCut{first, end - first};
}

RecordingValues cutValues(const RecordingValues& values, RecordingKind kind, SampleCut cut,
                          double rate) {
    RecordingValues v = values;
    const double span = static_cast<double>(cut.count - 1) / rate;
    v.SigMin = 0;
    v.SigMax = span;
    v.WinStr = 0;
    v.WinLen = 1;
    if (kind == RecordingKind::Recorder) {
        v.SigLenRec = std::min(span, values.SigLenRec);
        // With WindowRec 500 and a 1000-sample cut the window is 499 / 999, about 0.4995; a window
        // longer than the cut clamps to 1.
        const double window =
            (static_cast<double>(values.WindowRec) - 1) / static_cast<double>(cut.count - 1);
        v.WinLen = std::clamp(window, 0.0, 1.0);
    }
    v.ZoomIndex = kZoomIndexOneToOne;
    v.totalRunTime = static_cast<double>(cut.count) / rate / 86400.0;
    return v;
}

RulerRecord cutRuler(const RulerRecord& ruler, double startFraction, const RecordingValues& whole,
                     const RecordingValues& cut) {
    // With the whole record spanning 0 to 10, the cut spanning 0 to 2 and WinLen 1, the factor is
    // 5, so position 0.3 with startFraction 0.2 moves to 0.5.
    const double factor = (whole.SigMax - whole.SigMin) / (cut.SigMax - cut.SigMin) / cut.WinLen;
    const auto moved = [&](double p) {
        return (p - startFraction) * factor;
    };
    RulerRecord r = ruler;
    r.startPosition = moved(ruler.startPosition);
    r.endPosition = moved(ruler.endPosition);
    r.normalisedMarks.resize(ruler.marks.size());
    std::transform(ruler.marks.begin(), ruler.marks.end(), r.normalisedMarks.begin(), moved);
    return r;
}

Result<Sweep> cutSweep(const Sweep& sweep, SampleCut cut) {
    const std::uint64_t stepBytes = 2ull * sweep.header.GroupSize;
    const std::uint64_t from = stepBytes * cut.first;
    const std::uint64_t bytes = stepBytes * cut.count;
    // Written as bytes > size - from so that from + bytes cannot overflow before the check.
    if (from > sweep.samples.size() || bytes > sweep.samples.size() - from)
        return Error::format(std::string(kProcessDataMessage));
    Sweep out{sweep.header, {}};
    out.header.Length = static_cast<std::uint32_t>(cut.count);
    out.header.PreTrigger = 0;
    out.header.TotalBytes = static_cast<std::uint32_t>(bytes);
    out.samples.assign(sweep.samples.begin() + static_cast<std::ptrdiff_t>(from),
                       sweep.samples.begin() + static_cast<std::ptrdiff_t>(from + bytes));
    return out;
}

StreamCut cutStream(const StreamAcqSettings& header, SampleCut cut) {
    StreamCut out{header, streamBytesFor(header.ActiveCount, cut.first)};
    out.header.RecordedBytes =
        static_cast<std::uint32_t>(streamBytesFor(header.ActiveCount, cut.count) + 2);
    out.header.RecordedSamples = static_cast<std::uint32_t>(cut.count);
    const std::int64_t group = lGroup(header);
    if (lAnalogue(header) && group != 0) {
        // The pair at the cut's first byte becomes pair 0: the phase moves back by its index,
        // taken modulo the group so that it stays a phase.
        const std::int64_t phase = (header.LogicWord & kPhaseMask) >> kPhaseShift;
        const std::int64_t pair = static_cast<std::int64_t>(out.byteOffset / 3);
        // C++ % can return a negative value, so the group is added before the second modulo: phase
        // 1, pair 6 and group 4 give -5 % 4 = -1, which becomes 3.
        const std::int64_t moved = ((phase - pair) % group + group) % group;
        out.header.LogicWord = static_cast<std::uint16_t>((header.LogicWord & ~kPhaseMask) |
                                                          ((moved << kPhaseShift) & kPhaseMask));
    }
    return out;
}

} // namespace harvik
