/*
 * Finds tooth times in a whole signal held in memory. toothLevels derives a mean and the 10, 20
 * and 30 % levels on each side from all samples, and judges whether the signal is square. Scanner
 * walks the samples in chunks, pairs each positive half-wave with the following negative one into
 * a tooth, and adapts its levels from the accepted teeth. detectTeeth reports progress per chunk,
 * stops early once the engine is judged stopped, and fails when no tooth was found.
 */
#include "analysis/tooth_detector.h"

#include "analysis/messages.h"

#include <cmath>
#include <cstdint>

namespace harvik::analysis {
namespace {

constexpr std::size_t kChunk = 1 << 16;            // samples between progress reports
constexpr double kShortestHalfWaveSeconds = 25e-6; // a half-wave of a tooth lasts longer
constexpr double kStoppedWindowSeconds = 0.075;    // the engine stopped: mostly noise band in it
constexpr double kSquareShare = 0.05;              // Hall: fewer samples between the 20 % levels

// Holds only the samples beyond a 20 % level, so first..last can enclose samples that were never
// added.
struct HalfWave {
    double sum = 0;
    std::int64_t count = 0, first = 0, last = 0;

    bool empty() const { return count == 0; }
    double mean() const { return sum / static_cast<double>(count); }
    void add(std::int64_t j, double v) {
        if (count == 0)
            first = j;
        sum += v;
        ++count;
        last = j;
    }
};

// The weighted centre (weights x − m) of the longest run of samples beyond 75 % of the way from
// m to the half-wave's mean; the middle of the half-wave when that run has no weight.
double centreOf(std::span<const double> x, const HalfWave& h, double m) {
    // For example, m 0 and a mean of 4 give level 3. The scan covers first..last, including
    // samples that were not added to the half-wave.
    const double level = m + 0.75 * (h.mean() - m);
    const bool positive = h.mean() > m;
    std::int64_t bestStart = h.first, bestLength = 0, runStart = 0, runLength = 0;
    for (std::int64_t j = h.first; j <= h.last; ++j) {
        const double v = x[static_cast<std::size_t>(j)];
        if (positive ? v > level : v < level) {
            runStart = runLength == 0 ? j : runStart;
            // Only a strictly longer run replaces the best, so ties keep the earliest one.
            if (++runLength > bestLength) {
                bestLength = runLength;
                bestStart = runStart;
            }
        } else {
            runLength = 0;
        }
    }
    double weight = 0, moment = 0;
    for (std::int64_t j = bestStart; j < bestStart + bestLength; ++j) {
        const double w = x[static_cast<std::size_t>(j)] - m;
        weight += w;
        moment += w * static_cast<double>(j);
    }
    if (weight == 0)
        return static_cast<double>(h.first + h.last) / 2;
    return moment / weight;
}

class Scanner {
public:
    // shortest_ is 25 µs in samples, for example 2.5 at fs 100000, and window_ is 75 ms, 7500
    // samples at that rate.
    Scanner(std::span<const double> x, double fs, const ToothLevels& levels)
        : x_(x), lv_(levels), shortest_(fs * kShortestHalfWaveSeconds),
          window_(static_cast<std::int64_t>(std::nearbyint(fs * kStoppedWindowSeconds))) {}

    // Scans samples [from, to); false once the engine has stopped.
    bool scan(std::int64_t from, std::int64_t to) {
        const double m = lv_.mean;
        for (std::int64_t j = from; j < to; ++j) {
            const double v = x_[static_cast<std::size_t>(j)];
            // inBand_ counts noise-band samples among the last window_ samples. Once a tooth
            // exists, more than two thirds of a full window in the band means the engine stopped.
            inBand_ += inBand(v);
            if (j >= window_)
                inBand_ -= inBand(x_[static_cast<std::size_t>(j - window_)]);
            if (!teeth_.empty() && 3 * inBand_ > 2 * window_)
                return false;
            // Nothing is collected until the signal first drops below low20, so the first positive
            // half-wave taken follows a low.
            armed_ = armed_ || v < lv_.low20;
            if (!armed_)
                continue;
            // Samples between the 20 % levels are skipped and end no half-wave. A high sample
            // after a negative half-wave closes the pair for judging before it starts collecting
            // again.
            if (v > lv_.high20) {
                if (!negative_.empty())
                    judge(m);
                positive_.add(j, v);
            } else if (v < lv_.low20 && !positive_.empty()) {
                negative_.add(j, v);
            }
        }
        return true;
    }

    std::vector<double>& teeth() { return teeth_; }

private:
    bool inBand(double v) const { return v > lv_.noiseLow && v < lv_.noiseHigh; }

    // A positive and the following negative half-wave make a tooth when both last and reach
    // beyond the 30 % levels; otherwise the negative one is dropped.
    void judge(double m) {
        const bool good = static_cast<double>(positive_.count) > shortest_ &&
                          static_cast<double>(negative_.count) > shortest_ &&
                          positive_.mean() > lv_.high30 && negative_.mean() < lv_.low30;
        // On a rejected pair the positive half-wave is kept and goes on collecting, so a weak
        // negative dip cannot split it.
        if (good) {
            // A square signal takes the sample after the positive half-wave's last; otherwise the
            // tooth is the midpoint of both centres, for example centres 100 and 140 give 120.
            addTooth(lv_.square ? static_cast<double>(positive_.last + 1)
                                : (centreOf(x_, positive_, m) + centreOf(x_, negative_, m)) / 2);
            adapt(m);
            positive_ = {};
        }
        negative_ = {};
    }

    void addTooth(double t) {
        teeth_.push_back(t);
        // A first tooth far before a regular pair is a stray one.
        if (teeth_.size() == 3 && (teeth_[2] - teeth_[1]) * 2 < teeth_[1] - teeth_[0])
            teeth_.erase(teeth_.begin());
    }

    // The levels follow the half-waves' means, clipped at twice their 30 % distance.
    void adapt(double m) {
        double high = positive_.mean(), low = negative_.mean();
        // For example, with m 0, high30 1 and a positive mean of 3 > 2.5, high is clipped to 2.
        // high30 then becomes (0.5*2 + 1)/2 = 1, because each level averages its old value with
        // the new half-wave's share.
        if (high - m > 2.5 * (lv_.high30 - m))
            high = m + 2 * (lv_.high30 - m);
        if (m - low > 2.5 * (m - lv_.low30))
            low = m - 2 * (m - lv_.low30);
        lv_.low30 = (m - 0.5 * (m - low) + lv_.low30) / 2;
        lv_.high30 = (m + 0.5 * (high - m) + lv_.high30) / 2;
        lv_.low20 = (m - 0.2 * (m - low) + lv_.low20) / 2;
        lv_.high20 = (m + 0.2 * (high - m) + lv_.high20) / 2;
    }

    std::span<const double> x_;
    ToothLevels lv_;
    double shortest_;
    std::int64_t window_;
    std::int64_t inBand_ = 0;
    bool armed_ = false;
    HalfWave positive_, negative_;
    std::vector<double> teeth_;
};

} // namespace

ToothLevels toothLevels(std::span<const double> x) {
    ToothLevels lv;
    if (x.empty())
        return lv;
    const double n = static_cast<double>(x.size());
    double sum = 0;
    for (double v : x)
        sum += v;
    const double m = sum / n;
    double deviation = 0;
    for (double v : x)
        deviation += std::fabs(v - m);
    // e = 0.1·(mean absolute deviation − m). Only samples more than e away from m feed the upper
    // and lower means.
    const double e = (deviation / n - m) * 0.1;
    double upperSum = 0, lowerSum = 0;
    std::int64_t upper = 0, lower = 0;
    for (double v : x) {
        if (v > m + e) {
            upperSum += v;
            ++upper;
        }
        if (v < m - e) {
            lowerSum += v;
            ++lower;
        }
    }
    // f and g are the distances from m to the lower and upper means, 0 when a side is empty. The
    // six levels lie at 10, 20 and 30 % of them; for example, g 5 puts the upper 20 % level at m +
    // 1.
    const double f = lower > 0 ? m - lowerSum / static_cast<double>(lower) : 0;
    const double g = upper > 0 ? upperSum / static_cast<double>(upper) - m : 0;
    lv = {m, m - 0.1 * f, m + 0.1 * g, m - 0.2 * f, m + 0.2 * g, m - 0.3 * f, m + 0.3 * g, false};
    std::int64_t between = 0;
    for (double v : x)
        between += v > lv.low20 && v < lv.high20;
    // A square signal has fewer than 5 % of its samples between the 20 % levels, for example fewer
    // than 500 of 10000.
    lv.square = static_cast<double>(between) < kSquareShare * n;
    return lv;
}

Result<std::vector<double>> detectTeeth(std::span<const double> x, double fs,
                                        WorkProgress& progress) {
    Scanner scanner(x, fs, toothLevels(x));
    const auto n = static_cast<std::int64_t>(x.size());
    for (std::int64_t from = 0; from < n; from += kChunk) {
        const std::int64_t to = std::min<std::int64_t>(n, from + kChunk);
        const bool running = scanner.scan(from, to);
        // A refused advance cancels the run. When the engine stopped, the remaining samples are
        // reported at once so the progress completes.
        if (!progress.advance(static_cast<std::uint64_t>(to - from)))
            return Error::cancelled();
        if (!running) {
            progress.advance(static_cast<std::uint64_t>(n - to));
            break;
        }
    }
    // An empty x also ends here, because the loop never runs.
    if (scanner.teeth().empty())
        return Error::badInput(std::string(efficacy_text::kNoTooth));
    return std::move(scanner.teeth());
}

} // namespace harvik::analysis
