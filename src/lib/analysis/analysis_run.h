#pragma once
// A run of the ignition analysis over a recording, block by block, with the result-list lines
// around it. The same run serves the analyse-now case (advanceTo the whole recording, with
// progress and a stop request) and the live case (advanceTo the new total at every new-data
// notification of a recorder run, finish when recording stops).
//
//     MemorySampleReader reader(...);            // or StreamSampleReader over a recording
//     AnalysisRun run(setup, reader);
//     Status ok = run.advanceTo(reader.available(), stop, progress);
//     run.finish();
//     show(run.lines()); draw(run.analysis().events(), run.analysis().cycles());
//
// When the learnt polarity says the data are inverted, the run starts again from the first
// sample with the used channels negated; this needs the samples again, so they are read
// through a reader rather than pushed.

#include "analysis/messages.h"
#include "analysis/spark_analysis.h"
#include "util/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace harvik::analysis {

// Samples [first, first + count) of the channels the run uses.
struct ChannelBlock {
    std::vector<double> negative;   // physical units
    std::vector<double> positive;   // empty unless TwoChannels
    std::vector<std::uint8_t> sync; // input L codes; empty when not read
};

class SampleReader {
public:
    virtual ~SampleReader() = default;
    // Samples per channel readable now.
    virtual std::uint64_t available() = 0;
    // Fills `out` with count samples from first; an error carries nothing to show (the run
    // shows its own read-failure line).
    [[nodiscard]] virtual Status read(std::uint64_t first, std::uint64_t count,
                                      ChannelBlock& out) = 0;
};

// Samples already in memory (tests, benchmarks, or a caller that decodes itself).
class MemorySampleReader final : public SampleReader {
public:
    MemorySampleReader(std::span<const double> negative, std::span<const double> positive,
                       std::span<const std::uint8_t> sync)
        : negative_(negative), positive_(positive), sync_(sync) {}
    std::uint64_t available() override { return negative_.size(); }
    Status read(std::uint64_t first, std::uint64_t count, ChannelBlock& out) override;

private:
    std::span<const double> negative_, positive_;
    std::span<const std::uint8_t> sync_;
};

inline constexpr std::uint64_t kBlockSamples = 131072;
// A once-run over this many samples or more shows a progress dialog.
inline constexpr std::uint64_t kProgressFromSamples = 1000001;

// Called after every block with the samples done and the total.
using AnalysisProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The time of day for the start and end lines.
std::string timeOfDayNow();

class AnalysisRun {
public:
    AnalysisRun(const AnalysisSetup& setup, SampleReader& reader,
                std::uint64_t blockSamples = kBlockSamples,
                std::function<std::string()> timeOfDay = timeOfDayNow);

    // Analyses the samples up to `total` in blocks. Stops early, without error, when a stop
    // is requested. A read failure ends the run with its line and returns the error.
    Status advanceTo(std::uint64_t total, std::stop_token stop = {},
                     const AnalysisProgress& progress = {});
    // The end of the data: the last assignments, the no-cycle line, the end line.
    void finish();

    const SparkAnalysis& analysis() const { return *analysis_; }
    // The result-list lines so far: the start line, the run's warnings, then at the end the
    // no-cycle and end lines.
    ResultLines lines() const;
    bool inverted() const { return inverted_; }
    bool finished() const { return finished_; }

private:
    void restartInverted();

    AnalysisSetup setup_;
    SampleReader& reader_;
    std::uint64_t blockSamples_;
    std::function<std::string()> timeOfDay_;
    std::unique_ptr<SparkAnalysis> analysis_;
    ChannelBlock block_;
    std::uint64_t done_ = 0;
    ResultLines lines_;   // the start line and the inversion warning
    ResultLines closing_; // a failure, the no-cycle line and the end line
    bool inverted_ = false;
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace harvik::analysis
