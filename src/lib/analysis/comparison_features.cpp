/*
 * Finds one feature per combustion event in a sampled signal, with a detector for each signal
 * type, and hands the list to the cylinder comparison through findCmpFeatures. Each detector
 * returns CmpFeature entries whose position is a sample index into x, plus up to two values such
 * as an open time, a burn length or an area. The detectors share a few helpers. centredMean and
 * PrefixSum smooth the signal, batteryLevel finds a steady supply level and DebouncedLevel turns a
 * noisy level into clean state changes. Afterwards fillMissing puts in events that were not seen,
 * and cutIrregular ends the list at the first spacing that breaks the rhythm. findCmpFeatures
 * refuses any list shorter than n + 1, except for the battery path, which makes its own errors.
 */
#include "analysis/comparison_features.h"

#include "analysis/comparison_messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

namespace harvik::analysis {
namespace {

// Rounds a duration in samples with roundEvenToInt and clamps it to at least 1, so a low fs still
// gives a usable window. For example, fs 1000 and 0.5 ms give 0.5, which ends up as 1.
std::size_t samplesOf(double count) {
    return static_cast<std::size_t>(std::max<std::int64_t>(1, roundEvenToInt(count)));
}

// Running sums: the sum of x[a, b) in O(1).
class PrefixSum {
public:
    // sums_[k] holds the sum of the first k samples, so sums_[0] is 0 and there is one more entry
    // than samples.
    explicit PrefixSum(std::span<const double> x) : sums_(x.size() + 1, 0.0) {
        for (std::size_t i = 0; i < x.size(); ++i)
            sums_[i + 1] = sums_[i] + x[i];
    }
    double mean(std::size_t a, std::size_t b) const {
        // An empty or reversed range gives 0 instead of dividing by zero.
        return b > a ? (sums_[b] - sums_[a]) / static_cast<double>(b - a) : 0.0;
    }

private:
    std::vector<double> sums_;
};

Error noFeatures(std::string_view text) {
    return Error::badInput(std::string(text));
}

// Both signals of the battery-referenced types: the signal spread by the cylinder count about
// the battery level, as the probe on one of N parallel coils or injectors sees it.
std::vector<double> spreadAboutBattery(std::span<const double> x, double ub, std::size_t n) {
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = ub + static_cast<double>(n) * (x[i] - ub);
    return y;
}

// "No sample" where an index is not known yet.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A two-level state with debouncing: a new level counts once it has held for more than
// `hold` samples, from its first sample.
class DebouncedLevel {
public:
    explicit DebouncedLevel(std::size_t hold) : hold_(hold) {}
    struct Change {
        bool high = false;
        std::size_t at = 0; // first sample of the new state
    };
    // True with `change` filled when the state changed at sample i.
    bool step(std::size_t i, bool high, Change& change) {
        // The first sample only sets the starting state and never reports a change.
        if (state_ < 0) {
            state_ = high ? 1 : 0;
            since_ = i;
            return false;
        }
        // A sample that matches the current state drops any pending candidate, so a change needs
        // an unbroken run of differing samples.
        if (high == (state_ == 1)) {
            candidate_ = kNone;
            return false;
        }
        if (candidate_ == kNone)
            candidate_ = i;
        // The change is confirmed only when the differing run is longer than hold_. With hold 3
        // and the first differing sample at 10, it is confirmed at sample 13, since 13 - 10 + 1 =
        // 4.
        if (i - candidate_ + 1 <= hold_)
            return false;
        change = {high, candidate_};
        state_ = high ? 1 : 0;
        // since_ goes back to the candidate, so length() counts from the first sample of the new
        // state, not from its confirmation.
        since_ = candidate_;
        candidate_ = kNone;
        return true;
    }
    // Samples the current state has lasted at i.
    std::size_t length(std::size_t i) const { return state_ < 0 ? 0 : i - since_; }
    bool high() const { return state_ == 1; }

private:
    std::size_t hold_;
    int state_ = -1; // -1 before the first sample
    std::size_t since_ = 0;
    std::size_t candidate_ = kNone;
};

// Intake manifold: the start of each positive half-wave that is long and high enough.
std::vector<CmpFeature> intakeFeatures(std::span<const double> x, double fs) {
    std::vector<CmpFeature> out;
    if (x.empty())
        return out;
    double sumAbs = 0;
    for (double v : x)
        sumAbs += std::abs(v);
    // m is the mean absolute value. The peak threshold is the mean of the samples above 0.1·m, so
    // a half-wave must peak above the typical clearly positive level.
    const double m = sumAbs / static_cast<double>(x.size());
    double sumHigh = 0;
    std::size_t countHigh = 0;
    for (double v : x)
        if (v > 0.1 * m) {
            sumHigh += v;
            ++countHigh;
        }
    if (countHigh == 0)
        return out;
    const double threshold = sumHigh / static_cast<double>(countHigh);
    // This is 3 ms in samples, e.g. 30 at 10 kHz. Both the half-wave and the non-positive run
    // before it must be longer than this. A half-wave at the very start has no run before it and
    // is never kept.
    const double minRun = fs * 0.003;
    std::size_t nonPositiveRun = 0;
    std::optional<std::size_t> lastEnd, lastLength;
    std::size_t i = 0;
    while (i < x.size()) {
        if (x[i] <= 0) {
            const std::size_t s = i;
            while (i < x.size() && x[i] <= 0)
                ++i;
            nonPositiveRun = i - s;
            continue;
        }
        const std::size_t s = i;
        double peak = x[i];
        while (i < x.size() && x[i] > 0)
            peak = std::max(peak, x[i++]);
        const std::size_t length = i - s;
        const bool shaped = static_cast<double>(length) > minRun &&
                            static_cast<double>(nonPositiveRun) > minRun && peak > threshold;
        // The gap from the end of the last kept half-wave must exceed a third of the two lengths
        // added together. Lengths of 40 and 50 need a gap above 29.7 samples, which drops a second
        // hump that sits close to the first.
        if (shaped && (!lastEnd || static_cast<double>(s - *lastEnd) >
                                       0.33 * static_cast<double>(*lastLength + length))) {
            out.push_back({static_cast<double>(s)});
            lastEnd = i;
            lastLength = length;
        }
        nonPositiveRun = 0;
    }
    return out;
}

// The median distance between neighbours (0 with fewer than two).
double medianInterval(const std::vector<CmpFeature>& f) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < f.size(); ++i)
        gaps.push_back(f[i].position - f[i - 1].position);
    if (gaps.empty())
        return 0;
    // With an even count this takes the upper middle. With four gaps it takes the third smallest.
    // nth_element only reorders the local copy.
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    return *middle;
}

// Fills missing events: where two neighbours lie 1.5 intervals or more apart, events with zero
// values are put in evenly.
void fillMissing(std::vector<CmpFeature>& f, double interval) {
    // !(interval > 0) also rejects NaN.
    if (f.size() < 2 || !(interval > 0))
        return;
    std::vector<CmpFeature> out{f.front()};
    for (std::size_t i = 1; i < f.size(); ++i) {
        const double gap = f[i].position - f[i - 1].position;
        if (gap >= 1.5 * interval) {
            // The gap is split into equal parts. Interval 100 and gap 310 give 3 parts, which puts
            // events in at +103.3 and +206.7. Only their position is set.
            const auto parts = roundEvenToInt(gap / interval);
            for (std::int64_t k = 1; k < parts; ++k)
                out.push_back({f[i - 1].position +
                               gap * static_cast<double>(k) / static_cast<double>(parts)});
        }
        out.push_back(f[i]);
    }
    f = std::move(out);
}

// Injectors: each opening (a low state after a high one) with its open time up to the closing.
std::vector<CmpFeature> injectorFeatures(std::span<const double> x, double fs, std::size_t n) {
    std::vector<CmpFeature> out;
    const auto ub = batteryLevel(x, fs);
    // Without a steady battery level no openings can be judged, so the list stays empty.
    if (!ub)
        return out;
    // w, 0.5 ms, serves as both the smoothing width and the debounce hold.
    const std::size_t w = samplesOf(fs * 0.0005);
    const std::vector<double> s = centredMean(spreadAboutBattery(x, *ub, n), w);
    // This is twice 0.15 s / n in samples, e.g. 750 at 10 kHz with n 4. Once a state has lasted
    // longer, the scan stops.
    const auto limit =
        static_cast<std::size_t>(2 * roundEvenToInt(fs * 0.15 / static_cast<double>(n)));
    DebouncedLevel level(w);
    DebouncedLevel::Change change;
    std::size_t opening = kNone;
    bool started = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] < -1 || (started && level.length(i) > limit))
            break;
        // A level of 3 or more on the spread, smoothed signal counts as high. A change to low
        // starts an opening, and the next change to high ends it.
        if (!level.step(i, s[i] >= 3, change))
            continue;
        started = true;
        if (!change.high) {
            // An opening from a rest level, not from the tail of a closing's flyback.
            const bool fromRest = change.at == 0 || s[change.at - 1] <= *ub + 1;
            opening = fromRest ? change.at : kNone;
        } else if (opening != kNone) {
            // Holds the opening sample and its open time in samples, measured up to the first
            // sample of the high state.
            out.push_back({static_cast<double>(opening), static_cast<double>(change.at - opening)});
            opening = kNone;
        }
    }
    // Fewer than n + 1 openings give an empty list, which findCmpFeatures reports as the
    // no-features text.
    if (out.size() < n + 1)
        return {};
    fillMissing(out, medianInterval(out));
    return out;
}

// Battery while cranking: one trough per compression stroke between the starter's engagement
// and release, with its depth below the neighbouring peaks.
Result<std::vector<CmpFeature>> batteryFeatures(std::span<const double> x, double fs,
                                                std::size_t n) {
    const auto fail = [](std::string_view first) {
        return Error::badInput(std::string(first) + std::string(cmptext::kBatteryAdvice));
    };
    // The window is 0.3 s. The recording must be at least 0.75 s long and hold two full windows
    // plus one sample.
    const std::size_t w = samplesOf(0.3 * fs);
    if (static_cast<double>(x.size()) < 0.75 * fs || x.size() < 2 * w + 1)
        return fail(cmptext::kNoStarterOn);
    const PrefixSum sum(x);
    double maxFall = 0;
    std::optional<std::size_t> engage;
    // The engagement is the sample where the mean of the window before it exceeds the mean of the
    // window after it by the most. This is the largest drop in level.
    for (std::size_t i = w; i + w <= x.size(); ++i) {
        const double fall = sum.mean(i - w, i) - sum.mean(i, i + w);
        if (fall > maxFall) {
            maxFall = fall;
            engage = i;
        }
    }
    if (!engage)
        return fail(cmptext::kNoStarterOn);
    double maxRise = 0;
    std::optional<std::size_t> release;
    // The release is searched for only from 0.4 s after the engagement, at the largest rise. If
    // the level never rises, it fails with kNoStarterOff.
    for (std::size_t i = std::max(w, *engage + samplesOf(0.4 * fs)); i + w <= x.size(); ++i) {
        const double rise = sum.mean(i, i + w) - sum.mean(i - w, i);
        if (rise > maxRise) {
            maxRise = rise;
            release = i;
        }
    }
    if (!release)
        return fail(cmptext::kNoStarterOff);
    // The expected samples per compression. At 10 kHz with n 4 this is 1000.
    const double expected = 0.4 * fs / static_cast<double>(n); // one compression at ~300 rpm
    const std::size_t length = *release - *engage;
    // Cranking must last at least 0.6 · (2n + 2) expected compressions. With n 4 that is 6000
    // samples at 10 kHz.
    if (static_cast<double>(length) < 0.6 * expected * static_cast<double>(2 * n + 2))
        return Error::badInput(std::string(cmptext::kFailed) +
                               std::string(cmptext::kNotEnoughData));
    const std::vector<double> s =
        centredMean(x.subspan(*engage, length), samplesOf(expected / 2.5));
    // The hysteresis is a hundredth of the fall and rise added together, at least 0.2. Smaller
    // wiggles do not switch between peak and trough.
    const double h = std::max((maxRise + maxFall) / 100, 0.2);

    // Alternating peaks and troughs with hysteresis.
    struct Extreme {
        std::size_t at;
        double value;
    };
    std::vector<Extreme> peaks, troughs;
    // A trough is recorded only once the signal climbs h above the running minimum, and a peak
    // likewise. The last open extreme is never recorded.
    bool seekingTrough = true;
    Extreme current{0, s.empty() ? 0 : s[0]};
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (seekingTrough) {
            if (s[i] < current.value)
                current = {i, s[i]};
            else if (s[i] > current.value + h) {
                troughs.push_back(current);
                current = {i, s[i]};
                seekingTrough = false;
            }
        } else {
            if (s[i] > current.value)
                current = {i, s[i]};
            else if (s[i] < current.value - h) {
                peaks.push_back(current);
                current = {i, s[i]};
                seekingTrough = true;
            }
        }
    }
    std::vector<CmpFeature> out;
    // Both lists are in time order: the peak after each trough only moves forward.
    auto after = peaks.begin();
    for (const Extreme& t : troughs) {
        while (after != peaks.end() && after->at <= t.at)
            ++after;
        const bool before = after != peaks.begin();
        const bool next = after != peaks.end();
        if (!before && !next)
            continue;
        // The depth is measured from the mean of the peaks on either side. At the ends it is
        // measured from the single neighbouring peak.
        const double level = before && next ? (std::prev(after)->value + after->value) / 2
                                            : (before ? std::prev(after) : after)->value;
        // Adding the engagement turns the index into a position in x.
        out.push_back({static_cast<double>(*engage + t.at), level - t.value});
    }
    if (out.size() < 2)
        return fail("");
    double smallest = out[1].position - out[0].position;
    for (std::size_t i = 2; i < out.size(); ++i)
        smallest = std::min(smallest, out[i].position - out[i - 1].position);
    double near = 0;
    std::size_t nearCount = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const double gap = out[i].position - out[i - 1].position;
        // Gaps up to 1.2 times the smallest are averaged, so doubled gaps from missed troughs do
        // not count. Gaps of 100, 104 and 210 give a period of 102.
        if (gap <= 1.2 * smallest) {
            near += gap;
            ++nearCount;
        }
    }
    const double period = near / static_cast<double>(nearCount);
    // A period outside 0.6 to 2 times the expected one is refused. fail("") gives the advice text
    // alone.
    if (period < 0.6 * expected || period > 2 * expected)
        return fail("");
    fillMissing(out, period);
    if (out.size() < 2 * n + 2)
        return fail("");
    return out;
}

// Fuel rail: each short dip of the pressure below its slow mean, deep and large enough.
std::vector<CmpFeature> railFeatures(std::span<const double> x, double fs, std::size_t n) {
    const auto evenSamples = [](double v) {
        // Rounds to an even window of at least 2 samples.
        return static_cast<std::size_t>(std::max<std::int64_t>(2, 2 * roundEvenToInt(v / 2)));
    };
    const std::vector<double> slow =
        centredMean(x, evenSamples(fs * 0.1125 / static_cast<double>(n)));
    const std::vector<double> fast = centredMean(x, evenSamples(fs * 0.0005));
    // Only dips lasting strictly between 0.5 ms and 10 ms are kept.
    const double minLength = std::max(1.0, fs * 0.0005);
    const double maxLength = std::max(1.0, fs * 0.01);
    struct Dip {
        double at, length, depth, area;
    };
    std::vector<Dip> dips;
    std::size_t i = 0;
    while (i < x.size()) {
        if (fast[i] >= slow[i]) {
            ++i;
            continue;
        }
        Dip d{static_cast<double>(i), 0, 0, 0};
        const std::size_t s = i;
        for (; i < x.size() && fast[i] < slow[i]; ++i) {
            const double below = slow[i] - fast[i];
            d.area += below;
            if (below > d.depth) {
                d.depth = below;
                // The position follows the deepest sample of the dip, not its start.
                d.at = static_cast<double>(i);
            }
        }
        d.length = static_cast<double>(i - s);
        if (d.length > minLength && d.length < maxLength)
            dips.push_back(d);
    }
    double deepest = 0, largest = 0;
    for (const Dip& d : dips) {
        deepest = std::max(deepest, d.depth);
        largest = std::max(largest, d.area);
    }
    std::vector<CmpFeature> out;
    for (const Dip& d : dips)
        if (d.depth > 0.33 * deepest && d.area > 0.33 * largest)
            out.push_back({d.at, d.length, d.area});
    cutIrregular(out, n);
    return out;
}

// Primary ignition: for each coil its switch-on, the spark, the end of the burn and its level.
std::vector<CmpFeature> primaryFeatures(std::span<const double> x, double fs, std::size_t n) {
    std::vector<CmpFeature> out;
    const auto ub = batteryLevel(x, fs);
    if (!ub)
        return out;
    const std::vector<double> y = spreadAboutBattery(x, *ub, n);
    const PrefixSum sum(y);
    const std::size_t w = samplesOf(fs * 0.0005);
    const auto limit =
        static_cast<std::size_t>(2 * roundEvenToInt(fs * 0.15 / static_cast<double>(n)));
    DebouncedLevel level(w);
    DebouncedLevel::Change change;
    struct Best {
        double value = 0;
        std::size_t at = kNone;
        void offer(double v, std::size_t i) {
            if (at == kNone || v > value) {
                value = v;
                at = i;
            }
        }
    };
    Best fall, rise; // the switch-on and the spark candidates
    std::size_t switchOn = kNone, spark = kNone;
    std::size_t burnCount = 0;
    bool started = false;
    // Both windows must fit, so the first and last w samples are never judged.
    for (std::size_t i = w; i + w <= y.size(); ++i) {
        if (started && level.length(i) > limit)
            break;
        const double before = sum.mean(i - w, i);
        const double after = sum.mean(i, i + w);
        // fall keeps the sharpest drop into a low window, for the switch-on. rise keeps the
        // sharpest climb out of a low window, for the spark. fall is reset on going high and rise
        // on going low.
        if (after < 3)
            fall.offer(before - after, i);
        if (before < 3)
            rise.offer(after - before, i);
        // The state follows the mean of the window before. While it is high, samples more than 5
        // above ub count as burn.
        if (!level.step(i, before >= 3, change)) {
            if (level.high() && y[i] > *ub + 5)
                ++burnCount;
            continue;
        }
        started = true;
        if (change.high) {
            switchOn = fall.at;
            spark = rise.at;
            fall = {};
            // The high state began at its first sample, before it was confirmed.
            burnCount = static_cast<std::size_t>(
                std::count_if(y.begin() + static_cast<std::ptrdiff_t>(change.at),
                              y.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              [&ub](double v) { return v > *ub + 5; }));
        } else {
            if (switchOn != kNone && spark != kNone && burnCount > 0)
                out.push_back({static_cast<double>(spark), static_cast<double>(burnCount),
                               static_cast<double>(spark) - static_cast<double>(switchOn)});
            switchOn = spark = kNone;
            rise = {};
        }
    }
    cutIrregular(out, n);
    return out;
}

// Exhaust pipe, four cylinders at idle: each exhaust pulse above the slow mean, with its area;
// a pulse much smaller than the cycle's others is a misfire.
std::vector<CmpFeature> exhaustFeatures(std::span<const double> x, double fs, std::size_t n) {
    std::vector<CmpFeature> out;
    // Only four cylinders are handled. Any other n gives no features.
    if (n != 4 || x.empty())
        return out;
    const std::vector<double> fast = centredMean(x, samplesOf(fs * 0.007));
    const std::vector<double> slow = centredMean(x, samplesOf(fs * 0.15));
    double power = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        power += (fast[i] - slow[i]) * (fast[i] - slow[i]);
    // sigma is the RMS of the fast mean minus the slow mean. A flat signal gives 0, which ends
    // detection here.
    const double sigma = std::sqrt(power / static_cast<double>(x.size()));
    if (!(sigma > 0))
        return out;
    const double merge = fs * 0.015;
    std::size_t i = 0;
    while (i < x.size()) {
        // A pulse begins where the fast mean rises more than 0.2·sigma above the slow mean. Its
        // position moves to its peak.
        if (fast[i] - slow[i] <= 0.2 * sigma) {
            ++i;
            continue;
        }
        CmpFeature pulse{static_cast<double>(i)};
        double peak = 0;
        for (; i < x.size() && fast[i] - slow[i] > 0.2 * sigma; ++i) {
            const double above = fast[i] - slow[i];
            pulse.a += above;
            if (above > peak) {
                peak = above;
                pulse.position = static_cast<double>(i);
            }
        }
        // A peak within 15 ms of the last one, 150 samples at 10 kHz, adds its area to it.
        if (!out.empty() && pulse.position - out.back().position < merge) {
            out.back().a += pulse.a; // one pulse split by noise
            continue;
        }
        out.push_back(pulse);
    }
    // A cylinder that did not fire leaves no pulse: it is put in with no area.
    fillMissing(out, medianInterval(out));
    cutIrregular(out, n);
    if (out.size() < n + 1)
        return {};
    // Misfires: below 0.7 of the mean area of the pulses around it (one cycle either side).
    for (std::size_t k = 0; k < out.size(); ++k) {
        // The window holds n pulses, starting n/2 before k, and includes pulse k itself. With n 4
        // and k 5 it averages pulses 3 to 6. It is shortened only at the end of the list.
        const std::size_t from = k >= n / 2 ? k - n / 2 : 0;
        const std::size_t to = std::min(out.size(), from + n);
        double mean = 0;
        for (std::size_t j = from; j < to; ++j)
            mean += out[j].a;
        mean /= static_cast<double>(to - from);
        // b becomes 1 for a misfire and 0 otherwise.
        out[k].b = out[k].a < 0.7 * mean ? 1 : 0;
    }
    return out;
}

} // namespace

std::vector<double> centredMean(std::span<const double> x, std::size_t w) {
    const PrefixSum sum(x);
    std::vector<double> out(x.size());
    const std::size_t half = w / 2;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // At the start the window shifts instead of shrinking. With w 4, samples 0 to 2 all use
        // [0, 4) and sample 3 uses [1, 5). A w of 0 is treated as 1.
        const std::size_t a = i >= half ? i - half : 0;
        const std::size_t b = std::min(x.size(), a + std::max<std::size_t>(w, 1));
        out[i] = sum.mean(a, b);
    }
    return out;
}

std::optional<double> batteryLevel(std::span<const double> x, double fs) {
    // Looks for the first 5 ms run of samples that all lie between 12.5 and 16 and stay within 5 %
    // of their mean, and returns that mean.
    const std::size_t w = samplesOf(fs * 0.005);
    // Monotonic queues give the window's minimum and maximum in O(1) per sample.
    std::deque<std::size_t> lows, highs;
    double windowSum = 0;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = x[i];
        // Any sample outside the band restarts the run, so the window never spans such a sample.
        if (!(v > 12.5 && v < 16)) {
            lows.clear();
            highs.clear();
            windowSum = 0;
            runStart = i + 1;
            continue;
        }
        while (!lows.empty() && x[lows.back()] >= v)
            lows.pop_back();
        lows.push_back(i);
        while (!highs.empty() && x[highs.back()] <= v)
            highs.pop_back();
        highs.push_back(i);
        windowSum += v;
        // Once the run is longer than w, the sample leaving the window is taken off the sum. At
        // most one index can leave the front of each queue.
        if (i + 1 - runStart > w) {
            windowSum -= x[i - w];
            if (lows.front() <= i - w)
                lows.pop_front();
            if (highs.front() <= i - w)
                highs.pop_front();
        }
        // No level is judged until a full window of w samples exists.
        if (i + 1 - runStart < w)
            continue;
        const double mean = windowSum / static_cast<double>(w);
        if (x[highs.front()] <= 1.05 * mean && x[lows.front()] >= 0.95 * mean)
            return mean;
    }
    return std::nullopt;
}

void cutIrregular(std::vector<CmpFeature>& f, std::size_t n) {
    // The list must have more than n entries so that n intervals exist to compare with.
    if (n == 0 || f.size() <= n)
        return;
    const auto interval = [&f](std::size_t i) {
        return f[i].position - f[i - 1].position;
    };
    double sum = 0; // of the n intervals the current one is compared with
    for (std::size_t i = 1; i <= n; ++i)
        sum += interval(i);
    for (std::size_t i = 1; i < f.size(); ++i) {
        // Up to i = n + 1 the comparison uses the first n intervals. After that it slides to the n
        // intervals just before i.
        if (i > n + 1)
            sum += interval(i - 1) - interval(i - 1 - n);
        const double g = sum / static_cast<double>(n);
        // With a mean of 100, an interval outside 66 to 133 ends the list at f[i - 1]. Everything
        // from the irregular event on is dropped.
        if (interval(i) < 0.66 * g || interval(i) > 1.33 * g) {
            f.resize(i);
            return;
        }
    }
}

std::string_view noFeaturesText(CmpSignal type) {
    switch (type) {
    case CmpSignal::IntakePressure:
        return cmptext::kNoIntakeFeatures;
    case CmpSignal::Injectors:
        return cmptext::kNoInjectorFeatures;
    case CmpSignal::ExhaustPressure:
        return cmptext::kNoExhaustFeatures;
    case CmpSignal::BatteryCranking:
        return cmptext::kBatteryAdvice;
    case CmpSignal::FuelRail:
        return cmptext::kNoRailFeatures;
    case CmpSignal::PrimaryIgnition:
        return cmptext::kNoPrimaryFeatures;
    case CmpSignal::Any:
        break;
    }
    return cmptext::kNoCycles;
}

Result<std::vector<CmpFeature>> findCmpFeatures(CmpSignal type, std::span<const double> x,
                                                double fs, std::size_t n) {
    std::vector<CmpFeature> found;
    switch (type) {
    // Intake is the only type whose detector does not cut irregular spacing itself, so the cut is
    // done here.
    case CmpSignal::IntakePressure:
        found = intakeFeatures(x, fs);
        cutIrregular(found, n);
        break;
    case CmpSignal::Injectors:
        found = injectorFeatures(x, fs, n);
        break;
    case CmpSignal::ExhaustPressure:
        found = exhaustFeatures(x, fs, n);
        break;
    case CmpSignal::BatteryCranking:
        // The battery result goes back as it is, with its own errors, and skips the n + 1 check.
        return batteryFeatures(x, fs, n);
    case CmpSignal::FuelRail:
        found = railFeatures(x, fs, n);
        break;
    case CmpSignal::PrimaryIgnition:
        found = primaryFeatures(x, fs, n);
        break;
    case CmpSignal::Any:
        return Error::internal("a signal of any kind has no features");
    }
    // At least n + 1 features are needed, e.g. 5 for four cylinders.
    if (found.size() < n + 1)
        return noFeatures(noFeaturesText(type));
    return found;
}

} // namespace harvik::analysis
