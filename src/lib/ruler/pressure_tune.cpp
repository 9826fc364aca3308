// The pressure method: one compression peak per cycle, 720 degrees apart, and the characteristic
// points of every cycle.
#include "ruler/autotune_methods.h"
#include "ruler/autotune_scale.h"
#include "ruler/cylinders.h"
#include "ruler/messages.h"
#include "ruler/scale_mapping.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace harvik::ruler::tune {
namespace {

// In tunePressure this duration becomes w: the length passed to runsAbove and the window runPeak
// averages over. At a period of 0.0001 s, w = 0.002 / 0.0001 = 20 samples. A very long period
// still gives at least 1.
constexpr double kRunSeconds = 0.002;
constexpr double kFlatShare = 0.07;      // share of the run near the centroid's height
constexpr double kFlatTolerance = 0.003; // "near": within 0.3 % of that height

// Point colours as the settings keep them (0x00BBGGRR).
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kRed = 0x0000FF;

// Rounds a fractional sample position with roundEven. The result is not limited to the signal, so
// it may be negative or past the end.
std::ptrdiff_t toIndex(double x) {
    return static_cast<std::ptrdiff_t>(roundEven(x));
}

// The peak of a run: its centroid, or the centre of its highest window when too few samples
// lie near the centroid's height.
double runPeak(std::span<const double> v, const RunningSums& sums, const Run& run, double floor,
               std::ptrdiff_t w) {
    // The run's centroid is measured against floor, the signal's smallest value, and then rounded.
    // The w-wide centred mean at that index is the height that every sample of the run is compared
    // with.
    const double c = roundEven(centroid(v, run, floor));
    const double height = sums.centred(toIndex(c), w);
    std::size_t near = 0;
    for (std::size_t i = run.first; i <= run.last; ++i)
        near += std::abs(v[i] - height) <= kFlatTolerance * std::abs(height);
    // A flat top keeps the centroid. A 400-sample run needs at least 0.07 * 400 = 28 samples
    // within 0.3 % of the height, which for a height of 30 means within 0.09. Otherwise the
    // highest window is used instead.
    if (static_cast<double>(near) >= kFlatShare * static_cast<double>(run.length()))
        return c;
    const auto first = static_cast<std::ptrdiff_t>(run.first);
    // Window starts run from run.first to the last start whose window still ends inside the run. A
    // run shorter than w leaves only the window at run.first.
    const auto last = std::max(first, static_cast<std::ptrdiff_t>(run.last) - w + 1);
    std::ptrdiff_t best = first;
    for (std::ptrdiff_t j = first; j <= last; ++j) {
        // The strict comparison keeps the earliest of equally high windows.
        if (sums.mean(j, j + w) > sums.mean(best, best + w))
            best = j;
    }
    // Returns the centre of the chosen window as a fractional index: w = 20 and best = 1000 give
    // 1009.5.
    return static_cast<double>(best) + 0.5 * static_cast<double>(w - 1);
}

// Green within the middle 80 % of [lo, hi], yellow elsewhere inside, red outside.
std::uint32_t grade(double x, double lo, double hi) {
    // With lo = 130 and hi = 160 the margin is 3. So 133..157 is green, 130..133 and 157..160 are
    // yellow, and anything else is red.
    const double margin = 0.1 * (hi - lo);
    if (x >= lo + margin && x <= hi - margin)
        return kGreen;
    return x >= lo && x <= hi ? kYellow : kRed;
}

// snprintf cuts output longer than 63 characters. The pattern must consume exactly one double.
std::string format(const char* pattern, double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, x);
    return buffer;
}

// Every angle label passes through relativeAngle with 180 and is printed with one decimal and a
// degree sign.
std::string angleText(double angle) {
    return format("%.1f°", relativeAngle(angle, 180));
}

// Everything one cycle's points are measured with.
struct CycleScope {
    std::span<const double> v;
    // These are references, so the scope must outlive each CyclePoints built on it. In
    // pressurePoints the scope lives across the whole loop.
    const RulerState& tuned;
    const AutotuneRequest& request;
    const RunningSums& sums;
    double rate;
    // Logic pulses are found once per pressurePoints call and searched by every cycle. The vector
    // stays empty when no logic channel matches the signal.
    std::vector<Pulse> sparks;
};

// Measures one cycle around one peak. Every search window below is a multiple of quarter_ (a
// quarter of the cycle in samples), counted from peak_.
class CyclePoints {
public:
    // Members are initialised in declaration order: c_, peak_, quarter_, peakAngle_. angleAt reads
    // c_ and receives peak_, so peakAngle_ must stay declared after them. A cycle of 2000 samples
    // gives quarter_ = 500.
    CyclePoints(const CycleScope& scope, double peak, double cycle)
        : c_(scope), peak_(toIndex(peak)), quarter_(static_cast<std::ptrdiff_t>(cycle / 4)),
          peakAngle_(angleAt(peak_)) {}

    // The peak may lie up to one degree outside the ruler's range and still count.
    bool inRuler() const {
        return peakAngle_ >= c_.tuned.Minimum - 1 && peakAngle_ <= c_.tuned.Maximum + 1;
    }

    // Appends the cycle's points; false when a point cannot be found.
    bool add(std::vector<RulerPoint>& out) const;

private:
    // Converts an index to an angle in two steps. positionOf maps the sample to a ruler position,
    // and angleAtFraction maps that position to degrees on the tuned ruler.
    double angleAt(std::ptrdiff_t i) const {
        return angleAtFraction(c_.tuned, positionOf(c_.tuned, c_.request.signal, double(i)));
    }
    // Degrees after this cycle's peak; negative before it.
    double relative(std::ptrdiff_t i) const { return angleAt(i) - peakAngle_; }
    double mean(std::ptrdiff_t i, double seconds) const {
        // The window is seconds * rate samples, at least 1. For example, 0.002 s at 10000 samples
        // per second gives 20.
        return c_.sums.centred(i, std::max<std::ptrdiff_t>(1, toIndex(seconds * c_.rate)));
    }
    bool inside(std::ptrdiff_t i) const {
        return i >= 0 && i < static_cast<std::ptrdiff_t>(c_.v.size());
    }
    // tunePoint builds the point from the sample's position, the value and the remark. Its colour
    // and label corner are then overridden.
    void put(std::vector<RulerPoint>& out, std::ptrdiff_t i, double value, std::string remark,
             std::uint32_t colour, std::uint8_t corner) const {
        RulerPoint p =
            tunePoint(c_.tuned, c_.request, positionOf(c_.tuned, c_.request.signal, double(i)),
                      value, std::move(remark));
        p.color = colour;
        p.labelCorner = corner;
        out.push_back(std::move(p));
    }
    // The index in [from, to] where f is largest.
    template <class F> std::ptrdiff_t best(std::ptrdiff_t from, std::ptrdiff_t to, F f) const {
        // Ties keep the lowest index. When from > to the loop never runs and from is returned as
        // is.
        std::ptrdiff_t at = from;
        for (std::ptrdiff_t i = from; i <= to; ++i)
            if (f(i) > f(at))
                at = i;
        return at;
    }
    std::optional<std::ptrdiff_t> spark() const;

    const CycleScope& c_;
    std::ptrdiff_t peak_;
    std::ptrdiff_t quarter_;
    double peakAngle_;
};

// Each pulse closer than a quarter cycle scores its weight times its closeness, and the highest
// positive score wins. With quarter_ = 500, a pulse 100 samples away with weight 1 scores 0.8.
// That beats a pulse 10 samples away with weight 0.5, which scores 0.49. With no pulse near
// enough, the result is nullopt.
std::optional<std::ptrdiff_t> CyclePoints::spark() const {
    std::optional<std::ptrdiff_t> found;
    double score = 0;
    for (const Pulse& p : c_.sparks) {
        const double d = std::abs(static_cast<double>(p.first) - double(peak_));
        const double s = p.weight * (1 - d / double(quarter_));
        if (d < double(quarter_) && s > score) {
            score = s;
            found = static_cast<std::ptrdiff_t>(p.first);
        }
    }
    return found;
}

bool CyclePoints::add(std::vector<RulerPoint>& out) const {
    // A quarter of fewer than four samples cannot be measured. Returning false makes
    // pressurePoints drop every point of the call, not only this cycle's.
    if (quarter_ < 4)
        return false;
    const auto mm2 = [&](std::ptrdiff_t i) {
        return mean(i, 0.002);
    };
    const auto mm1 = [&](std::ptrdiff_t i) {
        return mean(i, 0.001);
    };
    // w grows with the cycle but is at least 8: quarter_ = 600 gives 20, and quarter_ = 150 gives
    // 8.
    const std::ptrdiff_t w = std::max<std::ptrdiff_t>(8, quarter_ / 30);
    const auto mmw = [&](std::ptrdiff_t i) {
        return c_.sums.centred(i, w);
    };
    const auto last = static_cast<std::ptrdiff_t>(c_.v.size()) - 1;

    // The peak value is a 0.25 ms mean, at least 4 samples wide. Above 50 the signal counts as
    // large, which switches labels to whole numbers and changes the thresholds of point 0 and the
    // losses.
    const double top =
        c_.sums.centred(peak_, std::max<std::ptrdiff_t>(4, toIndex(0.00025 * c_.rate)));
    const bool large = top > 50;
    const std::string unit = c_.request.unit.empty() ? "" : " " + c_.request.unit;
    const auto valueText = [&](double x) {
        return format(large ? "%.0f" : "%.2f", x) + unit;
    };
    const auto angled = [&](const char* label, std::ptrdiff_t i, double value) {
        return label + angleText(angleAt(i)) + " [" + valueText(value) + "]";
    };

    // Point 1 must be found; a cycle cut by the start of the visible samples is left out, and
    // the later points where the visible samples end.
    if (peak_ < quarter_)
        return true;
    // Point 1: step back from the peak until the 2 ms mean stops being positive, for at most one
    // quarter. If the mean stays positive the whole way, the call fails.
    std::ptrdiff_t p1 = peak_;
    while (p1 > peak_ - quarter_ && mm2(p1) > 0)
        --p1;
    if (mm2(p1) > 0)
        return false;
    // Point 0 is the peak. It is green only above 300 for a large signal, or above 3 otherwise.
    put(out, peak_, top, "0)  " + valueText(top), top > (large ? 300 : 3) ? kGreen : kRed, 1);
    put(out, p1, mm2(p1), "1)  " + angleText(angleAt(p1)), kWhite, 2);
    // Point 2 mirrors point 1 about the peak: peak 1000 and p1 800 give p2 1200. Point 2 and the
    // losses point are skipped when p2 falls outside the samples.
    if (const std::ptrdiff_t p2 = 2 * peak_ - p1; inside(p2)) {
        put(out, p2, mm2(p2), "2)  " + valueText(mm2(p2)), kWhite, 2);
        // The 2 ms mean at p2 is negated, and scaled by 100 for a small signal. For example, -0.25
        // gives 25, shown yellow (over 20, not over 40).
        const double losses = roundEven(mm2(p2) * (large ? -1 : -100));
        put(out, peak_, top, std::string(text::kPointLosses) + format("%.0f", losses) + "%",
            losses > 40   ? kRed
            : losses > 20 ? kYellow
                          : kGreen,
            2);
    }
    if (const auto s = spark()) {
        // Advance counts degrees before the peak. A spark 15 degrees early gives 15, graded
        // against SparkAngle ± 5; with SparkAngle 10, green spans 6..14.
        const double advance = -relative(*s);
        const double spark = c_.tuned.SparkAngle;
        put(out, *s, c_.v[std::size_t(*s)],
            std::string(text::kPointSpark) + format("%.1f°", advance),
            grade(advance, spark - 5, spark + 5), 1);
    }
    // Points 3 to 5 need a whole quarter of samples after the peak.
    if (peak_ + quarter_ > last)
        return true;
    // Point 3 is the lowest 1 ms mean in the quarter after the peak, graded against 130..160
    // degrees.
    const std::ptrdiff_t p3 = best(peak_ + 1, peak_ + quarter_, [&](auto i) { return -mm1(i); });
    put(out, p3, mm1(p3), angled("3)  ", p3, mm1(p3)), grade(relative(p3), 130, 160), 2);
    // Point 4 lies as far before the next peak (720 degrees on) as point 3 lies after this one.
    // Point 3 at 145 degrees puts point 4 at 575, inside the green 564..596. timeOfAngle, the
    // first sample time and the period turn that angle into an index.
    const double a4 = peakAngle_ + 720 - relative(p3);
    const std::ptrdiff_t p4 = toIndex((timeOfAngle(c_.tuned, a4) - c_.request.signal.firstTime) /
                                      c_.request.signal.period);
    // p4 comes from an angle, not a bounded search, so it is checked before use.
    if (inside(p4))
        put(out, p4, mm1(p4), angled("4)  ", p4, mm1(p4)), grade(relative(p4), 560, 600), 2);
    // Point 5 is where the w-wide mean rises most from one sample to the next, searched from p3 up
    // to seven sixths of a quarter after the peak. The clamp keeps the end at or after p3 and
    // below last, so i + 1 stays inside the samples.
    const std::ptrdiff_t p5 = best(p3, std::clamp(peak_ + 7 * quarter_ / 6, p3, last - 1),
                                   [&](auto i) { return mmw(i + 1) - mmw(i); });
    put(out, p5, mmw(p5), "5)  " + angleText(angleAt(p5)), grade(relative(p5), 170, 195), 1);
    // Points 6 to 8 need more than two and a half quarters of samples after the peak.
    if (peak_ + 5 * quarter_ / 2 >= last)
        return true;
    // Point 6 is the steepest fall of the w-wide mean between 1.5 and 2.5 quarters after the peak.
    // RangeVvt moves its graded span from 370..390 to 380..400 degrees.
    const std::ptrdiff_t p6 = best(peak_ + 3 * quarter_ / 2, peak_ + 5 * quarter_ / 2,
                                   [&](auto i) { return mmw(i) - mmw(i + 1); });
    const bool vvt = c_.tuned.RangeVvt;
    put(out, p6, mmw(p6), "6)  " + angleText(angleAt(p6)),
        grade(relative(p6), vvt ? 380 : 370, vvt ? 400 : 390), 1);
    // Point 7 is the highest w-wide mean between points 5 and 6, whichever comes first.
    const std::ptrdiff_t p7 = best(std::min(p5, p6), std::max(p5, p6), mmw);
    put(out, p7, mmw(p7), "7)  " + valueText(mmw(p7)), kWhite, 1);
    // Point 8 is the lowest mean from half a quarter past p6 up to four quarters after the peak.
    // p6 is at most 2.5 quarters after the peak, so the range is never empty once from8 is inside
    // the samples.
    const std::ptrdiff_t from8 = p6 + quarter_ / 2;
    if (from8 <= last) {
        const std::ptrdiff_t p8 =
            best(from8, std::min(last, peak_ + 4 * quarter_), [&](auto i) { return -mmw(i); });
        put(out, p8, mmw(p8), "8)  " + valueText(mmw(p8)), kWhite, 2);
    }
    return true;
}

// The characteristic points of every cycle whose peak lies on the ruler.
Result<std::vector<RulerPoint>> pressurePoints(const RulerState& tuned, const AutotuneRequest& r,
                                               const RunningSums& sums,
                                               std::span<const double> peaks) {
    // Samples per second, from the period in seconds.
    const double rate = 1 / r.signal.period;
    CycleScope scope{r.signal.values, tuned, r, sums, rate, {}};
    // Sparks are searched only when the logic channel has one sample per signal sample.
    if (r.logic.size() == r.signal.values.size())
        scope.sparks = logicPulses(r.logic, rate, r.logicDigital);
    std::vector<RulerPoint> points;
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        // A cycle's length is the gap to the next peak; the last peak reuses the gap before it.
        // Peaks 1000, 3000 and 5100 give 2000, 2100 and 2100. This needs at least two peaks, which
        // tunePressure ensures.
        const double cycle =
            k + 1 < peaks.size() ? peaks[k + 1] - peaks[k] : peaks[k] - peaks[k - 1];
        const CyclePoints cyclePoints(scope, peaks[k], cycle);
        // Peaks off the ruler are skipped. One cycle that cannot be measured fails the whole call,
        // and the points gathered so far are discarded.
        if (cyclePoints.inRuler() && !cyclePoints.add(points))
            return failure(text::kNoPressurePoints);
    }
    return points;
}

} // namespace

// Takes one peak per run above mid-height and places the ruler on them. When control points are
// requested, it then measures each cycle's points with the newly tuned state.
Result<AutotuneResult> tunePressure(const RulerState& s, const AutotuneRequest& r, Scan& scan) {
    const std::span<const double> v = r.signal.values;
    const Extent e = extentOf(v);
    const auto w = std::max<std::ptrdiff_t>(1, toIndex(kRunSeconds / r.signal.period));
    // The threshold lies halfway between the smallest and largest sample: values from 0 to 40 give
    // 20.
    const std::vector<Run> runs =
        runsAbove(v, e.smallest + (e.largest - e.smallest) / 2, static_cast<std::size_t>(w), scan);
    if (scan.stopped())
        return Error::cancelled();
    // The running sums are built once and shared by the peak search and every cycle's points.
    const RunningSums sums(v);
    std::vector<double> peaks;
    for (const Run& run : runs)
        peaks.push_back(runPeak(v, sums, run, e.smallest, w));
    if (peaks.size() < 2)
        return failure(text::kNoPressurePeaks);
    auto result =
        placeOnEvents(s, r.signal, peaks, kCycleDegrees, std::string(text::kStatusPressure));
    // A failed placement, or a request without control points, is returned as it stands.
    if (!result || !r.controlPoints)
        return result;
    // Points are measured on the state the placement produces, not on s.
    auto points = pressurePoints(tunedState(s, *result), r, sums, peaks);
    // Existing points are replaced even when measuring fails; the failure travels beside the
    // placement, which still holds.
    result->replacePoints = true;
    if (points)
        result->points = std::move(*points);
    else
        result->pointsFailure = points.failure();
    return result;
}

} // namespace harvik::ruler::tune
