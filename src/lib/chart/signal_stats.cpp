#include "chart/signal_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace harvik::chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A signal whose range exceeds this many AC values is a pulse train.
constexpr double kPulseRangeAc = 5;
// The pulse threshold's move away from the mean, in units of the range.
constexpr double kPulseThresholdMove = 0.2;

} // namespace

void LevelAccumulator::add(std::span<const double> y) {
    if (y.empty())
        return;
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    double sum = 0;
    for (double v : y)
        sum += v;
    const auto n = static_cast<double>(y.size());
    const double mean = sum / n;
    double squares = 0;
    for (double v : y)
        squares += (v - mean) * (v - mean);
    if (count_ == 0) {
        maximum_ = *hi;
        minimum_ = *lo;
        squares_ = squares;
    } else {
        // The two sets' deviations about their own means, plus the distance of the means.
        const auto before = static_cast<double>(count_);
        const double delta = mean - sum_ / before;
        squares_ += squares + delta * delta * before * n / (before + n);
        maximum_ = std::max(maximum_, *hi);
        minimum_ = std::min(minimum_, *lo);
    }
    sum_ += sum;
    count_ += y.size();
}

SignalLevels LevelAccumulator::levels() const {
    if (count_ == 0)
        return {kNaN, kNaN, kNaN, kNaN, 0};
    // A constant is its own mean exactly, without the sum's rounding.
    if (maximum_ == minimum_)
        return {maximum_, minimum_, maximum_, 0, count_};
    const auto n = static_cast<double>(count_);
    const double variance = squares_ / n;
    return {maximum_, minimum_, sum_ / n, variance > 0 ? std::sqrt(variance) : 0, count_};
}

EdgeSetup edgeSetup(const SignalLevels& l) {
    const double range = l.Maximum - l.Minimum;
    double threshold = l.Mean;
    if (range > kPulseRangeAc * l.AC && l.AC != 0) {
        // Short pulses from a level the mean lies near: the threshold moves toward the pulses.
        const bool nearMaximum = l.Maximum - l.Mean <= l.Mean - l.Minimum;
        threshold += (nearMaximum ? -1 : 1) * kPulseThresholdMove * range;
        threshold = std::min(std::max(threshold, l.Minimum + l.AC), l.Maximum - l.AC);
    }
    return {threshold, kHysteresisAc * l.AC, kDebounceSamples};
}

void EdgeWalker::edge(std::uint64_t at, bool rising) {
    if (previous_ > 0) {
        // A rising edge ends a low stretch, a falling edge a high one.
        (rising ? tally_.LowSum : tally_.HighSum) +=
            static_cast<double>(at) - static_cast<double>(previous_);
        ++(rising ? tally_.LowCount : tally_.HighCount);
    }
    previous_ = at;
}

void EdgeWalker::add(std::span<const double> y) {
    const double high = setup_.Threshold + setup_.Band;
    const double low = setup_.Threshold - setup_.Band;
    const int debounce = setup_.Debounce;
    for (double v : y) {
        const std::uint64_t i = index_++;
        // In each branch the other level's run is reset before this level's last index is
        // followed: the sample that confirms a level is already that level's last one, so the
        // next edge never lies before this one (a pulse of just over the debounce length).
        if (v > high) {
            firstLow_.reset();
            if (!firstHigh_)
                firstHigh_ = i;
            ++highRun_;
            if (highRun_ > debounce && lowRun_ > debounce)
                edge((lastLow_ + *firstHigh_) / 2, true);
            if (highRun_ > debounce)
                lowRun_ = 0;
            if (lowRun_ == 0)
                lastHigh_ = i;
        } else if (v < low) {
            firstHigh_.reset();
            if (!firstLow_)
                firstLow_ = i;
            ++lowRun_;
            if (lowRun_ > debounce && highRun_ > debounce)
                edge((*firstLow_ + lastHigh_) / 2, false);
            if (lowRun_ > debounce)
                highRun_ = 0;
            if (highRun_ == 0)
                lastLow_ = i;
        }
    }
}

PulseTiming pulseTiming(const EdgeTally& t, double dt, ImpLevel level) {
    PulseTiming out;
    const double meanHigh = t.HighCount > 0 ? t.HighSum / static_cast<double>(t.HighCount) : 0;
    const double meanLow = t.LowCount > 0 ? t.LowSum / static_cast<double>(t.LowCount) : 0;
    const bool high = level == ImpLevel::ilHi;
    const double pulse = high ? meanHigh : meanLow;
    // Duplicate or descending times give no durations.
    const bool timed = dt > 0 && std::isfinite(dt);
    if ((high ? t.HighCount : t.LowCount) > 0 && timed)
        out.Pulse = dt * pulse;
    const double period = meanHigh + meanLow;
    if (t.HighCount > 0 && t.LowCount > 0 && period > 0) {
        out.Duty = pulse * 100 / period;
        if (timed)
            out.Frequency = 1 / (dt * period);
    }
    return out;
}

Result<std::vector<SignalStats>>
blockSignalStats(const BlockReader& read, const SignalStatsRequest& request, std::stop_token stop) {
    const std::size_t wanted = request.Wanted.size();
    for (unsigned column : request.Wanted)
        if (column >= request.Columns)
            return Error::internal("a signal outside the blocks read");
    const std::uint64_t total = request.To > request.From ? request.To - request.From : 0;
    const std::uint64_t blockSamples = std::max<std::uint64_t>(request.BlockSamples, 1);
    std::vector<double> block(request.Columns * std::min(blockSamples, total));
    // Every block of the range once, each wanted column of it handed to `take`.
    const auto pass = [&](const auto& take) -> Status {
        for (std::uint64_t first = request.From; first < request.To;) {
            if (stop.stop_requested())
                return Error::cancelled();
            const std::uint64_t rows = std::min(blockSamples, request.To - first);
            const std::span<double> out(block.data(), request.Columns * rows);
            if (Status got = read(first, rows, out); !got)
                return got;
            for (std::size_t w = 0; w < wanted; ++w)
                take(w, std::span<const double>(out.subspan(request.Wanted[w] * rows, rows)));
            first += rows;
        }
        return {};
    };

    std::vector<LevelAccumulator> levels(wanted);
    if (Status first = pass([&](std::size_t w, auto y) { levels[w].add(y); }); !first)
        return first.failure();
    std::vector<SignalStats> stats(wanted);
    for (std::size_t w = 0; w < wanted; ++w)
        stats[w].Levels = levels[w].levels();
    if (!request.Timing || total == 0)
        return stats;

    std::vector<EdgeWalker> walkers;
    for (const SignalStats& s : stats) {
        EdgeSetup setup = edgeSetup(s.Levels);
        if (request.Hook)
            request.Hook(s.Levels, setup);
        walkers.emplace_back(setup);
    }
    if (Status second = pass([&](std::size_t w, auto y) { walkers[w].add(y); }); !second)
        return second.failure();
    for (std::size_t w = 0; w < wanted; ++w)
        stats[w].Timing = pulseTiming(walkers[w].tally(), request.Dt, request.Level);
    return stats;
}

} // namespace harvik::chart
