/*
 * Turns a sample request into decoded values. plan validates the settings, caps the total at what
 * the source holds, and writes the resolved range into First, Last and Count on the request
 * itself. DecodeSamples then combines calibration, sensor and inversion into coefficients,
 * prepares the source up to the end of the whole range, and decodes it window by window through
 * the plain or L-analogue kernel. Values are laid out by position, Count per position, which
 * ValuesIndexOfChannel mirrors.
 */
#include "decoding/decode_samples.h"

#include "decoding/decode_kernels.h"
#include "decoding/frame_decoder.h"
#include "decoding/messages.h"
#include "decoding/stream_layout.h"
#include "recordings/messages.h"
#include "recordings/sensor_conversion.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace harvik {
namespace {

// Stream bytes read per window; a window covers whole frames of any channel count.
constexpr std::uint64_t kWindowBytes = 64 * 1024;
// Fraction ranges are widened by this many samples each way.
constexpr double kFractionWidening = 10;

Error processDataError() {
    return Error::format(std::string(kProcessDataMessage));
}

struct RangeEnds {
    std::int64_t first = 0, last = 0;
};

// Reversed ends are swapped before clamping: {120, 50} with total 100 gives {50, 100}.
RangeEnds clampedRange(RangeEnds r, std::int64_t total) {
    if (r.first > r.last)
        std::swap(r.first, r.last);
    return {std::clamp<std::int64_t>(r.first, 0, total),
            std::clamp<std::int64_t>(r.last, 0, total)};
}

// Fraction f of the total, rounded, moved by `shift` samples and kept within [0, total].
std::int64_t fractionEnd(double f, std::int64_t total, double shift) {
    // Example: total 1000 with fractions 0.25 and 0.5 gives 240 and 510 after widening by 10 each
    // way.
    const double at = roundEven(static_cast<double>(total) * f) + shift;
    return static_cast<std::int64_t>(std::clamp(at, 0.0, static_cast<double>(total)));
}

// Non-finite fractions fail at once. LastCount reads To as a count from the end: total 1000 and To
// 300 give [700, 1000). A negative count clamps to 0 and gives an empty range, which plan rejects.
Result<RangeEnds> requestedRange(const SampleRequest& r, std::int64_t total) {
    switch (r.RangeMode) {
    case SampleRangeMode::Indices:
        return clampedRange({r.From, r.To}, total);
    case SampleRangeMode::Fractions:
        if (!std::isfinite(r.FromFraction) || !std::isfinite(r.ToFraction))
            return Error::badInput(std::string(kEmptyRangeMessage));
        return clampedRange({fractionEnd(r.FromFraction, total, -kFractionWidening),
                             fractionEnd(r.ToFraction, total, kFractionWidening)},
                            total);
    case SampleRangeMode::LastCount:
        return clampedRange({total - std::clamp<std::int64_t>(r.To, 0, total), total}, total);
    }
    return Error::badInput(std::string(kEmptyRangeMessage));
}

// Samples per channel: as the request or the header says, but never more than the source holds.
std::uint64_t totalSamples(const SampleRequest& r) {
    const std::uint64_t present = RecordedSamples(*r.Settings, r.Source->available());
    std::uint64_t total = r.TotalOverride;
    // TotalOverride 0 defers to the header, and a header count of 0 defers to what is present; a
    // header of 5000 with 4200 present gives 4200.
    if (total == 0)
        total = r.Settings->RecordedSamples != 0 ? r.Settings->RecordedSamples : present;
    return std::min(total, present);
}

Result<StreamShape> plan(SampleRequest& r) {
    // Reset first, so every failure below leaves First, Last and Count at 0.
    r.First = r.Last = r.Count = 0;
    if (r.Settings == nullptr || r.Source == nullptr)
        return processDataError();
    if (auto valid = validate(*r.Settings); !valid)
        return valid.failure();
    const StreamShape shape = streamShape(*r.Settings, totalSamples(r));
    auto range = requestedRange(r, static_cast<std::int64_t>(shape.total));
    if (!range)
        return range.failure();
    r.First = static_cast<std::uint64_t>(range->first);
    r.Last = static_cast<std::uint64_t>(range->last);
    r.Count = r.Last - r.First;
    if (r.Count == 0)
        return Error::badInput(std::string(kEmptyRangeMessage));
    return shape;
}

// Calibration, then the channel's sensor (by channel number), then inversion (by position).
Coefficients coefficientsOf(const SampleRequest& r) {
    const StreamAcqSettings& h = *r.Settings;
    PositionConversions sensors{};
    for (std::size_t m = 0; m < h.ActiveCount; ++m) {
        const std::uint8_t channel = h.Order[m];
        // A sensor gain of 0 means no sensor for that channel; that position's entry stays
        // value-initialized.
        if (r.SensorGain[channel] != 0)
            sensors[m] = {r.SensorGain[channel], r.SensorOffset[channel]};
    }
    const StreamAcqSettings scaled = withSensorConversion(h, sensors);
    Coefficients c{scaled.Gain1, scaled.Offset1, scaled.Gain2, scaled.Offset2};
    for (std::size_t m = 0; m < h.ActiveCount; ++m) {
        // Negating gain and offset of both pairs negates the decoded value, whichever pair
        // applies.
        if (r.Invert[m] != 0) {
            for (PositionValues* values : {&c.gain1, &c.offset1, &c.gain2, &c.offset2})
                (*values)[m] = -(*values)[m];
        }
    }
    return c;
}

// The pairs a window for samples [s0, s1) must hold.
struct PairSpan {
    std::uint64_t first = 0, last = 0;

    std::uint64_t firstByte() const { return kStepBytes * first; }
    // The extra kPairReachBytes keep the trailing bytes the last pair still reads inside the
    // window.
    std::uint64_t byteCount() const { return kStepBytes * (last - first) + kPairReachBytes; }
};

PairSpan pairsFor(const StreamShape& shape, std::uint64_t s0, std::uint64_t s1) {
    const std::uint64_t n = shape.channels;
    // s0 * n is the first value of sample s0 and s1 * n - 1 the last value of sample s1 - 1, since
    // values are interleaved n per sample. For L-analogue streams the min stops the lookback at
    // pair 0, and lastPair caps the lookahead.
    PairSpan span{pairOfValue(s0 * n), pairOfValue(s1 * n - 1)};
    if (shape.lGroup != 0) {
        span.first -= std::min(span.first, lAnalogueLookback(shape));
        span.last = std::min(shape.lastPair(), span.last + lAnalogueLookahead(shape));
    }
    return span;
}

} // namespace

StreamShape streamShape(const StreamAcqSettings& h, std::uint64_t total) {
    StreamShape shape;
    shape.channels = h.ActiveCount;
    shape.total = total;
    if (lAnalogue(h)) {
        // Bits 2-7 of the logic word: the phase the trigger search found. Pair k carries an L
        // sample when (k - phase + 1) is a multiple of the group.
        const std::uint64_t phase = (h.LogicWord >> 2) & 0x3F;
        shape.lGroup = lGroup(h);
        // Adding lGroup before subtracting 1 keeps the unsigned sum from wrapping at phase 0.
        // Phase 0 and group 4 give residue 3, so pairs 3, 7, 11 carry L.
        shape.lResidue = (phase + shape.lGroup - 1) % shape.lGroup;
    }
    return shape;
}

Status resolveRange(SampleRequest& request) {
    // Only fills in the request's range; no stream bytes are prepared or viewed.
    auto shape = plan(request);
    if (!shape)
        return shape.failure();
    return {};
}

Status DecodeSamples(SampleRequest& r, SampleOutput output) {
    auto planned = plan(r);
    if (!planned)
        return planned.failure();
    const StreamShape& shape = *planned;
    const unsigned n = shape.channels;
    // Values need Count per position, n x Count in all; L states are optional but, when given,
    // need Count entries.
    if (output.Values.size() / n < r.Count ||
        (!output.LStates.empty() && output.LStates.size() < r.Count))
        return Error::internal(std::string(kOutputTooSmallMessage));

    const PairSpan whole = pairsFor(shape, r.First, r.Last);
    // The whole byte range is prepared once, before any window is viewed.
    if (auto ready = r.Source->prepare(whole.firstByte() + whole.byteCount()); !ready)
        return ready;

    const Coefficients c = coefficientsOf(r);
    const LaneCoefficients lanes = laneCoefficients(c, n);
    const OutputRows rows{output.Values.data(), r.Count, r.First,
                          output.LStates.empty() ? nullptr : output.LStates.data()};
    // Samples per window: kWindowBytes over kStepBytes x n, at least 1, doubled so it is even. If
    // the quotient were 100, chunk would be 200, and a range from sample 7 decodes as [7, 200),
    // [200, 400) and so on.
    const std::uint64_t chunk = 2 * std::max<std::uint64_t>(1, kWindowBytes / (kStepBytes * n));
    for (std::uint64_t s0 = r.First, s1 = 0; s0 < r.Last; s0 = s1) {
        // After the first window every window starts on a frame.
        s1 = std::min(r.Last, s0 - s0 % 2 + chunk);
        const PairSpan pairs = pairsFor(shape, s0, s1);
        auto bytes = r.Source->view(pairs.firstByte(), pairs.byteCount());
        if (!bytes)
            return bytes.failure();
        const StreamWindow window{*bytes, pairs.first};
        if (shape.lGroup != 0)
            decodeLAnalogueSamples(window, shape, c, lanes, s0, s1, rows);
        else
            decodePlainSamples(window, n, c, lanes, s0, s1, rows);
    }
    return {};
}

Status DecodeSamples(SampleRequest& r, DecodedSamples& output) {
    // Cleared first, so every failure returns empty vectors; L states are always sized here, so
    // they are always decoded.
    output.Values.clear();
    output.LStates.clear();
    auto planned = plan(r);
    if (!planned)
        return planned.failure();
    // Allocation failures, including counts too large for a vector, become the same internal error
    // as a short output.
    try {
        output.Values.resize(r.Count * planned->channels);
        output.LStates.resize(r.Count);
    } catch (const std::bad_alloc&) {
        return Error::internal(std::string(kOutputTooSmallMessage));
    } catch (const std::length_error&) {
        return Error::internal(std::string(kOutputTooSmallMessage));
    }
    auto decoded = DecodeSamples(r, SampleOutput{output.Values, output.LStates});
    if (!decoded) {
        output.Values.clear();
        output.LStates.clear();
    }
    return decoded;
}

unsigned PositionOfChannel(unsigned channel, const SampleRequest& request) {
    // Returns 0 without settings or when the channel is not active, the same as position 0. The
    // scan stops at kAnalogueChannels even if ActiveCount is larger.
    if (request.Settings == nullptr)
        return 0;
    const StreamAcqSettings& h = *request.Settings;
    const std::size_t count = std::min<std::size_t>(h.ActiveCount, kAnalogueChannels);
    for (std::size_t m = 0; m < count; ++m) {
        if (h.Order[m] == channel)
            return static_cast<unsigned>(m);
    }
    return 0;
}

std::uint64_t ValuesIndexOfChannel(unsigned channel, const SampleRequest& request) {
    // Start of the channel's row in the position-major values of DecodeSamples.
    return PositionOfChannel(channel, request) * request.Count;
}

} // namespace harvik
