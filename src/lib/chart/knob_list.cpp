/*
 * Builds a knob's automatic value lists and the text of their labels and hints. automaticList
 * measures the scale's arc and estimates how many ticks a linear list, a decimal list and each
 * base kind would need. It picks a kind and builds its grid with linearList, decimalList or
 * baseList, each of which passes a grid function to fill to cut it to the range. gridNumber gives
 * each entry the grid number that the label chooser reads. knobLabel and knobHint format single
 * values through the engineering formatter, with substitute placing the parts into hint patterns
 * as plain text.
 */
#include "chart/knob_list.h"

#include "util/eng_format.h"
#include "util/rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace harvik::chart {
namespace {

constexpr double kTolerance = 1e-6;

// Relative tolerance for a positive b: 99.99995 counts as reaching 100, because atOrAbove is the
// negation of below.
bool below(double a, double b) {
    return a < b * (1 - kTolerance);
}
bool atOrAbove(double a, double b) {
    return !below(a, b);
}

struct BaseKind {
    TSeriesStep kind;
    double ratio;
    std::span<const double> mantissas;
};
constexpr double kBase2[] = {1, 2, 5};
constexpr double kBase1p5[] = {1, 1.5, 2, 3, 5, 7};
constexpr double kBase1p33[] = {1, 1.2, 1.5, 2, 3, 4, 5, 7};
constexpr double kBase1p25[] = {1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8};
// Each kind's ratio is the step automaticList uses to estimate its tick count; its mantissas are
// the grid values within one decade.
constexpr BaseKind kBaseKinds[] = {
    {TSeriesStep::ssBase2, 2, kBase2},
    {TSeriesStep::ssBase1p5, 1.5, kBase1p5},
    {TSeriesStep::ssBase1p33, 1.33, kBase1p33},
    {TSeriesStep::ssBase1p25, 1.25, kBase1p25},
};

const BaseKind* baseKind(TSeriesStep step) {
    for (const BaseKind& k : kBaseKinds)
        if (k.kind == step)
            return &k;
    return nullptr;
}

// 0.3 / 0.1 lands just below 3 and counts 3; 0.25 / 0.1 is 2.5 and counts 0, as does a value of 0
// itself.
double gridNumber(double value, double step) {
    const double n = value / step;
    return std::fabs(n - std::round(n)) <= 0.001 ? std::round(n) : 0;
}

// Fills the list from a grid: grid(i) gives grid value i (0 = the grid start) and its grid
// number. With clipping the list runs from lo to hi exactly; without, from the grid start (or lo
// for a grid starting at 0) to the first grid value at or above hi. endNumber gives the grid
// number of the clipped ends lo and hi.
template <class GridAt, class EndNumber>
AutoList fill(double lo, double hi, bool clip, GridAt grid, EndNumber endNumber, bool zeroStart) {
    AutoList out;
    const auto add = [&](std::pair<double, double> entry) {
        out.Values.push_back(entry.first);
        out.GridNumbers.push_back(entry.second);
    };
    // Each builder starts its grid at a value not above lo, so grid(1) is the first candidate
    // inside the range.
    const double start = grid(0).first;
    if (clip) {
        add({lo, endNumber(lo)});
        const double first = grid(1).first;
        double previous = start;
        double g = first;
        if (below(first, hi)) {
            // The first grid value only when lo lies below the middle of its interval.
            if (lo < (start + first) / 2)
                add(grid(1));
            previous = first;
            std::size_t i = 2;
            for (; below(grid(i).first, hi); ++i) {
                add(grid(i));
                previous = grid(i).first;
            }
            g = grid(i).first;
            // hi below the middle of the last interval: the last grid value gives way to hi.
            if (hi < (previous + g) / 2 && out.Values.size() > 1 && out.Values.back() == previous) {
                out.Values.pop_back();
                out.GridNumbers.pop_back();
            }
        }
        add({hi, endNumber(hi)});
        return out;
    }
    std::size_t i = 1;
    // A grid starting at 0 puts lo in place of 0 and skips grid(1) when lo lies past that
    // interval's middle: step 10 with lo 6 gives 6, 20 and onward.
    if (zeroStart && start == 0) {
        add({lo, endNumber(lo)});
        if (lo - start > (grid(1).first - start) / 2)
            i = 2;
    } else {
        add(grid(0));
    }
    // Always ends on the first grid value at or above hi, which may lie past hi.
    for (;; ++i) {
        add(grid(i));
        if (atOrAbove(grid(i).first, hi))
            break;
    }
    return out;
}

AutoList linearList(double lo, double hi, bool clip, double step) {
    // start becomes the largest multiple of step not above lo: lo 17 with step 10 rounds to 20,
    // then steps down to 10.
    double start = step * roundEven(lo / step);
    while (start > lo + step * 1e-9)
        start -= step;
    const auto grid = [&](std::size_t i) {
        const double v = start + static_cast<double>(i) * step;
        return std::pair{v, gridNumber(v, step)};
    };
    return fill(
        lo, hi, clip, grid, [&](double v) { return gridNumber(v, step); }, true);
}

// The finest top-decade step whose estimated count stays below the limit, and that count.
std::pair<double, double> decimalTopStep(double lo, double hi, double limit) {
    const double pLo = p10(lo);
    const double pHi = p10(hi);
    // Within one decade the count is the whole-mantissa span: lo 2, hi 7 gives 5 with step 1.
    if (pLo == pHi)
        return {pLo, roundEven((pHi * roundEven(hi / pHi) - pLo * roundEven(lo / pLo)) / pLo)};
    double ticks = 10 - roundEven(lo / pLo);
    for (double p = pLo * 10; below(p, pHi); p *= 10)
        ticks += 9;
    for (double f : {0.1, 0.2, 0.5}) {
        // lo 2, hi 300, limit 20: 8 ticks in the first decade plus 9 for 10 to 100 make 17. Steps
        // 10, 20 and 50 give 38, 28 and 22, so the fallback returns step 100 with count 20, which
        // is not below the limit.
        const double count = ticks + roundEven((hi - pHi) / (f * pHi)) + 1;
        if (count < limit)
            return {f * pHi, count};
    }
    return {pHi, ticks + roundEven((hi - pHi) / pHi) + 1};
}

AutoList decimalList(double lo, double hi, bool clip, double topStep) {
    const double pLo = p10(lo);
    double start = pLo * roundEven(lo / pLo);
    while (start > lo + pLo * 1e-9)
        start -= pLo;
    // The grid up to two values past hi; the step grows tenfold at each decade up to topStep,
    // and a value counts by the step that reached it (so a decade value such as 10 counts 10).
    std::vector<std::pair<double, double>> values;
    double step = std::min(pLo, topStep);
    double v = start;
    values.push_back({v, gridNumber(v, step)});
    // past counts the values at or above hi, and the loop stops after the second one, so the
    // clamped grid below always ends fill's loops.
    for (int past = 0; past < 2; past += atOrAbove(v, hi) ? 1 : 0) {
        const double reachedBy = step;
        v += step;
        // The step grows only while ten times it stays within topStep: with topStep 20 it grows
        // from 1 to 10 at v 10, but stays 10 past 100.
        if (v > 9.5 * step && step * 10 <= topStep * (1 + kTolerance))
            step *= 10;
        values.push_back({v, gridNumber(v, reachedBy)});
    }
    const auto grid = [&](std::size_t i) {
        // Indices past the end repeat the last value, which lies at or above hi.
        return values[std::min(i, values.size() - 1)];
    };
    // An end value counts by the step of the grid value just below it.
    const auto endNumber = [&](double v) {
        double stepThere = std::min(pLo, topStep);
        for (std::size_t i = 1; i < values.size() && values[i].first <= v; ++i)
            stepThere = values[i].first - values[i - 1].first;
        return gridNumber(v, stepThere);
    };
    return fill(lo, hi, clip, grid, endNumber, true);
}

AutoList baseList(double lo, double hi, bool clip, const BaseKind& kind) {
    const double decade = p10(lo);
    const std::size_t m = kind.mantissas.size();
    // first is the last mantissa not above lo: base 2 with lo 3 starts at 2, so the grid runs 2,
    // 5, 10, 20 and onward, where 10 counts 1 and mantissas such as 1.5 count 0.
    std::size_t first = 0;
    for (std::size_t k = 0; k < m; ++k)
        if (kind.mantissas[k] * decade <= lo * (1 + kTolerance))
            first = k;
    const auto grid = [&](std::size_t i) {
        const std::size_t k = first + i;
        const double power = decade * std::pow(10.0, static_cast<double>(k / m));
        const double mantissa = kind.mantissas[k % m];
        return std::pair{mantissa * power, gridNumber(mantissa, 1)};
    };
    // The clipped ends count as their value over the decade's power.
    return fill(
        lo, hi, clip, grid, [](double v) { return gridNumber(v / p10(v), 1); }, false);
}

} // namespace

double p10(double x) {
    // trunc rounds the exponent toward zero, so below 1 the power can land a decade high and is
    // divided back: 0.03 gives 0.1, then 0.01.
    double p = std::pow(10.0, std::trunc(std::log10(x)));
    if (p > x * (1 + kTolerance))
        p /= 10;
    return p;
}

double nice(double a) {
    const double p = p10(a);
    // For 0.3, p is 0.1; 0.2 falls short, so 0.5 is returned.
    for (double f : {2.0, 5.0, 10.0})
        if (f * p >= a * (1 - kTolerance))
            return f * p;
    return 10 * p;
}

AutoList automaticList(const AutoListSettings& s) {
    // The negated tests also reject NaN ends.
    if (!(s.Down > 0) || !(s.Up > 0) || s.Down == s.Up || s.StartAngle == s.EndAngle)
        return {};
    const double lo = std::min(s.Down, s.Up);
    const double hi = std::max(s.Down, s.Up);
    // arc is the scale's length in pixels, and limit allows one tick per three pixels.
    const double arc = (s.EndAngle - s.StartAngle) * std::numbers::pi / 180 * s.ScaleRadius;
    if (arc / 3 < 1)
        return {};
    const double limit = arc / 3;
    const double d = std::log10(hi / lo);
    const double linearStep = nice((hi - lo) / limit);
    const double linearCount =
        d > 2 && s.Step == TSeriesStep::ssAuto ? -1 : (hi - lo) / linearStep + 1;
    const auto [topStep, decimalCount] = decimalTopStep(lo, hi, limit);

    TSeriesStep kind = s.Step;
    if (kind == TSeriesStep::ssAuto) {
        kind = TSeriesStep::ssBase2;
        double best = 0;
        // Counts at or above the limit are skipped, and later kinds override earlier ones; a
        // preferred kind above arc / 6 or its floor wins even with a lower count than best.
        const auto consider = [&](TSeriesStep k, double count, bool preferred, double floor) {
            if (count >= limit)
                return;
            if ((preferred && (count > arc / 6 || count > floor)) || count > best) {
                kind = k;
                best = count;
            }
        };
        // Defaults (0.001 to 1000, 260 degrees, radius 21): arc ≈ 95.3 and limit ≈ 31.8. Decimal
        // needs 55 and is skipped; base 2 needs 19.9, above arc / 6 ≈ 15.9; base 1.5 needs 34.1;
        // so base 2 stays.
        consider(TSeriesStep::ssLinear, linearCount, false, 0);
        consider(TSeriesStep::ssDecimal, decimalCount, d >= std::log10(25.0), 20);
        for (const BaseKind& k : kBaseKinds)
            consider(k.kind, d / std::log10(k.ratio), d >= std::log10(75.0), 15);
    }

    AutoList out;
    if (kind == TSeriesStep::ssLinear) {
        out = linearList(lo, hi, s.Clip, linearStep);
        out.Step = linearStep;
    } else if (kind == TSeriesStep::ssDecimal) {
        out = decimalList(lo, hi, s.Clip, topStep);
        out.Step = topStep;
    } else {
        out = baseList(lo, hi, s.Clip, *baseKind(kind));
    }
    out.Kind = kind;
    out.Falling = s.Down > s.Up;
    // The list is built rising and reversed for a falling range, with its grid numbers reversed
    // alongside.
    if (out.Falling) {
        std::reverse(out.Values.begin(), out.Values.end());
        std::reverse(out.GridNumbers.begin(), out.GridNumbers.end());
    }
    return out;
}

std::string knobLabel(double value, const LabelSettings& s) {
    const EngValue v = FormatEngValue(value, s.BaseExp, -3, 1e-15, s.DecimalSeparator);
    // Labels carry only + or -, while the signMark used for hints also gives ± for ssReal.
    std::string text = s.Sign == TSeriesSign::ssPositive   ? "+"
                       : s.Sign == TSeriesSign::ssNegative ? "-"
                                                           : "";
    text += v.Number;
    text += v.Prefix;
    // ldWithoutPrefix adds the unit only when the formatter gave no prefix.
    if (s.LabelsDimension == TLabelDimension::ldAlways ||
        (s.LabelsDimension == TLabelDimension::ldWithoutPrefix && v.Prefix.empty()))
        text += s.Dimension;
    return text;
}

namespace {

std::string signMark(TSeriesSign sign) {
    constexpr const char* kMarks[] = {"±", "+", "-", ""};
    // Indexed by the enum's value, so the marks follow the order ssReal, ssPositive, ssNegative,
    // ssNatural.
    return kMarks[static_cast<int>(sign)];
}

// Replaces the %s of a pattern in order with the parts (missing parts are empty); "%%" is "%".
std::string substitute(const std::string& pattern, const std::vector<std::string>& parts) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // "Set %s or %s" with the single part "a" gives "Set a or "; a lone % is copied as it is.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            out += next < parts.size() ? parts[next] : "";
            ++next;
            ++i;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string valuePart(double value, int baseExp, char separator) {
    return joinEngValue(FormatEngValue(value, baseExp, -3, 1e-15, separator), " ");
}

} // namespace

std::string knobHint(double value, const HintSettings& s) {
    const std::string mark = signMark(s.Sign);
    const std::string part = mark + valuePart(value, s.BaseExp, s.DecimalSeparator);
    // Without HintMain the unit directly follows the value part; with HintMain no unit is added.
    if (s.HintMain.empty())
        return part + s.Dimension;
    std::string inverse;
    // The reciprocal is formatted with the negated base exponent, and is left empty for a value of
    // 0 or a non-finite reciprocal.
    if (!s.HintInvert.empty() && value != 0 && std::isfinite(1 / value))
        inverse =
            substitute(s.HintInvert, {mark + valuePart(1 / value, -s.BaseExp, s.DecimalSeparator)});
    // HintMain's first %s takes the value part, and its second takes the filled HintInvert.
    return substitute(s.HintMain, {part, inverse});
}

} // namespace harvik::chart
