/*
 * Scores one spark candidate from the feature store. The base b is its V over the spark threshold
 * T, and the H term is added capped by b, or added whole and flagged for a weak breakdown during
 * period finding. Three searches then pick the best step, burn end and dwell start inside windows
 * derived from WindowLengths and the period P. Each is added capped by a share of b (1, 0.75 and
 * 0.1875), so a weak candidate cannot be lifted by strong neighbours. The indices of the chosen
 * features go into the ScoredCandidate.
 */
#include "analysis/candidate_score.h"

#include <algorithm>
#include <cmath>

namespace harvik::analysis {
namespace {

struct Best {
    double value = 0;
    std::optional<std::size_t> index;
    // The first offer always wins; later offers win only if strictly larger, so ties keep the
    // earliest index.
    void offer(double v, std::size_t i) {
        if (!index || v > value) {
            value = v;
            index = i;
        }
    }
};

Best bestStep(const ScoreContext& ctx, const SparkCandidate& c) {
    Best best;
    const auto& steps = ctx.store.steps;
    // The window is pos ± n1, inclusive, and each step is valued H/G.
    for (std::size_t k = steps.lowerBound(c.pos - ctx.w.n1); k < steps.end(); ++k) {
        if (steps[k].pos > c.pos + ctx.w.n1)
            break;
        best.offer(steps[k].H / ctx.t.G, k);
    }
    return best;
}

double burnEndValue(const ScoreContext& ctx, const SparkCandidate& c, const BurnEnd& e) {
    const double thr = ctx.t.burnEnd;
    double d = e.D;
    // D is dropped when a positive smallestS comes with a negative D, or when D exceeds the
    // threshold while largestV stays below it.
    if ((e.smallestS > 0 && e.D < 0) || (e.largestV < thr && e.D > thr))
        d = 0;
    double value = (e.largestV + d + e.smallestS) / thr;
    const double distance = static_cast<double>(e.runStart - c.pos);
    // Ends whose run starts within 0.00003 s of the candidate are scaled by distance/n3, at most
    // 1. At fs 1 MHz that limit is 30 samples, and with n3 = 30 a run start 15 samples away halves
    // the value.
    if (std::abs(distance) < ctx.w.fs * 0.00003)
        value *= std::min(1.0, std::abs(distance) / static_cast<double>(ctx.w.n3));
    return value;
}

Best bestBurnEnd(const ScoreContext& ctx, const SparkCandidate& c) {
    Best best;
    const auto& ends = ctx.store.burnEnds;
    // Ends are searched after the candidate, up to the smaller of reach and P/3.
    const double last = static_cast<double>(c.pos) + std::min<double>(ctx.w.reach, ctx.P / 3);
    for (std::size_t k = ends.lowerBound(c.pos + 1); k < ends.end(); ++k) {
        const BurnEnd& e = ends[k];
        if (static_cast<double>(e.pos) > last)
            break;
        // With burnLine set, once the chosen end lies n1 or more after the candidate, a later end
        // that is also that far is skipped when it has more than half the chosen mB and under
        // three times its sumV.
        if (ctx.t.burnLine && best.index) {
            const BurnEnd& chosen = ends[*best.index];
            const bool chosenLate = chosen.pos - c.pos >= ctx.w.n1;
            if (chosenLate && e.pos - c.pos >= ctx.w.n1 && 2 * e.mB > chosen.mB &&
                3 * chosen.sumV > e.sumV)
                continue;
        }
        best.offer(burnEndValue(ctx, c, e), k);
    }
    return best;
}

// The nearest earlier candidate lying more than the shortest plausible interval back.
std::optional<std::int64_t> earlierSpark(const ScoreContext& ctx, std::size_t index) {
    const auto& list = ctx.store.candidates;
    const double limit = static_cast<double>(list[index].pos) - ctx.w.shortestInterval;
    for (std::size_t k = index; k > list.begin(); --k) {
        if (static_cast<double>(list[k - 1].pos) < limit)
            return list[k - 1].pos;
    }
    return std::nullopt;
}

Best bestDwellStart(const ScoreContext& ctx, std::size_t index) {
    const SparkCandidate& c = ctx.store.candidates[index];
    // The window starts one period before pos + reach + n1, and a further P/cylinders earlier
    // unless general. During period finding it moves up to just past an earlier spark. It ends n1
    // before the candidate. For example, pos 10000, reach 500, n1 50 and P 4000 in the general
    // case give from = 6550, so the search starts at 6551.
    double from = static_cast<double>(c.pos + ctx.w.reach + ctx.w.n1) - ctx.P;
    if (!ctx.w.general)
        from -= ctx.P / ctx.w.cylinders;
    if (ctx.periodFinding) {
        if (auto earlier = earlierSpark(ctx, index))
            from = std::max(from, static_cast<double>(*earlier + ctx.w.reach + ctx.w.n1));
    }
    Best best;
    const auto& starts = ctx.store.dwellStarts;
    const auto first = static_cast<std::int64_t>(std::floor(from)) + 1;
    for (std::size_t k = starts.lowerBound(first); k < starts.end(); ++k) {
        const DwellStart& s = starts[k];
        if (s.pos > c.pos - ctx.w.n1)
            break;
        best.offer((std::min(s.D, s.maxV) - std::abs(s.mB) + s.meanAfter) / ctx.t.dwellStart, k);
    }
    return best;
}

} // namespace

// Example: with b = 3 and H/G = 5, the H term normally adds min(3, 5) = 3. During period finding
// with breakdown/T above 0.2, b < 4 makes it add all 5 and set flagged. A negative H adds nothing.
ScoredCandidate scoreCandidate(const ScoreContext& ctx, std::size_t index) {
    const SparkCandidate& c = ctx.store.candidates[index];
    ScoredCandidate out;
    out.index = index;
    const double b = c.V / ctx.t.T;
    out.score = b;
    const double u = std::max(0.0, c.H / ctx.t.G);
    if (ctx.periodFinding && b < 4 && c.breakdown / ctx.t.T > 0.2) {
        out.score += u;
        out.flagged = true;
    } else {
        out.score += std::min(b, u);
    }
    if (const Best step = bestStep(ctx, c); step.index) {
        out.score += std::min(b, step.value);
        out.step = step.index;
    }
    if (const Best end = bestBurnEnd(ctx, c); end.index) {
        out.score += std::min(0.75 * b, end.value);
        out.burnEnd = end.index;
    }
    if (const Best dwell = bestDwellStart(ctx, index); dwell.index) {
        out.score += std::min(0.25 * 0.75 * b, dwell.value);
        out.dwellStart = dwell.index;
    }
    return out;
}

} // namespace harvik::analysis
