#pragma once
// Fills a MinMaxOverview from a recorded stream: once for a whole recording (in the background,
// at disk speed, stoppable, with progress), or bit by bit while a run writes its stream.
//
// The overview holds the decoded values in volts (calibration only; sensor scaling and inversion
// are linear and applied to the minima and maxima by the reader, see scaledMinMax), one series
// per position in Order, then input L (0/1, or the 8-bit L sample of an L-analogue stream).

#include "decoding/minmax_overview.h"
#include "decoding/stream_source.h"
#include "recordings/stream_acq_settings.h"
#include "util/result.h"

#include <cstdint>
#include <functional>
#include <stop_token>

namespace harvik {

// Series of a stream recording's overview: its positions and input L.
unsigned overviewSeriesCount(const StreamAcqSettings& settings);

// Samples the overview of a whole recording covers: the header's RecordedSamples, or fewer when
// the source holds fewer; an error when the decoder refuses the header.
Result<std::uint64_t> overviewSamples(const StreamAcqSettings& settings, StreamSource& source);

// Samples done and samples in all, after every block.
using OverviewProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

class OverviewBuilder {
public:
    // Samples decoded per block.
    static constexpr std::uint64_t kBlockSamples = 1 << 16;

    // The header must outlive the builder; the overview must have overviewSeriesCount series.
    OverviewBuilder(const StreamAcqSettings& settings, MinMaxOverview& overview);

    // Decodes from overview.samples() to the end of the recording (the header's RecordedSamples,
    // or what the source holds) and appends it block by block. A stop request ends the work
    // after the current block with what is done so far kept (not an error); a decoding failure
    // returns its message.
    [[nodiscard]] Status build(StreamSource& source, std::stop_token stop = {},
                               const OverviewProgress& progress = {});

    // Live run: appends the samples of [overview.samples(), recordedSamples) that later data
    // cannot change. In an L-analogue stream the L state of the last samples waits for the next
    // L sample, so up to a group of pairs stays behind until more arrives or build() ends the
    // recording.
    [[nodiscard]] Status catchUp(StreamSource& source, std::uint64_t recordedSamples);

private:
    Status appendRange(StreamSource& source, std::uint64_t total, std::uint64_t end,
                       const std::stop_token& stop, const OverviewProgress& progress);

    const StreamAcqSettings& settings_;
    MinMaxOverview& overview_;
};

} // namespace harvik
