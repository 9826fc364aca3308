#pragma once
// The time axis of a chart as its scroll and zoom bar owns it: the signal range, the visible
// window inside it as fractions of the range, the zoom step, and what follows from the window
// (label format, unit prefix, grid increment, axis title, scroll-bar position).

#include "chart/time_axis_labels.h"

#include <array>
#include <functional>
#include <string>

namespace harvik::chart {

enum class AxisType { atOsc, atRec };

// The zoom steps: the window length in recorder windows (or in the whole data for atOsc).
inline constexpr std::array<double, 21> kZoomFactors = {
    0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2,  0.5, 1,
    2,      5,     10,    20,    50,   100,  200,  500, 1000, 2000};
inline constexpr int kZoomStepCount = static_cast<int>(kZoomFactors.size());
inline constexpr int kOneToOneStep = 10;

// "1:" + round(f) for f >= 1, round(1 / f) + ":1" below.
std::string zoomStepCaption(int step);
// The hint of a step in the step menu.
std::string zoomStepHint(int step);

// Where a window for a step is put (see ScrollControlModel::windowForStep).
enum class Placement : int {
    Start = 0,       // [0, a]
    Centre = 1,      // around the middle of the data
    End = 2,         // at the end of the data
    AroundPoint = 3, // centred on the window point x
    Growth = 4,      // the same data stay in view while the range grows
    KeepPoint = 5,   // the window point x keeps its place on the screen
};

struct Window {
    double Start = 0;
    double End = 1;
};

// The scroll bar's view of the window: range 0 ... kScrollRange, thumb = page.
struct ScrollBarState {
    int Page = 0;
    int Position = 0;
    int Line = 0;
    bool Covered = true; // the window shows all the data or more: scrolling does nothing
};
inline constexpr int kScrollRange = 1'000'000'000;

class ScrollControlModel {
public:
    // Settings the owner sets up front (apply() or the next change of the window uses them).
    AxisFormat Format = AxisFormat::afNorm;
    bool EnableRecZoomOut = false;
    bool EnableJmpTime = false;
    double RangeJmpTime = 600;
    std::string AxisName;
    std::string AxisDimension;
    bool AxisNormAutoFormat = true;
    double AxisDegreePeriod = 0;
    char DecimalSeparator = '.';
    char GroupSeparator = 0;
    int AxisPixels = 0; // the axis' length on screen, for the label decimals

    // The new visible time range, raised when the chart's axis changes by more than a
    // billionth of the span.
    std::function<void(double from, double to)> OnSetAxisMinMax;
    // Anything shown changed (window, step, format, title): redraw the chart and the bar.
    std::function<void()> OnChanged;

    AxisType axisType() const { return axisType_; }
    void setAxisType(AxisType type);
    int axisExpMin() const { return expMin_; }
    int axisExpMax() const { return expMax_; }
    // Both limited to -12 ... 12 and truncated toward zero to a multiple of 3.
    void setAxisExpRange(int minimum, int maximum);

    double sigMin() const { return sigMin_; }
    double sigMax() const { return sigMax_; }
    double sigLenRec() const { return sigLenRec_; }
    bool hasData() const { return hasData_; }
    void setHasData(bool hasData);
    void setRange(Placement placement, double maximum, double minimum);
    void setRangeRec(Placement placement, double windowLength, double maximum, double minimum);
    double growthRatio() const { return growthRatio_; }
    void setGrowthRatio(double ratio) { growthRatio_ = ratio; }

    double winStr() const { return winStr_; }
    double winLen() const { return winLen_; }
    // Applies [str, str + len] when it differs from the current window.
    void setWindow(double len, double str);
    // Time of a window fraction f of the signal range: SigMin + (SigMax - SigMin) x f.
    double timeOf(double fraction) const;
    double visibleMin() const { return timeOf(winStr_); }
    double visibleMax() const { return timeOf(winStr_ + winLen_); }
    // The chart axis as last set (it follows the window, within a billionth of the span).
    double axisMin() const { return axisMin_; }
    double axisMax() const { return axisMax_; }

    int zoomIndex() const { return zoomIndex_; }
    int usableSteps() const {
        return axisType_ == AxisType::atOsc ? kOneToOneStep + 1 : kZoomStepCount;
    }
    // Clamped to the usable steps; zooms about the window centre when it changed.
    void setZoomStep(int step);
    bool canZoomIn() const { return zoomIndex_ > 0; }
    bool canZoomOut() const { return zoomIndex_ + 1 < usableSteps(); }
    // The step zoom in goes to: the previous one; for atRec, when the window is wider than that
    // step's window, the step nearest to the current length among those that narrow it.
    int zoomInTarget() const;
    int zoomOutTarget() const;
    void zoomIn();
    void zoomOut();
    // The usable step whose factor is nearest to `factor`.
    int nearestStep(double factor) const;
    // Window length (fraction of the range) of a step, before placement.
    double stepLength(int step) const;
    Window windowForStep(int step, Placement placement, double x) const;
    // Sets the step and applies its window.
    void applyStep(int step, Placement placement, double x);
    // Applies the window [start, end] and everything that follows from it.
    void applyWindow(double start, double end);

    AxisFormat labelFormat() const { return labelFormat_; }
    int exponent() const { return exponent_; }
    double gridIncrement() const { return gridIncrement_; }
    const std::string& axisTitle() const { return axisTitle_; }
    TimeLabelContext labelContext() const;
    std::string labelText(double value, bool withUnit) const;

    ScrollBarState scrollBar() const;
    // The scroll bar moved to `position` (0 ... kScrollRange - page).
    void scrollTo(int position);
    // Moves the window by `windows` window lengths (a tenth for a line), later times positive.
    void moveBy(double windows);
    void moveToStart();
    void moveToEnd();
    // Puts the window's start at `start` (kept inside the data; nothing while it covers them).
    void moveWindowTo(double start);
    // Mouse wheel notches over the bar: a line each, a page with Ctrl; forward is later.
    void wheel(int notches, bool ctrl);

private:
    bool windowCovers() const { return winLen_ >= 1; }
    bool mayExceedData(double length) const;
    void deriveFromWindow();

    AxisType axisType_ = AxisType::atOsc;
    int expMin_ = -12;
    int expMax_ = 12;
    double sigMin_ = 0;
    double sigMax_ = 1000;
    double sigLenRec_ = 1000;
    bool hasData_ = false;
    double growthRatio_ = 0;
    double winStr_ = 0;
    double winLen_ = 1;
    double axisMin_ = 0;
    double axisMax_ = 1000;
    int zoomIndex_ = kOneToOneStep;
    AxisFormat labelFormat_ = AxisFormat::afNorm;
    int exponent_ = 0;
    double gridIncrement_ = 50;
    std::string axisTitle_;
};

} // namespace harvik::chart
