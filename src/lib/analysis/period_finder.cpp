/*
 * Finds the repeat period of the spark candidates. findPeriod scores the candidates, keeps the
 * strong ones and drops weak near-duplicates. meanInterval then estimates the interval, allowing
 * for missed candidates. The result is accepted only when both halves of the kept list agree with
 * it, and an interior candidate backed by neighbours about one period away is chosen as the
 * anchor.
 */
#include "analysis/period_finder.h"

#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::analysis {
namespace {

// c.index is a run-wide index into the store, so it stays valid only until that candidate is
// trimmed from the front.
std::int64_t posOf(const FeatureStore& store, const ScoredCandidate& c) {
    return store.candidates[c.index].pos;
}

// Of two candidates, the index (0 or 1) of the weaker.
std::size_t weakerOf(const ScoredCandidate& a, const ScoredCandidate& b) {
    // On equal scores the later one (1) counts as weaker.
    return a.score < b.score ? 0 : 1;
}

// A close pair loses its weaker member only if that one is flagged or scores under half the
// highest; otherwise both stay.
void dropClosePairs(std::vector<ScoredCandidate>& kept, const ScoreContext& ctx, double highest) {
    for (std::size_t k = 1; k < kept.size();) {
        const double gap =
            static_cast<double>(posOf(ctx.store, kept[k]) - posOf(ctx.store, kept[k - 1]));
        const std::size_t weaker = k - 1 + weakerOf(kept[k - 1], kept[k]);
        if (gap < ctx.w.closePair && (kept[weaker].flagged || kept[weaker].score < 0.5 * highest)) {
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(weaker));
            // Steps back so the pair formed by the removal is checked again.
            k = std::max<std::size_t>(1, k - 1);
            continue;
        }
        ++k;
    }
}

// Support for candidate i from a candidate about one period before (direction -1) or after.
double support(const std::vector<ScoredCandidate>& kept, const FeatureStore& store, std::size_t i,
               int direction, double P) {
    const double expected = static_cast<double>(posOf(store, kept[i])) + direction * P;
    double best = 0;
    for (std::size_t j = 0; j < kept.size(); ++j) {
        const double deviation = static_cast<double>(posOf(store, kept[j])) - expected;
        // Candidates more than P from the expected position, and i itself, give no support.
        if (j == i || std::abs(deviation) > P)
            continue;
        // For example, a neighbour 0.5 P off contributes 0.6 of its score.
        best = std::max(best, (1 - 0.8 * std::abs(deviation) / P) * kept[j].score);
    }
    return best;
}

} // namespace

// Example: positions 0, 100 and 300 give t = 150. The gap of 200 exceeds 199.5 and rounds to 2
// intervals, so t = 300 / 3 = 100; the next pass gives 100 again and stops. No gap is under 66, so
// 100 is returned.
std::optional<double> meanInterval(std::vector<ScoredCandidate>& kept, const FeatureStore& store) {
    // Each correction removes a candidate or settles the interval count, so this ends.
    for (;;) {
        if (kept.size() < 2)
            return std::nullopt;
        const double span =
            static_cast<double>(posOf(store, kept.back()) - posOf(store, kept.front()));
        double t = span / static_cast<double>(kept.size() - 1);
        // At most eight passes, ending early once t stops changing.
        for (int pass = 0; pass < 8; ++pass) {
            double intervals = 0;
            for (std::size_t k = 1; k < kept.size(); ++k) {
                const double d =
                    static_cast<double>(posOf(store, kept[k]) - posOf(store, kept[k - 1]));
                // A gap over 1.33 t counts as several intervals, for candidates that were missed.
                intervals += d > 1.33 * t ? roundEven(d / t + 0.33) : 1.0;
            }
            const double next = span / intervals;
            if (next == t)
                break;
            t = next;
        }
        // t is zero when all kept positions coincide.
        if (t <= 0)
            return std::nullopt;
        bool dropped = false;
        for (std::size_t k = 1; k < kept.size(); ++k) {
            const double d = static_cast<double>(posOf(store, kept[k]) - posOf(store, kept[k - 1]));
            // A gap under 0.66 t means two candidates fall in one period; the weaker goes and the
            // whole estimate restarts.
            if (d < 0.66 * t) {
                kept.erase(kept.begin() +
                           static_cast<std::ptrdiff_t>(k - 1 + weakerOf(kept[k - 1], kept[k])));
                dropped = true;
                break;
            }
        }
        if (!dropped)
            return t;
    }
}

std::optional<PeriodFound> findPeriod(const ScoreContext& ctx, std::size_t from) {
    const auto& candidates = ctx.store.candidates;
    std::vector<ScoredCandidate> scored;
    double highest = 0;
    // Starts no lower than begin(), since indices before it have been trimmed.
    for (std::size_t k = std::max(from, candidates.begin()); k < candidates.end(); ++k) {
        // Candidates within 1.5 P of the start of the run are not scored.
        if (static_cast<double>(candidates[k].pos) <= 1.5 * ctx.P)
            continue;
        scored.push_back(scoreCandidate(ctx, k));
        highest = std::max(highest, scored.back().score);
    }
    std::vector<ScoredCandidate> kept;
    for (const ScoredCandidate& s : scored) {
        // Keeps scores above a quarter of the highest; when the highest is 0, nothing is kept and
        // meanInterval gives no result.
        if (s.score > 0.25 * highest)
            kept.push_back(s);
    }
    dropClosePairs(kept, ctx, highest);
    const auto t = meanInterval(kept, ctx.store);
    // At least three are needed so that each half has two. meanInterval may have already removed
    // some of kept.
    if (!t || kept.size() < 3)
        return std::nullopt;
    // The halves share the middle candidate: with 5 kept, half = 2, first holds 0 to 2 and second
    // holds 2 to 4.
    const std::size_t half = kept.size() / 2;
    std::vector<ScoredCandidate> first(kept.begin(), kept.begin() + half + 1);
    std::vector<ScoredCandidate> second(kept.begin() + half, kept.end());
    const auto t1 = meanInterval(first, ctx.store);
    const auto t2 = meanInterval(second, ctx.store);
    if (!t1 || !t2)
        return std::nullopt;
    const double r1 = (*t1 - *t) / *t, r2 = (*t2 - *t) / *t;
    // Accepts halves that deviate the same way from t, or both by at most 10%. For example, +0.05
    // and -0.08 pass, but +0.2 and -0.05 fail.
    if (!(r1 * r2 >= 0 || (std::abs(r1) <= 0.1 && std::abs(r2) <= 0.1)))
        return std::nullopt;

    PeriodFound out;
    out.period = *t;
    const double n = static_cast<double>(kept.size());
    double bestWeight = -1;
    // The anchor is never the first or last kept candidate; with three kept, it is the middle one.
    for (std::size_t i = 1; i + 1 < kept.size(); ++i) {
        const double s = kept[i].score;
        const double left = support(kept, ctx.store, i, -1, *t);
        const double right = support(kept, ctx.store, i, +1, *t);
        // The weight falls by up to 20% along the list, favouring earlier candidates. Support from
        // each side is capped at the candidate's own score, so it adds at most half of that score.
        const double weight = (1 - 0.2 * static_cast<double>(i) / n) *
                              (s + 0.25 * std::min(left, s) + 0.25 * std::min(right, s));
        if (weight > bestWeight) {
            bestWeight = weight;
            out.anchor = kept[i];
        }
    }
    out.kept = std::move(kept);
    return out;
}

} // namespace harvik::analysis
