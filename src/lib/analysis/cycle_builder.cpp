#include "analysis/cycle_builder.h"

#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::analysis {
namespace {

// Mean event interval around event k: up to `cylinders` intervals each way, within [first, end)
// and not across a Kind 5 event.
double meanIntervalAround(std::span<const SecEvent> events, std::size_t first, std::size_t end,
                          std::size_t k, int cylinders) {
    // Widens [from, to] by up to `cylinders` steps each way without stepping across a TrackingLost
    // event. For example, positions 100, 200 and 310 with k in the middle and cylinders 1 give
    // (310 − 100) / 2 = 105.
    std::size_t from = k, to = k;
    for (int n = 0; n < cylinders && from > first; ++n) {
        if (events[from - 1].Kind == EventKind::TrackingLost)
            break;
        --from;
    }
    for (int n = 0; n < cylinders && to + 1 < end; ++n) {
        if (events[to].Kind == EventKind::TrackingLost)
            break;
        ++to;
    }
    // Zero when no neighbour can be used; chooseSyncEvent then skips that pulse.
    if (to == from)
        return 0;
    return static_cast<double>(events[to].Position - events[from].Position) /
           static_cast<double>(to - from);
}

// Best support (1 - 0.8 |deviation| / cycle) x weight from pulses whole cycles away.
double pulseSupport(std::span<const SyncPulse> pulses, std::size_t v, int direction, double cycle) {
    // Walks away from pulse v and expects one pulse per cycle. Pulses more than half a cycle short
    // of the due place are skipped, and the walk stops at the first pulse more than a cycle off.
    // Each accepted pulse becomes the new base for the due place. For example, with cycle 1000,
    // due 1000 and a weight-1 pulse at 1100, support is 1 − 0.8·100/1000 = 0.92.
    double best = 0;
    double due = static_cast<double>(pulses[v].start) + direction * cycle;
    for (std::size_t u = v; direction < 0 ? u > 0 : u + 1 < pulses.size();) {
        u = direction < 0 ? u - 1 : u + 1;
        const double at = static_cast<double>(pulses[u].start);
        double deviation = at - due;
        if (direction * deviation < -0.5 * cycle)
            continue; // a pulse between the due places
        if (std::abs(deviation) > cycle)
            break;
        best = std::max(best, (1 - 0.8 * std::abs(deviation) / cycle) * pulses[u].weight);
        due = at + direction * cycle;
    }
    return best;
}

} // namespace

// Returns the event nearest the best-scoring pulse at or after the sequence start. Returns nothing
// when fewer than three such pulses exist or when no pulse scores above zero.
std::optional<std::size_t> chooseSyncEvent(std::span<const SecEvent> events, std::size_t first,
                                           std::span<const SyncPulse> pulses, int cylinders) {
    const std::int64_t sequenceStart = events[first].Position;
    const std::size_t end = events.size();
    const auto firstPulse = std::find_if(
        pulses.begin(), pulses.end(), [&](const SyncPulse& p) { return p.start >= sequenceStart; });
    const std::span<const SyncPulse> after(firstPulse, pulses.end());
    const std::size_t d = after.size();
    double bestScore = 0;
    std::optional<std::size_t> best;
    // The first and last pulses are never candidates, so each candidate has a neighbour on both
    // sides.
    for (std::size_t v = 1; v + 1 < d; ++v) {
        const std::int64_t at = after[v].start;
        // The nearer of the two events around the pulse.
        std::size_t k = first;
        while (k + 1 < end && events[k + 1].Position <= at)
            ++k;
        // On equal distance the earlier event is kept.
        if (k + 1 < end && events[k + 1].Position - at < at - events[k].Position)
            ++k;
        const double cycle = meanIntervalAround(events, first, end, k, cylinders) * cylinders;
        if (cycle <= 0)
            continue;
        const double a = after[v].weight;
        const double g = pulseSupport(after, v, -1, cycle);
        const double f = pulseSupport(after, v, +1, cycle);
        // Earlier pulses score higher, losing up to 20 % over the list, and each side adds at most
        // a quarter of the pulse's own weight. For example, v 1, d 10, a 1, g 0.92 and f 0 give
        // 0.98 × 1.23 = 1.2054.
        const double score = (1 - 0.2 * static_cast<double>(v) / static_cast<double>(d)) *
                             (a + 0.25 * std::min(g, a) + 0.25 * std::min(f, a));
        // Strictly greater, so on equal scores the earlier pulse wins.
        if (score > bestScore) {
            bestScore = score;
            best = k;
        }
    }
    return best;
}

CycleBuilder::CycleBuilder(const WindowLengths& w, const SecControlPrm& prm, bool useSync)
    : w_(w), prm_(prm), useSync_(useSync), current_(prm.TriggerIndex) {}

void CycleBuilder::extendSequences(const std::vector<SecEvent>& events) {
    // A new sequence opens on a First event, on the very first event, or after a TrackingLost
    // event has closed the last one. Each scanned event extends the open sequence.
    for (; scanned_ < events.size(); ++scanned_) {
        const SecEvent& e = events[scanned_];
        if (e.Kind == EventKind::First || sequences_.empty() || sequences_.back().closed)
            sequences_.push_back(
                {scanned_, scanned_, false, {}, 0, false, scanned_, false, scanned_});
        Sequence& s = sequences_.back();
        s.end = scanned_ + 1;
        s.closed = e.Kind == EventKind::TrackingLost;
    }
}

void CycleBuilder::update(std::vector<SecEvent>& events, const SyncDetector* sync, bool finished) {
    // Outside general mode, only events not scanned before this call are stamped with current_;
    // earlier events keep their stamps.
    const std::size_t before = scanned_;
    extendSequences(events);
    for (std::size_t k = before; k < events.size() && !w_.general; ++k) {
        events[k].orderPosition = current_;
        events[k].cylinder = prm_.Order[current_];
    }
    // Every sequence is revisited on each call, because its origin may be decidable only after
    // enough sync pulses or the end of data arrive.
    for (Sequence& s : sequences_) {
        if (w_.general) {
            assign(s, events, sync, finished || s.closed);
            buildGeneral(s, events);
        } else {
            buildSingle(s, events);
        }
    }
    // Sequences whose cycles are all built are no longer looked at.
    while (sequences_.size() > 1 && sequences_.front().closed &&
           sequences_.front().nextCycle >= sequences_.front().end &&
           (sequences_.front().origin || !w_.general))
        sequences_.erase(sequences_.begin());
}

void CycleBuilder::assign(Sequence& s, std::vector<SecEvent>& events, const SyncDetector* sync,
                          bool finished) {
    const int n = w_.cylinders;
    // The origin is fixed once. Without sync it is the first event. With sync, chooseSyncEvent
    // picks it only after more than max(4, cylinders) pulses follow the sequence start. Failing
    // that, the first event is used once the data or the sequence is finished.
    if (!s.origin) {
        const std::span<const SecEvent> seen(events.data(), s.end);
        if (!useSync_) {
            s.origin = s.first;
        } else if (sync != nullptr && sync->decided()) {
            const auto& pulses = sync->pulses();
            const auto after = std::count_if(pulses.begin(), pulses.end(), [&](const SyncPulse& p) {
                return p.start >= events[s.first].Position;
            });
            if (after > std::max(4, n)) {
                s.origin = chooseSyncEvent(seen, s.first, pulses, n);
                // The chosen event takes the trigger's firing-order position.
                s.originPosition = prm_.TriggerIndex;
                s.identified = s.origin.has_value();
            }
        }
        if (!s.origin && finished)
            s.origin = s.first;
        // While the origin is undecided, events stay unassigned and no cycles are built.
        if (!s.origin)
            return;
    }
    for (std::size_t k = std::max(s.first, s.assigned); k < s.end; ++k) {
        const auto offset = static_cast<std::int64_t>(k) - static_cast<std::int64_t>(*s.origin);
        // The double modulo keeps the position in [0, n) for events before the origin; for
        // example, n 4, originPosition 0 and offset −1 give 3.
        const int position = static_cast<int>(((s.originPosition + offset) % n + n) % n);
        events[k].orderPosition = position;
        // Cylinder 0 marks a sequence whose cylinders could not be identified.
        events[k].cylinder = s.identified ? prm_.Order[position] : 0;
    }
    s.assigned = s.end;
    if (!s.cycleStartKnown) {
        // The first event of position 0 within the sequence.
        const int firstPosition = events[s.first].orderPosition;
        // For example, with n 4 and the first event at position 2, the cycle starts two events
        // later; position 0 starts it at the first event itself.
        s.nextCycle = s.first + static_cast<std::size_t>((n - firstPosition) % n);
        s.cycleStartKnown = true;
    }
}

void CycleBuilder::buildGeneral(Sequence& s, const std::vector<SecEvent>& events) {
    if (!s.cycleStartKnown)
        return;
    const std::size_t n = static_cast<std::size_t>(w_.cylinders);
    // A cycle needs n events plus the following one, which closes the last slot and gives rpm;
    // hence the strict comparison.
    while (s.nextCycle + n < s.end) {
        const auto lost =
            std::any_of(events.begin() + static_cast<std::ptrdiff_t>(s.nextCycle),
                        events.begin() + static_cast<std::ptrdiff_t>(s.nextCycle + n),
                        [](const SecEvent& e) { return e.Kind == EventKind::TrackingLost; });
        // A TrackingLost event inside the cycle stops cycle building for the whole sequence.
        if (lost) {
            s.nextCycle = s.end;
            return;
        }
        addCycle(events, s.nextCycle, n, 0);
        s.nextCycle += n;
    }
}

void CycleBuilder::buildSingle(Sequence& s, const std::vector<SecEvent>& events) {
    // Each event except the last makes a one-slot cycle at its own position; TrackingLost events
    // are skipped.
    for (; s.nextCycle + 1 < s.end; ++s.nextCycle) {
        if (events[s.nextCycle].Kind == EventKind::TrackingLost)
            continue;
        addCycle(events, s.nextCycle, 1, events[s.nextCycle].orderPosition);
    }
}

void CycleBuilder::addCycle(const std::vector<SecEvent>& events, std::size_t first,
                            std::size_t count, int firstPosition) {
    const double fs = w_.fs;
    const int n = w_.cylinders;
    // General mode splits 720° among the n events, while single mode gives each event the whole
    // 720°.
    const double segment = w_.general ? 720.0 / n : 720.0;
    SecCycle cycle;
    cycle.orderPosition = firstPosition;
    // The cycle span is in samples, so fs·120 / span gives rpm for 720°; for example, fs 10000 and
    // a span of 1200 samples give 1000 rpm.
    cycle.rpm =
        fs * 120 / static_cast<double>(events[first + count].Position - events[first].Position);
    // Compact windows: the longest burn time of the cycle (the event's own outside general
    // mode), at least 0.2 ms, or 3.5 ms without any.
    double longestBurn = 0;
    for (std::size_t k = first; k < first + count; ++k)
        longestBurn = std::max(longestBurn, static_cast<double>(events[k].BurnTime));
    // BurnTime is compared with fs-scaled lengths, so it counts samples; at fs 10000 the 0.2 ms
    // floor is 2 samples and the 3.5 ms default is 35 samples.
    const double compactD = longestBurn > 0 ? std::max(longestBurn, fs * 0.0002) : fs * 0.0035;
    std::int64_t previousEnd = 0;
    for (std::size_t k = first; k < first + count; ++k) {
        const double pos = static_cast<double>(events[k].Position);
        const double next = static_cast<double>(events[k + 1].Position);
        // Samples per degree from this event to the next; a slot's degrees are measured from this
        // event, which sits at centreDegrees.
        const double perDegree = (next - pos) / segment;
        const double centreDegrees =
            (w_.general ? static_cast<double>(k - first) * segment : 0.0) + prm_.SparkAngle;
        const auto window = [&](double from, double to) {
            DisplayWindow d;
            d.from = roundEvenToInt(from);
            d.to = roundEvenToInt(to);
            // Bounds are rounded to whole samples first, and degrees and seconds come from the
            // rounded bounds, so all three agree.
            d.fromDegrees = centreDegrees + (static_cast<double>(d.from) - pos) / perDegree;
            d.toDegrees = centreDegrees + (static_cast<double>(d.to) - pos) / perDegree;
            d.fromSeconds = static_cast<double>(d.from) / fs;
            d.toSeconds = static_cast<double>(d.to) / fs;
            return d;
        };
        const double half = segment / 2 * perDegree;
        CycleSlot slot;
        slot.event = k;
        // Each full window after the first starts where the previous one ended, so the full
        // windows cover the cycle without gaps or overlap.
        const double fullFrom = k == first ? pos - half : static_cast<double>(previousEnd);
        slot.full = window(fullFrom, pos + half);
        previousEnd = slot.full.to;
        const double ownBurn = static_cast<double>(events[k].BurnTime);
        const double d =
            w_.general ? compactD : (ownBurn > 0 ? std::max(ownBurn, fs * 0.0002) : fs * 0.0035);
        const double centre = pos + d / 2;
        // The compact window is centred half a burn time after the event and reaches 1.25 burn
        // times each way; for example, d 35 gives centre pos + 17.5 and a reach of 43.75 rounded.
        const double reach = roundEven(1.25 * d);
        slot.compact = window(centre - reach, centre + reach);
        cycle.slots.push_back(slot);
    }
    cycles_.push_back(std::move(cycle));
}

} // namespace harvik::analysis
