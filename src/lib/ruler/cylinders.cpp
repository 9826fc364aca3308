/*
 * Computes what the ruler draws for cylinder timing from a RulerState: the cylinder period and
 * marked positions, dead centres, valve moment marks, open, overlap or permissible-range zones,
 * and speed marks, each for a window [from, to] of crank angles. repeatWithin does the shared
 * work: it repeats a first-cycle angle by the period or by 720 degrees across the window.
 * momentAngle and zones read the per-position valve angles. Only dragMomentTo changes them,
 * working from a MomentDrag that beginMomentDrag set up. Firing-order parsing is handed to the
 * analysis module.
 */
#include "ruler/cylinders.h"

#include "analysis/sec_settings.h"
#include "ruler/scale_mapping.h"
#include "util/rounding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace harvik::ruler {
namespace {

constexpr std::array<std::string_view, 19> kFiringOrders = {"1-2",
                                                            "1-2-3",
                                                            "1-3-2",
                                                            "1-3-4-2",
                                                            "1-3-2-4",
                                                            "1-2-4-3",
                                                            "1-2-3-4",
                                                            "1-2-4-5-3",
                                                            "1-4-2-5-3-6",
                                                            "1-4-2-6-3-5",
                                                            "1-4-3-6-2-5",
                                                            "1-5-3-6-2-4",
                                                            "1-6-3-5-2-4",
                                                            "1-2-3-4-5-6",
                                                            "1-3-6-5-7-2-8-4",
                                                            "1-5-4-2-6-3-7-8",
                                                            "1-5-4-8-6-3-7-2",
                                                            "1-8-4-3-6-5-7-2",
                                                            "1-2-3-4-5-6-7-8"};

// Example: 12.37 becomes 12.4.
double tenthOfDegree(double angle) {
    return roundEven(angle * 10) / 10;
}

// Calls add(a) for every a = base + k * step within [from, to] (none for a step that is not
// positive or bounds that are not finite).
template <class Add> void repeatWithin(double base, double step, double from, double to, Add add) {
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to))
        return;
    // k starts at the first multiple not below from: base 10, step 720 and window 0 ... 1500 give
    // k = 0 and calls for 10, 730 and 1450.
    for (double k = std::ceil((from - base) / step); base + k * step <= to; ++k)
        add(base + k * step);
}

// The ranges of one zone kind for position 0, as (exhaust colour, from, to).
struct ZoneRange {
    bool exhaust;
    double from;
    double to;
};

// Ranges are built for position 0, and the caller shifts them. Example for Open with OC 40 and CO
// 10: the exhaust-coloured range runs from 140 to 370. The Valid windows are fixed, and RangeVvt
// moves the third one 10 degrees later.
std::vector<ZoneRange> zoneRanges(const RulerState& s, ZoneKind kind, const ValveAngles& a) {
    switch (kind) {
    case ZoneKind::Open:
        return {{true, 180 - a.OC, 360 + a.CO}, {false, 360 - a.OO, 540 + a.CC}};
    case ZoneKind::Overlap:
        return {{false, 360 - a.OO, 360}, {true, 360, 360 + a.CO}};
    case ZoneKind::Valid:
        return {{true, 130, 160},
                {true, 170, 195},
                {false, s.RangeVvt ? 380.0 : 370.0, s.RangeVvt ? 400.0 : 390.0},
                {false, 560, 600}};
    case ZoneKind::None:
        break;
    }
    return {};
}

} // namespace

std::optional<std::vector<std::uint8_t>> parseFiringOrder(std::string_view text) {
    auto parsed = analysis::parseFiringOrder(text);
    if (!parsed)
        return std::nullopt;
    return std::move(parsed.value());
}

bool isValidFiringOrder(std::string_view text) {
    return parseFiringOrder(text).has_value();
}

std::span<const std::string_view> offeredFiringOrders() {
    return kFiringOrders;
}

double cylinderPeriod(const RulerState& s) {
    // Example: a four-cylinder order gives 180 and a six-cylinder one 120; an empty order falls
    // back to 180, like cmSingle.
    if (s.Marking == CylinderMarking::cmSingle || s.order.empty())
        return 180;
    return kCycleDegrees / static_cast<double>(s.order.size());
}

std::vector<std::size_t> markedPositions(const RulerState& s) {
    if (s.Marking == CylinderMarking::cmSingle)
        return {0};
    std::vector<std::size_t> positions;
    // Capped at kMaxCylinders so that cylinderMarked is never read past that count.
    for (std::size_t i = 0; i < std::min(s.order.size(), kMaxCylinders); ++i) {
        if (s.cylinderMarked[i])
            positions.push_back(i);
    }
    return positions;
}

double relativeAngle(double angle, double period) {
    // Example with angle 500 and period 180: 500 - 360 = 140 lies above 90 and folds to -40.
    // Exactly +period/2 stays positive.
    double r = angle - period * std::floor(angle / period);
    if (r > period / 2)
        r -= period;
    return r;
}

std::vector<double> deadCentres(const RulerState& s, double from, double to) {
    std::vector<double> angles;
    if (!s.DeadPointVisible || s.DeadPointTransparency >= 100)
        return angles;
    repeatWithin(0, cylinderPeriod(s), from, to, [&](double a) { angles.push_back(a); });
    return angles;
}

double momentAngle(const RulerState& s, std::size_t position, Moment moment) {
    // Bases by moment index. Openings lie before their base by their value and closings after it,
    // and each position is shifted by its place times the period: an opening of 40 with base 180
    // at position 1 with period 180 lies at 320.
    static constexpr std::array<double, kMoments> kBase = {180, 360, 360, 540};
    const double value = s.valveAngles[position][moment];
    const double shift = static_cast<double>(position) * cylinderPeriod(s);
    return kBase[static_cast<std::size_t>(moment)] + (isOpening(moment) ? -value : value) + shift;
}

bool isOpening(Moment moment) {
    return moment == Moment::ExhaustOpening || moment == Moment::IntakeOpening;
}

bool isExhaust(Moment moment) {
    return moment == Moment::ExhaustOpening || moment == Moment::ExhaustClosing;
}

std::vector<MomentMark> momentMarks(const RulerState& s, double from, double to) {
    std::vector<MomentMark> marks;
    if (!s.ValveTimeVisible)
        return marks;
    for (std::size_t i : markedPositions(s)) {
        for (std::size_t m = 0; m < kMoments; ++m) {
            if (!s.momentShown[m])
                continue;
            const Moment moment = static_cast<Moment>(m);
            repeatWithin(momentAngle(s, i, moment), kCycleDegrees, from, to, [&](double a) {
                // Positions beyond the order, as with cmSingle and an empty order, carry cylinder
                // 0.
                marks.push_back({i, i < s.order.size() ? s.order[i] : std::uint8_t{0}, moment, a});
            });
        }
    }
    // stable_sort keeps marks at the same angle in position-then-moment order.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const MomentMark& a, const MomentMark& b) { return a.angle < b.angle; });
    return marks;
}

ZoneKind zoneKind(const RulerState& s) {
    if (s.RangeOpen)
        return ZoneKind::Open;
    if (s.RangeOverlap)
        return ZoneKind::Overlap;
    if (s.RangeValid)
        return ZoneKind::Valid;
    return ZoneKind::None;
}

std::vector<Zone> zones(const RulerState& s, double from, double to) {
    std::vector<Zone> result;
    const ZoneKind kind = zoneKind(s);
    const double period = cylinderPeriod(s);
    for (std::size_t i : markedPositions(s)) {
        const double shift = static_cast<double>(i) * period;
        for (const ZoneRange& r : zoneRanges(s, kind, s.valveAngles[i])) {
            const double length = r.to - r.from;
            // Every repetition whose range meets [from, to].
            repeatWithin(r.from + shift, kCycleDegrees, from - length, to, [&](double start) {
                const double lo = std::max(start, from);
                const double hi = std::min(start + length, to);
                // Drops repetitions that only touch the window at an edge.
                if (lo < hi)
                    result.push_back({i, r.exhaust, lo, hi});
            });
        }
    }
    return result;
}

std::optional<double> speedInterval(const RulerState& s) {
    if (s.RpmAvr)
        return kCycleDegrees;
    if (s.RpmCyl && !s.order.empty())
        return kCycleDegrees / static_cast<double>(s.order.size());
    return std::nullopt;
}

std::vector<SpeedMark> speedMarks(const RulerState& s, double interval, double from, double to) {
    std::vector<SpeedMark> marks;
    repeatWithin(0, interval, from, to, [&](double start) {
        const double dt = timeOfAngle(s, start + interval) - timeOfAngle(s, start);
        // interval degrees are interval / 360 revolutions in dt seconds, so 720 degrees in 0.1 s
        // gives 60 / (0.1 * 0.5) = 1200 rpm.
        const double rpm = roundEven(60 / (dt * 360 / interval));
        // Marks outside 10 ... 10000 rpm are kept but not shown.
        marks.push_back({start, start + interval, rpm, rpm >= 10 && rpm <= 10000});
    });
    return marks;
}

std::optional<std::size_t> lineNear(std::span<const double> linePixels, double x,
                                    double tolerance) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < linePixels.size(); ++i) {
        const double d = std::abs(linePixels[i] - x);
        // Strict < keeps the earlier line when two lie equally near.
        if (d <= tolerance && (!best || d < std::abs(linePixels[*best] - x)))
            best = i;
    }
    return best;
}

MomentDrag beginMomentDrag(std::size_t position, Moment moment, double mouseAngle) {
    return {position, moment, tenthOfDegree(mouseAngle)};
}

void dragMomentTo(RulerState& s, MomentDrag& drag, double mouseAngle, bool allPositions) {
    if (!s.EnabledValveTimeMove || drag.position >= kMaxCylinders)
        return;
    const double angle = tenthOfDegree(mouseAngle);
    // Only the movement since the last step is added, using rounded angles: moving an opening from
    // 20.0 to 20.5 subtracts 0.5.
    const double delta = isOpening(drag.moment) ? drag.lastAngle - angle : angle - drag.lastAngle;
    drag.lastAngle = angle;
    const auto move = [&](ValveAngles& a) {
        // Clamped at each step, so a drag past a limit and back starts moving again straight away
        // from the limit.
        a[drag.moment] = std::clamp(a[drag.moment] + delta, kMomentAngleMin, kMomentAngleMax);
    };
    // allPositions moves every entry of valveAngles, marked or not.
    if (allPositions && s.Marking == CylinderMarking::cmTotal)
        std::for_each(s.valveAngles.begin(), s.valveAngles.end(), move);
    else
        move(s.valveAngles[drag.position]);
}

} // namespace harvik::ruler
