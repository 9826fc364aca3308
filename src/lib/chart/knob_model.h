#pragma once
// The knob's selection: entry angles, the run of enabled entries between SeriesEnableMin and
// SeriesEnableMax, snapping a value to an entry, selecting by index, angle, key and wheel.

#include "chart/knob_list.h"

#include <optional>

namespace harvik::chart {

// Entry i of n at start + i x (end - start) / (n - 1) degrees (a single entry at the start).
double entryAngleDegrees(std::size_t i, std::size_t n, double startDegrees, double endDegrees);
// The angle of a point round the centre, measured from straight below through the left
// (90°), the top (180°) and the right (270°): radians in [0, 2π). Nothing for the centre.
std::optional<double> angleOfPoint(double cx, double cy, double x, double y);

// Wheel deltas (120 a notch) turned into whole steps; smaller touchpad steps add up.
class WheelSteps {
public:
    int add(int delta);

private:
    int pending_ = 0;
};

class KnobModel {
public:
    // A new list (entries with their angles set from the scale's angles). Returns the value
    // chosen for it: a non-zero value snapped to the list, 0 the last entry of the run; no
    // entries give index -1 and value 0.
    double setEntries(TSeriesValues entries, double startDegrees, double endDegrees);
    const TSeriesValues& entries() const { return entries_; }

    // Entries below min / above max (0 = no limit) are disabled; the value is snapped again.
    void setLimits(double enableMin, double enableMax);
    bool enabled(std::size_t i) const;
    // The selectable run, first and last index; nothing when empty.
    std::optional<std::pair<std::size_t, std::size_t>> run() const { return run_; }

    int index() const { return index_; }
    double value() const { return value_; }
    // Snaps to the nearest enabled entry (a tie takes the larger value); 0 or no run: none.
    void setValue(double value);
    // Input: clamped into the run; returns true when the index changed.
    bool selectIndex(int index);
    bool step(int delta) { return selectIndex(index_ < 0 ? firstOfRun() : index_ + delta); }
    bool selectFirst() { return selectIndex(firstOfRun()); }
    bool selectLast() { return selectIndex(lastOfRun()); }
    // The run's entry nearest to the angle (radians); ends of the run for angles beyond them.
    int indexAtAngle(double radians) const;

private:
    void updateRun();
    int firstOfRun() const { return run_ ? static_cast<int>(run_->first) : -1; }
    int lastOfRun() const { return run_ ? static_cast<int>(run_->second) : -1; }

    TSeriesValues entries_;
    double enableMin_ = 0;
    double enableMax_ = 0;
    std::optional<std::pair<std::size_t, std::size_t>> run_;
    int index_ = -1;
    double value_ = 0;
};

} // namespace harvik::chart
