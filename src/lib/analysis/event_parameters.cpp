/*
 * Sets the measured parameters of one ignition event from the spark candidate, burn end and burn
 * step that its score matched in the FeatureStore. Burn time comes from the burn end's position.
 * Burn voltage comes from the signal prefix sums stored with each feature. Storage time needs the
 * coil's switch-on: chooseDwellStart scores each dwell start in a window before the spark against
 * the mean recent storage time from storageHistory, and the highest score wins. With no dwell
 * start, a P shorter than the shortest interval gives P minus the previous burn time.
 */
#include "analysis/event_parameters.h"

#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace harvik::analysis {
namespace {

// Storage times of the events before, as far back as the start of the tracked sequence, with
// the values deviating most from their mean dropped while that deviation exceeds a quarter.
std::vector<double> storageHistory(const SecEvent& event, const WindowLengths& w,
                                   std::span<const SecEvent> previous) {
    std::vector<double> out;
    // A sequence's first event has no earlier events of its own to average.
    if (event.Kind == EventKind::First)
        return out;
    // Looks back over at most depth events, newest first, skipping zero storage times and stopping
    // after the First event that starts the sequence.
    const std::size_t depth = w.general ? std::max<std::size_t>(4, w.cylinders) : 4;
    for (std::size_t k = previous.size(); k > 0 && previous.size() - k < depth; --k) {
        const SecEvent& e = previous[k - 1];
        if (e.StorageTime != 0)
            out.push_back(static_cast<double>(e.StorageTime));
        if (e.Kind == EventKind::First)
            break;
    }
    // For example, {100, 104, 96, 200} has mean 125, and 200 deviates by 0.6 and is dropped. {100,
    // 104, 96} then has mean 100 and a largest deviation of 0.04, so the loop stops.
    while (out.size() > 1) {
        double mean = 0;
        for (double s : out)
            mean += s;
        mean /= static_cast<double>(out.size());
        const auto worst = std::max_element(out.begin(), out.end(), [&](double a, double b) {
            return std::abs(a - mean) < std::abs(b - mean);
        });
        if (mean == 0 || std::abs(*worst - mean) / std::abs(mean) <= 0.25)
            break;
        out.erase(worst);
    }
    return out;
}

struct DwellChoice {
    std::optional<std::int64_t> position;
};

DwellChoice chooseDwellStart(const SecEvent& event, const ParameterContext& ctx,
                             std::span<const SecEvent> previous) {
    const WindowLengths& w = ctx.w;
    const std::vector<double> history = storageHistory(event, w, previous);
    const bool hasHistory = !history.empty();
    double s = 0;
    for (double h : history)
        s += h;
    if (hasHistory)
        s /= static_cast<double>(history.size());
    const double pos = static_cast<double>(event.Position);
    const double expected = pos - s;
    // pn is the expected number of samples between consecutive events: P itself in general mode,
    // otherwise P split over the cylinders.
    const double pn = w.general ? ctx.P : ctx.P / w.cylinders;
    const double n1 = static_cast<double>(w.n1);
    // Dwell starts are searched up to close, which lies n1 before the spark. The window opens one
    // period back from the spark, moved forward by reach + n1.
    const double open = pos + static_cast<double>(w.reach) + n1 - pn;
    const double close = pos - n1;
    const double previousBurn =
        previous.empty() ? 0.0 : static_cast<double>(previous.back().BurnTime);
    double guard = open;
    // When the expected storage time, the previous burn and a margin fit within one period, the
    // guard moves to just past the previous burn (or the merge length). Candidates before the
    // guard are scored down below. A guard earlier than one period back reverts to open.
    if (hasHistory && std::max(2 * n1, s / 5) + previousBurn + s < pn)
        guard = pos - pn + n1 + std::max(previousBurn, static_cast<double>(w.merge));
    if (guard < pos - pn)
        guard = open;

    double bestValue = 0;
    DwellChoice best;
    const auto& starts = ctx.store.dwellStarts;
    for (std::size_t k = starts.lowerBound(static_cast<std::int64_t>(std::floor(open)) + 1);
         k < starts.end(); ++k) {
        const DwellStart& f = starts[k];
        const double at = static_cast<double>(f.pos);
        if (at > close)
            break;
        const bool beforeGuard = at < guard;
        // r is the distance from the expected dwell start relative to the mean storage time.
        // Without history, every candidate gets r = 1.
        const double r = hasHistory ? std::abs(at - expected) / s : 1.0;
        const double low = std::min(f.D, f.maxV), high = std::max(f.D, f.maxV);
        double d = 0;
        // Near the expected place, mB and meanAfter correct the depth only when they are small
        // against it; farther away both are always applied. Before the guard, the smaller of D and
        // maxV is used.
        if (r < 0.1) {
            d = beforeGuard ? low : high;
            if (0.33 * d > std::abs(f.mB))
                d -= std::abs(f.mB);
            if (-f.meanAfter < 0.25 * d)
                d += f.meanAfter;
        } else {
            d = (r >= 0.25 || beforeGuard) ? low : high;
            d = d - std::abs(f.mB) + f.meanAfter;
        }
        double value = d / ctx.t.dwellStart;
        if (r >= 0.25 && hasHistory && r > 0.75)
            value -= r;
        // The bonus is capped at 5. For example, r = 0.2 adds 1 / 0.21 ≈ 4.76, while r = 0.1 would
        // add 9.09 but adds only 5.
        if (r < 0.25)
            value += std::min(1 / (r + 0.01), 5.0);
        // Candidates before the guard and not near the expected place lose more the closer they
        // sit to open. For example, e = 0.5 subtracts 1 / 0.51 - 1 ≈ 0.96, and with r = 0.6 the
        // factor 0.625 shrinks a positive value or enlarges a negative one.
        if (beforeGuard && r > 0.1) {
            const double e = (at - open) / n1;
            value -= std::min(1 / (e + 0.01) - 1, 10.0);
            const double factor = r >= 1     ? 0.9 * e + 0.1
                                  : r >= 0.5 ? 0.75 * e + 0.25
                                             : 0.5 * e + 0.5;
            value = value > 0 ? value * factor : value / factor;
        }
        // The first candidate is always taken, and later ones must score strictly higher, so ties
        // keep the earlier one.
        if (!best.position || value > bestValue) {
            bestValue = value;
            best.position = f.pos;
        }
    }
    return best;
}

} // namespace

void setEventParameters(SecEvent& event, const ScoredCandidate& scored, const ParameterContext& ctx,
                        std::span<const SecEvent> previous) {
    const SparkCandidate& c = ctx.store.candidates[scored.index];
    event.Position = c.pos;
    event.BreakdownVoltage = c.breakdown;
    event.BurnTime = 0;
    event.BurnVoltage = 0;
    // BurnTime stays 0 without a matched burn end. BurnVoltage also needs a matched step and a
    // burn end after the breakdown.
    if (scored.burnEnd) {
        const BurnEnd& end = ctx.store.burnEnds[*scored.burnEnd];
        event.BurnTime = end.pos - c.pos;
        if (scored.step && end.pos > c.pos) {
            const BurnStep& step = ctx.store.steps[*scored.step];
            // This is the mean raw signal over [c.pos, end.pos), from the difference of the prefix
            // sums stored with the candidate and the burn end.
            double mean = static_cast<double>((end.sumAt - c.sumAt) / (end.pos - c.pos));
            // The step's level after is subtracted only when the mean exceeds a tenth of the
            // candidate's V, the step goes down, and the mean lies far enough above that level.
            if (10 * std::abs(mean) > std::abs(c.V) && step.levelAfter < step.levelBefore &&
                mean - step.levelAfter > 2 * (step.levelAfter - step.levelBefore))
                mean -= step.levelAfter;
            event.BurnVoltage = mean;
        }
    }
    const DwellChoice dwell = chooseDwellStart(event, ctx, previous);
    // StorageTime comes from the chosen dwell start. Without one, a P shorter than the shortest
    // interval gives roundEvenToInt(P) minus the previous event's burn time, and otherwise it is
    // 0.
    if (dwell.position)
        event.StorageTime = event.Position - *dwell.position;
    else if (ctx.P < ctx.w.shortestInterval && !previous.empty())
        event.StorageTime = roundEvenToInt(ctx.P) - previous.back().BurnTime;
    else
        event.StorageTime = 0;
}

} // namespace harvik::analysis
