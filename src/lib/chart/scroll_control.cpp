/*
 * Keeps a chart's time axis as a visible window over the signal range, measured in fractions of
 * that range, plus a zoom step that picks the window's length. Every change of type, range, step
 * or position ends in applyStep or applyWindow. applyStep turns a step and a placement into a
 * window through stepLength and windowForStep. applyWindow stores the window, recomputes the label
 * format, exponent, grid increment and title, raises OnSetAxisMinMax when the visible times moved,
 * and raises OnChanged every time. Scrolling converts between the window and an integer scroll bar
 * of kScrollRange units.
 */
#include "chart/scroll_control.h"

#include "util/eng_format.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::chart {
namespace {

// Windows closer than this (as fractions of the range) are the same window.
constexpr double kSameWindow = 1e-12;

// Shared bounds check for the caption and hint helpers, so an out-of-range step yields an empty
// string instead of indexing past kZoomFactors.
bool validStep(int step) {
    return step >= 0 && step < kZoomStepCount;
}

} // namespace

std::string zoomStepCaption(int step) {
    if (!validStep(step))
        return {};
    const double f = kZoomFactors[static_cast<std::size_t>(step)];
    // Example: factor 0.05 gives 1 / f = 20 and so "20:1"; factor 200 gives "1:200".
    return f >= 1 ? "1:" + std::to_string(roundEvenToInt(f))
                  : std::to_string(roundEvenToInt(1 / f)) + ":1";
}

std::string zoomStepHint(int step) {
    if (!validStep(step))
        return {};
    const double f = kZoomFactors[static_cast<std::size_t>(step)];
    // The 1:1 step is tested before the factor, so it gets its own hint rather than an "in 1"
    // text.
    if (step == kOneToOneStep)
        return "Установить масштаб 1:1";
    return f > 1 ? "Уменьшить в " + std::to_string(roundEvenToInt(f))
                 : "Увеличить в " + std::to_string(roundEvenToInt(1 / f));
}

void ScrollControlModel::setAxisType(AxisType type) {
    if (axisType_ == type)
        return;
    axisType_ = type;
    // Switching to atOsc shrinks usableSteps to 11. A higher step is clamped to the last usable
    // one; otherwise the current window is reapplied unchanged, which refreshes the derived values
    // and raises OnChanged.
    if (zoomIndex_ >= usableSteps())
        applyStep(usableSteps() - 1, Placement::KeepPoint, 0.5);
    else
        applyWindow(winStr_, winStr_ + winLen_);
}

void ScrollControlModel::setAxisExpRange(int minimum, int maximum) {
    const auto limited = [](int e) {
        // Example: -10 stays -10 after clamping, divides to -3 (truncation toward zero) and
        // becomes -9; 14 clamps to 12 and stays 12.
        return std::clamp(e, -12, 12) / 3 * 3;
    };
    expMin_ = limited(minimum);
    // The maximum is raised to the minimum, so an inverted pair collapses to one exponent.
    expMax_ = std::max(limited(maximum), expMin_);
    applyWindow(winStr_, winStr_ + winLen_);
}

void ScrollControlModel::setHasData(bool hasData) {
    hasData_ = hasData;
}

void ScrollControlModel::setRange(Placement placement, double maximum, double minimum) {
    // Keeps the current recorder window length, so only the bounds change.
    setRangeRec(placement, sigLenRec_, maximum, minimum);
}

void ScrollControlModel::setRangeRec(Placement placement, double windowLength, double maximum,
                                     double minimum) {
    const double lo = std::min(minimum, maximum);
    const double hi = std::max(minimum, maximum);
    // Bounds are ordered first, so a swapped pair that equals the stored range causes no work and
    // no events.
    if (lo == sigMin_ && hi == sigMax_ && windowLength == sigLenRec_)
        return;
    sigMin_ = lo;
    sigMax_ = hi;
    sigLenRec_ = windowLength;
    // The current step is reapplied because an atRec step's length depends on sigLenRec_ / span;
    // the placement decides where the new window lands.
    applyStep(zoomIndex_, placement, 0.5);
}

void ScrollControlModel::setWindow(double len, double str) {
    // The negated comparison also rejects a NaN length, along with zero and negative ones.
    if (!(len > 0) || !std::isfinite(str))
        return;
    // A window within kSameWindow of the current one in both start and length is ignored, so no
    // events fire for it.
    if (std::fabs(len - winLen_) <= kSameWindow && std::fabs(str - winStr_) <= kSameWindow)
        return;
    applyWindow(str, str + len);
}

double ScrollControlModel::timeOf(double fraction) const {
    return sigMin_ + (sigMax_ - sigMin_) * fraction;
}

void ScrollControlModel::setZoomStep(int step) {
    step = std::clamp(step, 0, usableSteps() - 1);
    if (step != zoomIndex_)
        applyStep(step, Placement::KeepPoint, 0.5);
}

double ScrollControlModel::stepLength(int step) const {
    const double factor =
        kZoomFactors[static_cast<std::size_t>(std::clamp(step, 0, kZoomStepCount - 1))];
    // For atOsc the factor is the fraction of the data itself: step 10 (factor 1) shows
    // everything, and step 0 shows 0.0005 of it.
    if (axisType_ == AxisType::atOsc)
        return factor;
    const double span = sigMax_ - sigMin_;
    // For atRec a factor counts recorder windows. With sigLenRec_ 1000 over a 4000 span, r = 0.25,
    // and step 12 (factor 5) gives 1.25, which is cut to 1 unless EnableRecZoomOut is set. A zero
    // span uses r = 1 instead of dividing by zero.
    const double r = span > 0 ? sigLenRec_ / span : 1;
    // Without zoom-out past the data a window never exceeds it (a recorder window longer than
    // the data so far shows all of it).
    return EnableRecZoomOut ? r * factor : std::min(r * factor, 1.0);
}

int ScrollControlModel::zoomInTarget() const {
    if (!canZoomIn())
        return zoomIndex_;
    const int previous = zoomIndex_ - 1;
    // The 1e-9 slack keeps a window that equals the previous step's length, apart from rounding,
    // on the plain previous step.
    if (axisType_ != AxisType::atRec || winLen_ <= stepLength(previous) * (1 + 1e-9))
        return previous;
    // Wider than the previous step gives (the window was set apart from the steps): the step
    // whose window is nearest to the current length among those that narrow it.
    int best = previous;
    double bestDistance = INFINITY;
    for (int s = 0; s < usableSteps(); ++s) {
        const double length = stepLength(s);
        // Only steps strictly shorter than the window qualify; if none does, best stays the
        // previous step.
        if (length < winLen_ * (1 - 1e-9) && std::fabs(length - winLen_) < bestDistance) {
            best = s;
            bestDistance = std::fabs(length - winLen_);
        }
    }
    return best;
}

int ScrollControlModel::zoomOutTarget() const {
    return canZoomOut() ? zoomIndex_ + 1 : zoomIndex_;
}

void ScrollControlModel::zoomIn() {
    if (canZoomIn())
        applyStep(zoomInTarget(), Placement::KeepPoint, 0.5);
}

void ScrollControlModel::zoomOut() {
    if (canZoomOut())
        applyStep(zoomOutTarget(), Placement::KeepPoint, 0.5);
}

int ScrollControlModel::nearestStep(double factor) const {
    int best = 0;
    // Ties keep the lower step, because only a strictly smaller distance replaces best.
    for (int s = 1; s < usableSteps(); ++s)
        if (std::fabs(kZoomFactors[static_cast<std::size_t>(s)] - factor) <
            std::fabs(kZoomFactors[static_cast<std::size_t>(best)] - factor))
            best = s;
    return best;
}

bool ScrollControlModel::mayExceedData(double length) const {
    // Only an atRec axis with zoom-out enabled may show a window longer than the data.
    return axisType_ == AxisType::atRec && EnableRecZoomOut && length > 1;
}

Window ScrollControlModel::windowForStep(int step, Placement placement, double x) const {
    const double a = stepLength(step);
    // point is the range fraction at relative position x inside the current window; x = 0.5 is its
    // centre.
    const double point = x * winLen_ + winStr_;
    Window w;
    // Growth without a positive ratio (0 by default, or NaN) falls back to KeepPoint.
    if (placement == Placement::Growth && !(growthRatio_ > 0))
        placement = Placement::KeepPoint;
    // A window longer than the data always starts at 0, whatever the placement.
    if (placement == Placement::Start || a > 1) {
        w = {0, a};
    } else {
        switch (placement) {
        case Placement::Centre:
            w = {0.5 - a / 2, 0.5 + a / 2};
            break;
        case Placement::End:
            w = {1 - a, 1};
            break;
        case Placement::AroundPoint:
            w = {point - a / 2, point + a / 2};
            break;
        case Placement::Growth:
            // Growth ignores the step's length a and scales the current window: with the minimum
            // fixed and the range doubled, a ratio of 0.5 maps the same times onto half the
            // fractions.
            w = {growthRatio_ * winStr_, growthRatio_ * (winStr_ + winLen_)};
            break;
        default:
            // KeepPoint leaves point at the same relative position x: with winStr_ 0.2, winLen_
            // 0.4 and x 0.5 the point is 0.4, and a = 0.1 gives [0.35, 0.45].
            w = {point - x * a, point + (1 - x) * a};
            break;
        }
    }
    if (mayExceedData(w.End - w.Start))
        return w;
    if (w.End < w.Start)
        std::swap(w.Start, w.End);
    // The window is kept inside [0, 1] by capping its length at 1 and sliding its start: [0.95,
    // 1.05] becomes [0.9, 1.0].
    const double length = std::min(w.End - w.Start, 1.0);
    const double start = std::clamp(w.Start, 0.0, 1 - length);
    return {start, start + length};
}

void ScrollControlModel::applyStep(int step, Placement placement, double x) {
    zoomIndex_ = std::clamp(step, 0, usableSteps() - 1);
    const Window w = windowForStep(zoomIndex_, placement, x);
    applyWindow(w.Start, w.End);
}

void ScrollControlModel::deriveFromWindow() {
    const double from = visibleMin();
    const double to = visibleMax();
    const double maxVisible = std::max(std::fabs(from), std::fabs(to));
    labelFormat_ = Format;
    if (EnableJmpTime)
        labelFormat_ = maxVisible > RangeJmpTime ? AxisFormat::afDateTime : AxisFormat::afNorm;
    exponent_ =
        labelFormat_ == AxisFormat::afNorm ? timeAxisExponent(maxVisible, expMin_, expMax_) : 0;
    gridIncrement_ = timeGridIncrement(labelFormat_, to - from);
    axisTitle_ = AxisName;
    if (labelFormat_ == AxisFormat::afNorm && !AxisName.empty())
        axisTitle_ += ", " + std::string(engPrefix(exponent_ / 3)) + AxisDimension;
}

void ScrollControlModel::applyWindow(double start, double end) {
    // The window is stored first, because deriveFromWindow and visibleMin/visibleMax read winStr_
    // and winLen_.
    winStr_ = start;
    winLen_ = end - start;
    deriveFromWindow();
    const double from = visibleMin();
    const double to = visibleMax();
    // The axis event fires only when either end moved by more than a billionth of the visible
    // span; OnChanged fires regardless.
    const double tolerance = std::fabs(to - from) * 1e-9;
    if (std::fabs(from - axisMin_) > tolerance || std::fabs(to - axisMax_) > tolerance) {
        axisMin_ = from;
        axisMax_ = to;
        if (OnSetAxisMinMax)
            OnSetAxisMinMax(from, to);
    }
    if (OnChanged)
        OnChanged();
}

TimeLabelContext ScrollControlModel::labelContext() const {
    TimeLabelContext c;
    c.Format = labelFormat_;
    c.Exponent = exponent_;
    // Built from the last reported axis ends, not directly from the window.
    c.Span = axisMax_ - axisMin_;
    c.MaxVisible = std::max(std::fabs(axisMin_), std::fabs(axisMax_));
    c.AxisPixels = AxisPixels;
    c.AutoFormat = AxisNormAutoFormat;
    c.DegreePeriod = AxisDegreePeriod;
    c.Dimension = AxisDimension;
    c.DecimalSeparator = DecimalSeparator;
    c.GroupSeparator = GroupSeparator;
    return c;
}

std::string ScrollControlModel::labelText(double value, bool withUnit) const {
    return timeLabelText(value, labelContext(), withUnit);
}

ScrollBarState ScrollControlModel::scrollBar() const {
    ScrollBarState s;
    s.Covered = windowCovers();
    // Example: winLen_ 0.25 gives a page of 250,000,000 and winStr_ 0.5 a position of 500,000,000,
    // capped at kScrollRange - page. The page is at least 1 so a tiny window still has a thumb,
    // and a line is a tenth of the page.
    s.Page = s.Covered ? kScrollRange
                       : std::max(1, static_cast<int>(roundEvenToInt(winLen_ * kScrollRange)));
    s.Position = s.Covered ? 0
                           : std::clamp(static_cast<int>(roundEvenToInt(winStr_ * kScrollRange)), 0,
                                        kScrollRange - s.Page);
    s.Line = std::max(1, s.Page / 10);
    return s;
}

void ScrollControlModel::moveWindowTo(double start) {
    if (windowCovers())
        return;
    // moveToEnd passes 1, which this clamp turns into 1 - winLen_, so the window ends where the
    // data end.
    start = std::clamp(start, 0.0, 1 - winLen_);
    if (std::fabs(start - winStr_) > kSameWindow)
        applyWindow(start, start + winLen_);
}

void ScrollControlModel::scrollTo(int position) {
    moveWindowTo(static_cast<double>(position) / kScrollRange);
}

void ScrollControlModel::moveBy(double windows) {
    moveWindowTo(winStr_ + windows * winLen_);
}

void ScrollControlModel::moveToStart() {
    moveWindowTo(0);
}

void ScrollControlModel::moveToEnd() {
    moveWindowTo(1);
}

void ScrollControlModel::wheel(int notches, bool ctrl) {
    // A notch moves a tenth of a window, and a whole window with Ctrl; negative notches move to
    // earlier times.
    moveBy(notches * (ctrl ? 1.0 : 0.1));
}

} // namespace harvik::chart
