#include "analysis/first_cylinder_marks.h"

#include "analysis/messages.h"
#include "analysis/sync_detector.h"

#include <algorithm>
#include <cmath>

namespace harvik::analysis {
namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr double kStartPeriodSeconds = 0.15;            // 800 rpm
constexpr double kShortestPeriodSeconds = 0.0857142857; // two revolutions at 1400 rpm

SyncPulseRules markRules(double fs, int cylinders) {
    const auto samples = [&](double seconds) {
        return static_cast<std::int64_t>(std::floor(fs * seconds));
    };
    SyncPulseRules r;
    r.analogueGap = samples(0.001);
    r.cylinders = cylinders;
    r.shortestPulse = samples(0.000015);
    r.settle = samples(0.00015);
    r.mergeGap = std::max<std::int64_t>(1, samples(0.0005));
    r.mergeLongest = fs * 0.0035;
    r.decideWhilePushing = false;
    return r;
}

// The pulses of the polarity seen rarely (logic: its level under a quarter of the other's
// samples) or strongly (analogue: four times the pulses or four times the area); none when
// neither stands out.
std::vector<SyncPulse> chosenPulses(const SyncDetector& d, bool analogue) {
    const auto& negative = d.candidates(0);
    const auto& positive = d.candidates(1);
    if (!analogue) {
        if (4 * d.levelCount(0) < d.levelCount(1))
            return negative;
        if (4 * d.levelCount(1) < d.levelCount(0))
            return positive;
        return {};
    }
    const auto area = [](const std::vector<SyncPulse>& list) {
        double sum = 0;
        for (const SyncPulse& p : list)
            sum += p.weight;
        return sum;
    };
    if (negative.size() >= 4 * positive.size() && !negative.empty())
        return negative;
    if (positive.size() >= 4 * negative.size() && !positive.empty())
        return positive;
    if (area(negative) >= 4 * area(positive))
        return negative;
    if (area(positive) >= 4 * area(negative))
        return positive;
    return {};
}

// The expected cycle period at the start: the median interval of the first pulses, never
// below two revolutions at 1400 rpm; fs × 0.15 with fewer than three pulses.
double startPeriod(const std::vector<SyncPulse>& p, std::size_t first, double fs) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < std::min(first + 1, p.size()); ++i)
        intervals.push_back(static_cast<double>(p[i].start - p[i - 1].start));
    if (intervals.size() < 2)
        return fs * kStartPeriodSeconds;
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    return std::max(intervals[intervals.size() / 2], fs * kShortestPeriodSeconds);
}

// The best (1 − k × deviation / period) × weight of the pulses after `from` within two periods
// of `expected`; its index, or p.size() when there is none.
std::size_t bestNear(const std::vector<SyncPulse>& p, std::size_t from, double expected,
                     double period, double k, double* score) {
    std::size_t best = p.size();
    for (std::size_t j = from; j < p.size(); ++j) {
        const double at = static_cast<double>(p[j].start);
        if (at > expected + 2 * period)
            break;
        if (at < expected - 2 * period)
            continue;
        const double s = (1 - k * std::fabs(at - expected) / period) * p[j].weight;
        if (best == p.size() || s > *score) {
            best = j;
            *score = s;
        }
    }
    return best;
}

// Among the first 4 × cylinders pulses, the one whose width agrees best with its neighbours'
// and with the best pulse about one period later.
std::size_t firstMark(const std::vector<SyncPulse>& p, std::size_t count, double period) {
    std::size_t best = 0;
    double bestScore = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = p[i].weight;
        const double before = i > 0 ? std::min(2.0, w / p[i - 1].weight) : 1.0;
        const double after = i + 1 < p.size() ? std::min(2.0, w / p[i + 1].weight) : 1.0;
        double later = 0;
        const std::size_t next =
            bestNear(p, i + 1, static_cast<double>(p[i].start) + period, period, 0.5, &later);
        const double support = next == p.size() ? 0.0 : std::min(1.0, later / w);
        const double score = (before * 0.5 + after * 0.5) * support;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

} // namespace

Result<std::vector<double>> findFirstCylinderMarks(std::span<const std::uint8_t> l, bool analogue,
                                                   double fs, int cylinders,
                                                   WorkProgress& progress) {
    SyncDetector detector(markRules(fs, cylinders), analogue);
    for (std::size_t from = 0; from < l.size(); from += kChunk) {
        const std::size_t to = std::min(l.size(), from + kChunk);
        for (std::size_t j = from; j < to; ++j)
            detector.push(static_cast<std::int64_t>(j), l[j]);
        if (!progress.advance(to - from))
            return Error::cancelled();
    }
    const std::vector<SyncPulse> p = chosenPulses(detector, analogue);
    std::vector<double> marks;
    if (p.size() >= 2) {
        const std::size_t count = std::min(p.size(), static_cast<std::size_t>(4 * cylinders));
        double period = startPeriod(p, count, fs);
        std::size_t last = firstMark(p, count, period);
        marks.push_back(static_cast<double>(p[last].start));
        for (;;) {
            double score = 0;
            const double expected = static_cast<double>(p[last].start) + period;
            const std::size_t next = bestNear(p, last + 1, expected, period, 1.0, &score);
            if (next == p.size())
                break;
            const double interval = static_cast<double>(p[next].start - p[last].start);
            period = std::max((period + interval) / 2, fs * kShortestPeriodSeconds);
            marks.push_back(static_cast<double>(p[next].start));
            last = next;
        }
    }
    if (marks.size() < 2)
        return Error::badInput(std::string(efficacy_text::kNoMarks));
    return marks;
}

} // namespace harvik::analysis
