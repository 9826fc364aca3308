/*
 * Chooses which ticks of an automatic knob list carry labels, and gives each label its first box
 * just outside its tick. chooseLabelledTicks turns a falling list into a rising one. It then
 * builds a Trial holding the labels, widths, angles, geometry and the capacity from labelCapacity,
 * and hands it to baseKindLabels for the base kinds or to patternLabels for linear and decimal
 * lists. Both try candidate sets from densest to sparsest, add end labels through
 * Trial::addEndLabels and keep the first set their tests accept. Trial::fits compares a set's
 * label count with a score built from the overlap of the initialLabelBox boxes.
 */
#include "chart/knob_labels.h"

#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace harvik::chart {
namespace {

constexpr double kPi = std::numbers::pi;

// True for every kind other than linear and decimal; chooseLabelledTicks sends these lists to
// baseKindLabels.
bool isBase(TSeriesStep kind) {
    return kind != TSeriesStep::ssLinear && kind != TSeriesStep::ssDecimal;
}

// Holds references to the caller's vectors and geometry, so a Trial must not outlive the
// chooseLabelledTicks call that builds it.
struct Trial {
    const std::vector<std::string>& labels;
    const std::vector<double>& widths;
    const std::vector<double>& angles;
    const KnobGeometry& g;
    double capacity;
    bool clip;
    char separator;

    std::size_t count(const std::vector<bool>& major) const {
        return static_cast<std::size_t>(std::count(major.begin(), major.end(), true));
    }

    // L, plus 1 without fractions, less the overlap of consecutive labels closer than 1.5 H.
    double score(const std::vector<bool>& major) const {
        double s = capacity;
        bool fractions = false;
        const LabelBox* previous = nullptr;
        LabelBox box;
        LabelBox last;
        for (std::size_t i = 0; i < major.size(); ++i) {
            if (!major[i])
                continue;
            fractions = fractions || labels[i].find(separator) != std::string::npos;
            box = initialLabelBox(angles[i], widths[i], g);
            if (previous != nullptr) {
                const bool overlapX = box.X < last.X + last.W && last.X < box.X + box.W;
                const double d = std::fabs(box.Y - last.Y);
                // Each close, overlapping pair costs at most one label: with H = 8 the limit is
                // 12, and tops 6 apart subtract (12 - 6) / 12 = 0.5.
                if (overlapX && d < 1.5 * g.TextHeight)
                    s -= (1.5 * g.TextHeight - d) / (1.5 * g.TextHeight);
            }
            last = box;
            previous = &last;
        }
        return s + (fractions ? 0 : 1);
    }

    bool fits(const std::vector<bool>& major) const {
        // The count must stay strictly below the score: with L = 10.3, no overlap and no
        // fractions, the score is 11.3, so up to 11 labels fit.
        return static_cast<double>(count(major)) < score(major);
    }

    bool anyFraction(const std::vector<bool>& major) const {
        for (std::size_t i = 0; i < major.size(); ++i)
            if (major[i] && labels[i].find(separator) != std::string::npos)
                return true;
        return false;
    }

    // The first and last ticks join when the gap before / after the labels is wide enough.
    void addEndLabels(std::vector<bool>& major) const {
        const std::size_t n = major.size();
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < n; ++i)
            if (major[i])
                at.push_back(i);
        if (at.empty() || n == 0)
            return;
        // meanInner is the average number of unlabelled ticks between consecutive labels; spread
        // is the gap that L labels spread over n ticks would leave.
        double inner = 0;
        for (std::size_t k = 1; k < at.size(); ++k)
            inner += static_cast<double>(at[k] - at[k - 1] - 1);
        const double meanInner = at.size() > 1 ? inner / static_cast<double>(at.size() - 1) : 0;
        const double spread =
            capacity > 1 ? (static_cast<double>(n) - capacity) / (capacity - 1) : meanInner;
        // With n = 21, L = 6 and labels at 5, 10 and 15, spread is 15 / 5 = 3 and meanInner is 4,
        // so t is 3 when clipped and 4 otherwise; both ends have 5 free ticks and are labelled.
        const double t =
            roundEven(clip ? std::min(meanInner, spread) : std::max(meanInner, spread));
        const double before = static_cast<double>(at.front());
        const double after = static_cast<double>(n - 1 - at.back());
        // An end is labelled only with at least two free ticks beside it, so at least one
        // unlabelled tick always separates it from the next label.
        if (before >= t && before >= 2)
            major.front() = true;
        if (after >= t && after >= 2)
            major.back() = true;
    }
};

std::vector<bool> baseKindLabels(const AutoList& list, const Trial& trial) {
    const std::size_t n = list.Values.size();
    const double lo = std::min(list.Values.front(), list.Values.back());
    const double hi = std::max(list.Values.front(), list.Values.back());
    const double d = std::log10(hi / lo);
    // m starts at L over the decade count plus one and falls. m 0 and 1 both mark grid number 1,
    // but only m 0 is accepted unconditionally, so the loop returns by m 0 whenever it starts at m
    // >= 0.
    for (long m = static_cast<long>(roundEven(trial.capacity / (d + 1))); m >= 0; --m) {
        std::vector<double> set = {1};
        if (m == 2)
            set = list.Kind == TSeriesStep::ssBase2 ? std::vector<double>{1, 5}
                                                    : std::vector<double>{1, 3};
        else if (m >= 3)
            set = {1, 2, 5};
        std::vector<bool> major(n, false);
        for (std::size_t i = 0; i < n; ++i)
            major[i] = std::find(set.begin(), set.end(), list.GridNumbers[i]) != set.end();
        trial.addEndLabels(major);
        const double labelled = static_cast<double>(trial.count(major));
        const bool rejected =
            (!trial.fits(major) && m > 0) ||
            (m == 2 && list.Kind != TSeriesStep::ssBase2 && labelled >= trial.capacity - 1);
        if (!rejected)
            return major;
    }
    // Reached only when the first m is negative.
    return std::vector<bool>(n, false);
}

// Offsets labelled in each period after its first tick, by pattern (sparsest first).
constexpr int kLinearPatterns[5][4] = {{}, {5}, {3, 7}, {2, 5, 8}, {2, 4, 6, 8}};
// Rows are zero-padded, so an offset of 0 marks an unused slot; each period start is marked on its
// own.
constexpr int kDecimalPatterns[4][3] = {{}, {4}, {3, 6}, {2, 4, 6}};
constexpr long kLinearPeriod = 10;
constexpr long kDecimalPeriod = 9;

// True when step is 5 times a power of ten, such as 0.5 or 50.
bool leadingDigitFive(double step) {
    return step > 0 && std::fabs(step / p10(step) - 5) < 1e-6;
}

// Pattern k laid from `begin` in periods. A decimal list changes to the linear patterns and
// period at the first period start whose decade is divided more finely than by whole decades.
std::vector<bool> periodicPattern(const AutoList& list, long begin, int k) {
    const long n = static_cast<long>(list.Values.size());
    const bool leadingFive = leadingDigitFive(list.Step);
    bool linear = list.Kind == TSeriesStep::ssLinear;
    std::vector<bool> major(static_cast<std::size_t>(n), false);
    const auto mark = [&](long at) {
        if (at >= 0 && at < n)
            major[static_cast<std::size_t>(at)] = true;
    };
    for (long start = begin; start < n;) {
        // A decimal list stays decimal while the grid number after a period start is 0 or 2; any
        // other value switches the rest of the list to linear, which never switches back.
        if (!linear && !leadingFive && start >= 0 && start + 1 < n) {
            const double next = list.GridNumbers[static_cast<std::size_t>(start + 1)];
            linear = next != 0 && next != 2;
        }
        mark(start);
        if (linear) {
            for (int offset : kLinearPatterns[k])
                if (offset != 0)
                    mark(start + (k == 2 && leadingFive ? offset + 1 : offset));
        } else if (k < 4) {
            for (int offset : kDecimalPatterns[k])
                if (offset != 0)
                    mark(start + offset);
        }
        start += linear ? kLinearPeriod : kDecimalPeriod;
    }
    return major;
}

std::vector<bool> patternLabels(const AutoList& list, const Trial& trial) {
    const std::size_t n = list.Values.size();
    const auto positiveMultipleOf = [&](double k) {
        for (std::size_t i = 0; i < n; ++i) {
            const double g = list.GridNumbers[i];
            if (g > 0 && std::fmod(g, k) == 0)
                return static_cast<long>(i);
        }
        return -1L;
    };
    // The anchor is the first tick whose grid number is a positive multiple of 10, else of 5, else
    // of 2; without one, no tick is labelled.
    long anchor = positiveMultipleOf(10);
    if (anchor < 0)
        anchor = positiveMultipleOf(5);
    if (anchor < 0)
        anchor = positiveMultipleOf(2);
    if (anchor < 0)
        return std::vector<bool>(n, false);
    const bool linear = list.Kind == TSeriesStep::ssLinear;
    const long period = linear ? kLinearPeriod : kDecimalPeriod;
    // Starting one period before the anchor also covers the ticks ahead of it; mark skips the
    // negative positions.
    const long begin = anchor > 0 ? anchor - period : anchor;
    for (int k = linear ? 4 : 3; k >= 0; --k) {
        std::vector<bool> major = periodicPattern(list, begin, k);
        trial.addEndLabels(major);
        const double m = static_cast<double>(trial.count(major));
        // For patterns 2 and 3, t is the share k / (k + 1) of the labels, for example 9 of 12 at k
        // = 3; a set with fraction labels is kept only while half of L exceeds t.
        const double t = (k == 2 || k == 3) ? std::ceil(k / (k + 1.0) * m) : 0;
        if ((trial.fits(major) || k == 0) &&
            (0.5 * trial.capacity > t || !trial.anyFraction(major)))
            return major;
    }
    // Reached only when pattern 0 has fraction labels and L is not positive.
    return std::vector<bool>(n, false);
}

} // namespace

LabelBox initialLabelBox(double theta, double width, const KnobGeometry& g) {
    const double tickEnd = g.ScaleRadius + g.TicksLength;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    // 1 / reach is the distance from the box's centre to its edge along θ, so the box's edge just
    // touches the tick's end.
    const double reach = std::max(std::fabs(s) / (width / 2), std::fabs(c) / (g.TextHeight / 2));
    double distance = tickEnd + (reach > 0 ? 1 / reach : 0);
    if (theta > kPi)
        distance += 1; // one pixel more on the right half
    const double cx = g.Cx - distance * s;
    const double cy = g.Cy + distance * c;
    // Default geometry, θ = π/2, width 20: reach 0.1, distance 36, centre (9, 35), box (-1, 31,
    // 20, 8), with its right edge exactly on endX = 19.
    LabelBox box{cx - width / 2, cy - g.TextHeight / 2, width, g.TextHeight};
    // The near vertical edge never comes closer to the centre than the tick's end.
    const double endX = g.Cx - tickEnd * s;
    constexpr double kVertical = 1e-9; // straight up or down: centred on the tick
    // s > 0 is the left half, where the box's right edge is held at endX; on the right half its
    // left edge is held there.
    if (s > kVertical && box.X + box.W > endX)
        box.X = endX - box.W; // left half
    else if (s < -kVertical && box.X < endX)
        box.X = endX;
    return box;
}

double labelCapacity(const KnobGeometry& g) {
    const double rl = g.ScaleRadius + g.TicksLength + g.TextHeight / 2;
    double room = 0;
    // Angle 0 points straight down; each end of the scale below or above 180 degrees adds the
    // height from the top of the label circle down to that end.
    if (g.StartAngle < 180)
        room += (std::cos(g.StartAngle * kPi / 180) + 1) * rl;
    if (g.EndAngle > 180)
        room += (std::cos(g.EndAngle * kPi / 180) + 1) * rl;
    // Defaults: rl = 30, so each side adds about 1.643 × 30 ≈ 49.3, and L ≈ 98.6 / 9.6 ≈ 10.3; a
    // zero text height gives 0.
    return g.TextHeight > 0 ? room / (1.2 * g.TextHeight) : 0;
}

std::vector<bool> chooseLabelledTicks(const AutoList& list, const std::vector<std::string>& labels,
                                      const std::vector<double>& widths,
                                      const std::vector<double>& angles, const KnobGeometry& g,
                                      bool clip, char decimalSeparator) {
    const std::size_t n = list.Values.size();
    // Empty or mismatched input yields n unlabelled ticks.
    if (n == 0 || labels.size() != n || widths.size() != n || angles.size() != n)
        return std::vector<bool>(n, false);
    // The recursion goes only one level deep, since the reversed copy is rising.
    if (list.Falling) {
        // Chosen on the rising list, each tick keeping its own place on the scale.
        AutoList rising = list;
        rising.Falling = false;
        std::reverse(rising.Values.begin(), rising.Values.end());
        std::reverse(rising.GridNumbers.begin(), rising.GridNumbers.end());
        std::vector<bool> major = chooseLabelledTicks(
            rising, {labels.rbegin(), labels.rend()}, {widths.rbegin(), widths.rend()},
            {angles.rbegin(), angles.rend()}, g, clip, decimalSeparator);
        std::reverse(major.begin(), major.end());
        return major;
    }
    const Trial trial{labels, widths, angles, g, labelCapacity(g), clip, decimalSeparator};
    return isBase(list.Kind) ? baseKindLabels(list, trial) : patternLabels(list, trial);
}

} // namespace harvik::chart
