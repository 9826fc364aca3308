#pragma once
// The general parameters of a signal: maximum, minimum, mean, RMS of the variable part, and for
// pulse trains the frequency, duty cycle and pulse length found with a debounced hysteresis.
// Two passes over the samples, each fed in blocks of any size, so that a series in memory (one
// block) and a recording read block by block give the same results: the first pass takes the
// levels, the second walks the edges with the threshold the levels give.

#include "util/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace harvik::chart {

enum class ImpLevel : std::uint8_t { ilHi, ilLo }; // which level counts as the pulse

// Samples a level must hold before an edge counts.
inline constexpr int kDebounceSamples = 3;
// The hysteresis about the threshold, in units of the AC value.
inline constexpr double kHysteresisAc = 0.2;

// The levels of a signal; all NaN without samples.
struct SignalLevels {
    double Maximum;
    double Minimum;
    double Mean;
    double AC; // sqrt of the mean squared deviation from the mean
    std::uint64_t Count = 0;
};

// The first pass: extremes, sum and squared deviations, block by block (each block's deviations
// about its own mean, merged exactly, so that one block gives the plain two-pass sums).
class LevelAccumulator {
public:
    void add(std::span<const double> y);
    SignalLevels levels() const;

private:
    std::uint64_t count_ = 0;
    double maximum_ = 0;
    double minimum_ = 0;
    double sum_ = 0;
    double squares_ = 0; // squared deviations from the mean of the samples so far
};

// Where the edges are searched: the threshold, the hysteresis on either side of it and the
// samples a level must hold.
struct EdgeSetup {
    double Threshold = 0;
    double Band = 0;
    int Debounce = kDebounceSamples;
};

// The threshold for a signal's levels: the mean, or for a pulse-like signal (range above five
// AC values) the mean moved toward the rare level, kept an AC value inside the range.
EdgeSetup edgeSetup(const SignalLevels& levels);

// Confirmed level changes, as sums of the sample distances between consecutive edges.
struct EdgeTally {
    double HighSum = 0;
    double LowSum = 0;
    std::uint64_t HighCount = 0;
    std::uint64_t LowCount = 0;
};

// The second pass: the hysteresis walk, continued from one block to the next. High when a
// sample lies above Threshold + Band, low below Threshold - Band; a level counts once it held
// for more than Debounce samples after the other level did, and the edge lies halfway between
// the last sample of the old level and the first of the new one.
class EdgeWalker {
public:
    explicit EdgeWalker(EdgeSetup setup) : setup_(setup) {}
    void add(std::span<const double> y);
    const EdgeTally& tally() const { return tally_; }

private:
    void edge(std::uint64_t at, bool rising);

    EdgeSetup setup_;
    EdgeTally tally_;
    std::uint64_t index_ = 0;    // of the next sample
    std::uint64_t previous_ = 0; // the previous edge, 0 before the first
    std::int64_t highRun_ = 0;   // high samples of the current high run
    std::int64_t lowRun_ = 0;    // low samples of the current low run
    std::optional<std::uint64_t> firstHigh_;
    std::optional<std::uint64_t> firstLow_;
    std::uint64_t lastHigh_ = 0; // follows the high samples while no low run counts
    std::uint64_t lastLow_ = 0;  // follows the low samples while no high run counts
};

// What the edges tell, with dt seconds between samples; missing where there is no value: no
// pulse length without an edge of the pulse's kind, no frequency and duty cycle without both
// kinds, nothing in seconds or hertz unless dt > 0.
struct PulseTiming {
    std::optional<double> Frequency; // Hz
    std::optional<double> Duty;      // per cent
    std::optional<double> Pulse;     // seconds
};
PulseTiming pulseTiming(const EdgeTally& tally, double dt, ImpLevel level);

struct SignalStats {
    SignalLevels Levels;
    PulseTiming Timing;
};

// Samples [first, first + count) of `columns` signals, column by column: sample first + i of
// column c goes to out[c x count + i].
using BlockReader =
    std::function<Status(std::uint64_t first, std::uint64_t count, std::span<double> out)>;
// May change the edge setup from the levels of the first pass.
using EdgeSetupHook = std::function<void(const SignalLevels&, EdgeSetup&)>;

struct SignalStatsRequest {
    std::uint64_t From = 0;
    std::uint64_t To = 0;         // after the last sample
    unsigned Columns = 1;         // signals per block the reader gives
    std::vector<unsigned> Wanted; // the columns measured, in the order of the results
    double Dt = 0;
    ImpLevel Level = ImpLevel::ilHi;
    bool Timing = true; // the second pass (frequency, duty cycle, pulse length)
    EdgeSetupHook Hook;
    std::uint64_t BlockSamples = 65536;
};

// Both passes over the blocks of [From, To), one result per wanted column. A stop request
// between blocks gives Error::cancelled(); a read failure its error.
Result<std::vector<SignalStats>> blockSignalStats(const BlockReader& read,
                                                  const SignalStatsRequest& request,
                                                  std::stop_token stop = {});

} // namespace harvik::chart
