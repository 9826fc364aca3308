/*
 * Keeps a knob's selection over its list of entries. setEntries gives each entry its angle and
 * snaps the current value; setLimits narrows which entries can be chosen; setValue, selectIndex
 * and indexAtAngle map a value, an index or an angle onto the entries. updateRun stores in run_
 * the first unbroken stretch of entries within the enable limits, and each selection is kept
 * inside it, with index_ -1 and value_ 0 meaning nothing is selected. angleOfPoint measures a
 * point in the same angle as the entries, and WheelSteps turns wheel deltas into whole steps.
 */
#include "chart/knob_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace harvik::chart {

double entryAngleDegrees(std::size_t i, std::size_t n, double startDegrees, double endDegrees) {
    if (n <= 1)
        return startDegrees;
    // Spread evenly: five entries over 50 to 310 degrees sit 65 degrees apart, with entry 2 at
    // 180.
    return startDegrees +
           static_cast<double>(i) * (endDegrees - startDegrees) / static_cast<double>(n - 1);
}

std::optional<double> angleOfPoint(double cx, double cy, double x, double y) {
    const double dx = x - cx;
    const double dy = y - cy;
    if (dx == 0 && dy == 0)
        return std::nullopt;
    // x = cx - r sin θ, y = cy + r cos θ.
    double a = std::atan2(-dx, dy);
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a;
}

int WheelSteps::add(int delta) {
    pending_ += delta;
    // Division truncates toward zero, so the remainder keeps its sign: 150 gives 1 step and keeps
    // 30, while -150 gives -1 and keeps -30.
    const int steps = pending_ / 120;
    pending_ -= steps * 120;
    return steps;
}

double KnobModel::setEntries(TSeriesValues entries, double startDegrees, double endDegrees) {
    entries_ = std::move(entries);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        entries_[i].Angle = entryAngleDegrees(i, entries_.size(), startDegrees, endDegrees) *
                            std::numbers::pi / 180;
    updateRun();
    // A value already set snaps to the nearest entry of the new run; without one, the last entry
    // of the run is selected.
    if (value_ != 0)
        setValue(value_);
    else
        selectIndex(lastOfRun());
    if (!run_) {
        index_ = -1;
        value_ = 0;
    }
    return value_;
}

void KnobModel::setLimits(double enableMin, double enableMax) {
    enableMin_ = enableMin;
    enableMax_ = enableMax;
    updateRun();
    setValue(value_);
}

bool KnobModel::enabled(std::size_t i) const {
    const double v = entries_.at(i).Value;
    // A limit of 0 or below means there is no limit on that side.
    return !(enableMin_ > 0 && v < enableMin_) && !(enableMax_ > 0 && v > enableMax_);
}

void KnobModel::updateRun() {
    run_.reset();
    std::size_t first = 0;
    while (first < entries_.size() && !enabled(first))
        ++first;
    if (first == entries_.size())
        return;
    std::size_t last = first;
    // Only the first unbroken stretch counts, so enabled entries after a disabled one stay outside
    // the run.
    while (last + 1 < entries_.size() && enabled(last + 1))
        ++last;
    run_ = {first, last};
}

void KnobModel::setValue(double value) {
    // 0 stands for no selection, so setting 0 clears it.
    if (value == 0 || !run_) {
        index_ = -1;
        value_ = 0;
        return;
    }
    // The run from its smallest value to its largest, whichever way the list runs.
    std::vector<std::size_t> order;
    for (std::size_t i = run_->first; i <= run_->second; ++i)
        order.push_back(i);
    if (entries_[order.front()].Value > entries_[order.back()].Value)
        std::reverse(order.begin(), order.end());
    std::size_t chosen = order.back();
    if (value <= entries_[order.front()].Value) {
        chosen = order.front();
    } else if (value < entries_[order.back()].Value) {
        for (std::size_t k = 1; k < order.size(); ++k) {
            const double above = entries_[order[k]].Value;
            if (above < value)
                continue;
            const double under = entries_[order[k - 1]].Value;
            // A value exactly halfway between two entries takes the larger one: 15 between 10 and
            // 20 picks 20.
            chosen = value - under < above - value ? order[k - 1] : order[k];
            break;
        }
    }
    index_ = static_cast<int>(chosen);
    value_ = entries_[chosen].Value;
}

bool KnobModel::selectIndex(int index) {
    if (!run_) {
        index_ = -1;
        value_ = 0;
        return false;
    }
    index = std::clamp(index, firstOfRun(), lastOfRun());
    // Returns true only when the selection actually changes.
    if (index == index_)
        return false;
    index_ = index;
    value_ = entries_[static_cast<std::size_t>(index)].Value;
    return true;
}

int KnobModel::indexAtAngle(double radians) const {
    if (!run_)
        return -1;
    const int first = firstOfRun();
    const int last = lastOfRun();
    const auto angle = [&](int i) {
        return entries_[static_cast<std::size_t>(i)].Angle;
    };
    // Angles outside the run's span clamp to its first or last entry.
    if (radians <= angle(first))
        return first;
    if (radians >= angle(last))
        return last;
    int best = first;
    for (int i = first + 1; i <= last; ++i)
        if (std::fabs(angle(i) - radians) <= std::fabs(angle(best) - radians))
            best = i; // a tie takes the higher index
    return best;
}

} // namespace harvik::chart
