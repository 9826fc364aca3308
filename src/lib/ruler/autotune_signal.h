#pragma once
// Tools the autotune detectors share: progress and stop while walking the samples, windowed
// means from running sums, runs above a level, hysteresis turning points and the pulses of the
// logic channel.

#include "ruler/autotune.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace harvik::ruler::tune {

// Walks `passes` passes over `samples` samples: reports progress every 64 Ki samples and tells
// when a stop was requested.
class Scan {
public:
    Scan(const AutotuneControl& control, std::size_t samples, int passes);
    // False once a stop was requested.
    bool at(std::size_t i) { return (i & 0xFFFF) != 0 || report(i); }
    void nextPass() { ++pass_; }
    bool stopped() const { return stopped_; }

private:
    bool report(std::size_t i);
    const AutotuneControl& control_;
    double total_;
    std::size_t samples_;
    int pass_ = 0;
    bool stopped_ = false;
};

// Sums of every prefix of the values, for the mean of any window in constant time.
class RunningSums {
public:
    explicit RunningSums(std::span<const double> values);
    // The mean of [from, to) cut to the values; the value nearest when the window is empty.
    double mean(std::ptrdiff_t from, std::ptrdiff_t to) const;
    // The mean of `width` samples centred on `centre`.
    double centred(std::ptrdiff_t centre, std::ptrdiff_t width) const {
        return mean(centre - width / 2, centre - width / 2 + width);
    }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::unique_ptr<double[]> prefix_; // not zeroed first: every entry is written once
};

struct Extent {
    double smallest = 0;
    double largest = 0;
};
Extent extentOf(std::span<const double> values);

// An inclusive stretch of samples.
struct Run {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t length() const { return last - first + 1; }
};

// Runs above `level`: a drop below it shorter than `w` samples does not end a run; a run counts
// when it lasted at least `w` samples and is followed by at least `w` samples below the level.
// Empty when stopped.
std::vector<Run> runsAbove(std::span<const double> values, double level, std::size_t w, Scan& scan);

// The centroid of a run weighted by the height above `floor`, as a fractional index.
double centroid(std::span<const double> values, const Run& run, double floor);

enum class Turn { Minimum, Maximum };
// Walking from `from` one sample at a time in `direction` (+1 or -1) up to `limit` (excluded),
// the first minimum (maximum) the signal leaves by more than `hysteresis`.
std::optional<std::size_t> turningPoint(std::span<const double> values, std::size_t from,
                                        std::ptrdiff_t limit, int direction, Turn turn,
                                        double hysteresis);

// A pulse on the logic channel: its samples and its weight.
struct Pulse {
    std::size_t first = 0;
    std::size_t last = 0;
    double weight = 0;
};
// Digital channel (0/1 states): the runs at the rarer level when one level has more than four
// times as many samples as the other; a pulse ends after more than 0.5 ms at the other level,
// counts when longer than 0.05 ms, is merged into the previous one when both are shorter than
// 3.5 ms and the gap is below twice their summed lengths; weighted by its length. Analogue
// channel (0 ... 1): the side of 0.5 with more than twice the other's summed distance; a pulse
// ends after more than 1 ms off that side, counts when longer than 1 ms, weighted by its summed
// distance from 0.5.
std::vector<Pulse> logicPulses(std::span<const double> values, double rate, bool digital);

} // namespace harvik::ruler::tune
