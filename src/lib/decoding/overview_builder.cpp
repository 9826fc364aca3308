/*
 * Decodes a stream recording block by block and appends each block to a MinMaxOverview, with the
 * positions first and input L last. build and catchUp both resolve first how many samples the
 * decoder can deliver, then pass a range to appendRange. appendRange always resumes at the
 * overview's current sample count, so repeated calls carry on without decoding anything twice.
 * catchUp stops short of the samples that an L-analogue stream may still change.
 */
#include "decoding/overview_builder.h"

#include "decoding/decode_kernels.h"
#include "decoding/decode_samples.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace harvik {
namespace {

// Samples per channel the decoder sees in the source: as the header says, or `recorded` when
// given, but never more than the source holds. A header the decoder refuses is an error.
Result<std::uint64_t> decodableSamples(const StreamAcqSettings& h, StreamSource& source,
                                       std::uint64_t recorded) {
    if (auto valid = validate(h); !valid)
        return valid.failure();
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.TotalOverride = recorded;
    r.RangeMode = SampleRangeMode::LastCount;
    r.To = std::numeric_limits<std::int64_t>::max();
    // A failed range resolution yields 0 samples rather than an error, so nothing is appended.
    return resolveRange(r).ok() ? r.Last : std::uint64_t{0};
}

} // namespace

Result<std::uint64_t> overviewSamples(const StreamAcqSettings& settings, StreamSource& source) {
    return decodableSamples(settings, source, 0);
}

unsigned overviewSeriesCount(const StreamAcqSettings& settings) {
    // One series per active position, plus one for input L.
    return settings.ActiveCount + 1u;
}

OverviewBuilder::OverviewBuilder(const StreamAcqSettings& settings, MinMaxOverview& overview)
    : settings_(settings), overview_(overview) {}

Status OverviewBuilder::build(StreamSource& source, std::stop_token stop,
                              const OverviewProgress& progress) {
    const auto total = overviewSamples(settings_, source);
    if (!total)
        return total.failure();
    return appendRange(source, *total, *total, stop, progress);
}

Status OverviewBuilder::catchUp(StreamSource& source, std::uint64_t recordedSamples) {
    if (recordedSamples == 0)
        return {};
    const auto total = decodableSamples(settings_, source, recordedSamples);
    if (!total)
        return total.failure();
    const StreamShape shape = streamShape(settings_, *total);
    // lGroup is nonzero only for an L-analogue stream. Other streams append everything decoded.
    const std::uint64_t settled = shape.lGroup != 0 ? lAnalogueSettledSamples(shape) : *total;
    return appendRange(source, *total, settled, {}, {});
}

Status OverviewBuilder::appendRange(StreamSource& source, std::uint64_t total, std::uint64_t end,
                                    const std::stop_token& stop, const OverviewProgress& progress) {
    const unsigned n = settings_.ActiveCount;
    std::vector<double> block;
    std::vector<std::uint8_t> lStates;
    SampleRequest r;
    r.Settings = &settings_;
    r.Source = &source;
    r.TotalOverride = total;
    // The stop request is checked only before each block, so a block that has started is always
    // appended.
    for (std::uint64_t from = overview_.samples(); from < end && !stop.stop_requested();) {
        // With 100000 samples left, the blocks are 65536 and then 34464.
        const std::uint64_t count = std::min(end - from, kBlockSamples);
        // Positions first, then input L as the last series, all `count` apart.
        block.resize((n + 1) * count);
        lStates.resize(count);
        r.From = static_cast<std::int64_t>(from);
        r.To = static_cast<std::int64_t>(from + count);
        // The decoder fills only the position part. The L states arrive as bytes in lStates and
        // are copied in afterwards, each byte becoming a double.
        const std::span<double> values(block.data(), n * count);
        if (auto decoded = DecodeSamples(r, SampleOutput{values, lStates}); !decoded)
            return decoded;
        std::copy(lStates.begin(), lStates.end(), block.begin() + n * count);
        overview_.append(block, count);
        from += count;
        if (progress)
            progress(from, end);
    }
    return {};
}

} // namespace harvik
