/*
 * Compares the cylinders of one recorded signal. compareCylinders validates the input, then cuts
 * the range into engine cycles (frames), each split into one section per cylinder. Frames come
 * from consecutive sync marks for type Any, or from detected features, one per cylinder, grouped
 * from the sync cylinder's feature on. All sections are averaged onto a 720° grid of 0.1° cells,
 * and each cycle yields two parameters per cylinder, whose histories are reduced to bars.
 * FrameBuilder turns relative positions into absolute samples and times and rejects frames that
 * leave the range. A stop request is checked between the costly steps and yields Cancelled.
 */
#include "analysis/comparison.h"

#include "analysis/comparison_features.h"
#include "analysis/comparison_messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace harvik::analysis {
namespace {

// The degrees of one cycle; kCells divides them into 0.1° steps.
constexpr double kCycle = 720;
constexpr int kCells = 7200; // the averaged signal's 0.1° cells
// A range with fewer samples than this many seconds is refused; at fs 10000 that means fewer than
// 1500 samples.
constexpr double kMinSeconds = 0.15;

std::string withUnit(std::string_view caption, const std::string& unit) {
    return unit.empty() ? std::string(caption) : std::string(caption) + ", " + unit;
}

// The cylinders from the sync cylinder on, in firing order.
std::vector<std::uint8_t> fromSyncCylinder(const CmpSettings& s) {
    // For example, order 1 3 4 2 with sync cylinder 4 gives 4 2 1 3. When the sync cylinder is
    // absent the order stays as it is.
    std::vector<std::uint8_t> out = s.order;
    const auto at = std::find(out.begin(), out.end(), static_cast<std::uint8_t>(s.syncCylinder));
    if (at != out.end())
        std::rotate(out.begin(), at, out.end());
    return out;
}

// Builds the sections of one cycle in absolute samples, with their times.
class FrameBuilder {
public:
    explicit FrameBuilder(const CmpInput& in) : in_(in) {}

    void add(CmpFrame& frame, double start, double end, double displayStart, double displayEnd,
             double startAngle, double endAngle) const {
        CmpSection s;
        // After the first section, each section starts at the previous section's end, so rounding
        // leaves neither gaps nor overlaps between cylinders. The display bounds are rounded on
        // their own and may overlap.
        s.start = frame.sections.empty() ? absolute(start) : frame.sections.back().end;
        s.end = absolute(end);
        s.displayStart = absolute(displayStart);
        s.displayEnd = absolute(displayEnd);
        s.startAngle = startAngle;
        s.endAngle = endAngle;
        s.startTime = timeOf(s.start);
        s.endTime = timeOf(s.end);
        frame.sections.push_back(s);
    }
    // Fills the frame's own fields; false when a section leaves the range.
    bool finish(CmpFrame& frame, double cycleSamples, double displayEndAngle) const {
        const std::int64_t first = in_.rangeStart;
        const std::int64_t last = in_.rangeStart + static_cast<std::int64_t>(in_.samples.size());
        // A section is rejected if it starts before rangeStart, ends past the range's end, or is
        // empty.
        for (const CmpSection& s : frame.sections)
            if (s.start < first || s.end > last || s.end <= s.start)
                return false;
        frame.firstAngle = frame.sections.front().startAngle;
        frame.displayEndAngle = displayEndAngle;
        frame.startTime = timeOf(frame.sections.front().displayStart);
        frame.endTime = timeOf(frame.sections.back().displayEnd);
        // A cycle is two revolutions, so rpm = fs·120/cycle. For example, fs 10000 and a
        // 20000-sample cycle give 60 rpm.
        frame.rpm = in_.sampleRate * 120 / cycleSamples;
        return true;
    }

private:
    std::int64_t absolute(double relative) const {
        // Rounds half to even and then shifts to absolute samples.
        return roundEvenToInt(relative) + in_.rangeStart;
    }
    double timeOf(std::int64_t sample) const {
        return static_cast<double>(sample) / in_.sampleRate + in_.recordingStart;
    }
    const CmpInput& in_;
};

// Any signal: the cycles between consecutive first-cylinder marks.
std::vector<CmpFrame> markFrames(const CmpInput& in, const CmpSettings& s,
                                 std::span<const double> marks) {
    const double d = kCycle / static_cast<double>(s.cylinders());
    // With no section length set, each section is one cylinder's share d of the cycle; length and
    // shift are clamped to their limits.
    const double length = std::clamp(s.sectionLength.value_or(d), kCmpMinLength, kCmpMaxLength);
    const double shift = std::clamp(s.sectionShift, -kCmpShiftLimit, kCmpShiftLimit);
    const FrameBuilder builder(in);
    std::vector<CmpFrame> frames;
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        const double cycle = marks[i + 1] - marks[i];
        // A non-positive or NaN interval between marks is skipped.
        if (!(cycle > 0))
            continue;
        // q is samples per degree. With 4 cylinders (d = 180°) and a 20000-sample cycle, q ≈ 27.8.
        // Cylinder k then spans from shift + 180k to shift + 180(k+1) degrees after the TDC, and
        // its display runs length degrees from its start.
        const double q = cycle / kCycle;
        const double base = roundEven(s.sparkAngle * q + marks[i]); // the sync cylinder's TDC
        CmpFrame f;
        double a = shift;
        for (std::size_t k = 0; k < s.cylinders(); ++k, a += d)
            builder.add(f, a * q + base, (a + d) * q + base, a * q + base, (a + length) * q + base,
                        a, a + d);
        // After the loop a is one step past the last section, so a - d + length is where the last
        // section's display ends.
        if (builder.finish(f, cycle, a - d + length))
            frames.push_back(std::move(f));
    }
    return frames;
}

struct FeatureFrames {
    std::vector<CmpFrame> frames;
    std::vector<std::size_t> firstFeature; // of each frame
};

// Typed signals: groups of one feature per cylinder from the sync cylinder's feature on.
Result<FeatureFrames> featureFrames(const CmpInput& in, const CmpSettings& s,
                                    const std::vector<CmpFeature>& f, std::span<const double> marks,
                                    std::string_view noFeatures) {
    const std::size_t n = s.cylinders();
    const double d = kCycle / static_cast<double>(n);
    // The mean spacing of the features bounds how far the first mark may lie from its nearest
    // feature. For example, 10 features from 1000 to 10000 give a spacing of 1000.
    const double meanInterval =
        (f.back().position - f.front().position) / static_cast<double>(f.size() - 1);
    std::size_t sync = 0;
    if (!marks.empty()) {
        const auto nearest =
            std::min_element(f.begin(), f.end(), [&](const auto& a, const auto& b) {
                return std::abs(a.position - marks[0]) < std::abs(b.position - marks[0]);
            });
        if (std::abs(nearest->position - marks[0]) > meanInterval)
            return Error::badInput(std::string(noFeatures));
        sync = static_cast<std::size_t>(nearest - f.begin());
    }
    const FrameBuilder builder(in);
    FeatureFrames out;
    // Grouping starts at sync % n so that whole groups line up with the sync feature; sync 6 with
    // n 4 starts at feature 2. Feature c + n must exist because it closes the cycle.
    for (std::size_t c = sync % n; c + n < f.size(); c += n) {
        const double cycle = f[c + n].position - f[c].position;
        const double q = cycle / kCycle;
        CmpFrame frame;
        double displayEndAngle = 0;
        // Types 2, 5, 6 count angles from the sync cylinder's TDC, which lies sparkAngle after
        // the mark; without marks the feature itself is at 0°.
        const bool fromMarks =
            s.type != CmpSignal::BatteryCranking && s.type != CmpSignal::ExhaustPressure;
        double centre = 0;
        if (fromMarks && !marks.empty()) {
            const auto mark = std::min_element(marks.begin(), marks.end(), [&](double a, double b) {
                return std::abs(a - f[c].position) < std::abs(b - f[c].position);
            });
            // Angle of the group's first feature relative to the TDC: its offset from the nearest
            // mark in degrees, minus sparkAngle.
            centre = (f[c].position - *mark) / q - s.sparkAngle;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const double at = f[c + k].position;
            if (s.type == CmpSignal::IntakePressure) {
                // A section runs from 30° before its feature to d - 30° after it, and its display
                // from -60° to +160°.
                const double angle = static_cast<double>(k) * d;
                builder.add(frame, at - 30 * q, at + (d - 30) * q, at - 60 * q, at + 160 * q,
                            angle - 30, angle + d - 30);
                displayEndAngle = angle + 160;
            } else {
                // Half the distance to the next feature is used on both sides, and the angles are
                // centred on the feature's nominal place.
                const double half = (f[c + k + 1].position - at) / 2;
                const double mid = centre + static_cast<double>(k) * d;
                builder.add(frame, at - half, at + half, at - half, at + half, mid - d / 2,
                            mid + d / 2);
                displayEndAngle = mid + d / 2;
            }
        }
        if (builder.finish(frame, cycle, displayEndAngle)) {
            out.frames.push_back(std::move(frame));
            out.firstFeature.push_back(c);
        }
    }
    return out;
}

// The averaged signal: every section resampled onto its part of the 0.1° grid.
void averageSections(const CmpInput& in, std::size_t n, CmpResult& r) {
    std::vector<double> sum(kCells, 0.0);
    std::vector<std::uint32_t> count(kCells, 0);
    const double perPosition = static_cast<double>(kCells) / static_cast<double>(n);
    const auto last = static_cast<std::int64_t>(in.samples.size()) - 1;
    for (const CmpFrame& f : r.frames)
        for (std::size_t k = 0; k < f.sections.size(); ++k) {
            const CmpSection& s = f.sections[k];
            const double step = static_cast<double>(s.end - s.start) / perPosition;
            const double origin = static_cast<double>(k) * perPosition;
            const auto first = static_cast<int>(std::ceil(origin));
            const auto end = std::min(kCells, static_cast<int>(std::ceil(origin + perPosition)));
            for (int c = first; c < end; ++c) {
                const double at =
                    static_cast<double>(s.start - in.rangeStart) + (c - origin) * step;
                // A position outside the samples is skipped. The last sample has no neighbour to
                // interpolate with, so it is used as it is.
                const auto i = static_cast<std::int64_t>(std::floor(at));
                if (i < 0 || i > last)
                    continue;
                const double t = at - static_cast<double>(i);
                const double v = i < last ? in.samples[static_cast<std::size_t>(i)] * (1 - t) +
                                                in.samples[static_cast<std::size_t>(i + 1)] * t
                                          : in.samples[static_cast<std::size_t>(i)];
                sum[static_cast<std::size_t>(c)] += v;
                ++count[static_cast<std::size_t>(c)];
            }
        }
    // Cells that no section reached are left out. The angles count from the first frame's first
    // angle.
    const double origin = r.frames.empty() ? 0 : r.frames.front().firstAngle;
    for (int c = 0; c < kCells; ++c)
        if (count[static_cast<std::size_t>(c)] > 0) {
            r.averageAngle.push_back(origin + 0.1 * c);
            r.averageValue.push_back(sum[static_cast<std::size_t>(c)] /
                                     count[static_cast<std::size_t>(c)]);
        }
}

// Population standard deviation, dividing by N; 0 for an empty vector.
double standardDeviation(const std::vector<double>& v) {
    if (v.empty())
        return 0;
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    double s = 0;
    for (double x : v)
        s += (x - mean) * (x - mean);
    return std::sqrt(s / static_cast<double>(v.size()));
}

// This relies on FrameBuilder::finish having kept every section inside the range.
std::span<const double> sectionSamples(const CmpInput& in, const CmpSection& s) {
    return in.samples.subspan(static_cast<std::size_t>(s.start - in.rangeStart),
                              static_cast<std::size_t>(s.end - s.start));
}

// A share of the cycle's largest value in per cent (100 when that is 0).
double shareOfLargest(double v, double largest) {
    return largest > 0 ? v / largest * 100 : 100;
}

// The two parameters of each position in each cycle.
void computeParameters(const CmpInput& in, const CmpSettings& s, const std::vector<CmpFeature>& f,
                       const std::vector<std::size_t>& firstFeature, CmpResult& r) {
    const std::size_t n = s.cylinders();
    const double fs = in.sampleRate;
    // history[p][k] collects parameter p of cylinder k, one entry per frame.
    for (auto& h : r.history)
        h.assign(n, {});
    const double sigma = standardDeviation(r.averageValue);
    for (std::size_t j = 0; j < r.frames.size(); ++j) {
        const CmpFrame& frame = r.frames[j];
        std::array<std::vector<double>, 2> v{std::vector<double>(n), std::vector<double>(n)};
        // Counts from the frame's first feature; only typed signals use it, since only they fill
        // firstFeature and f.
        const auto feature = [&](std::size_t k) -> const CmpFeature& {
            return f[firstFeature[j] + k];
        };
        double largestA = 0, largestB = 0;
        for (std::size_t k = 0; k < n && !f.empty(); ++k) {
            largestA = std::max(largestA, feature(k).a);
            largestB = std::max(largestB, feature(k).b);
        }
        // Recovers the cycle length in samples from the rpm set by finish.
        const double cycleSamples = fs * 120 / frame.rpm;
        switch (s.type) {
        case CmpSignal::Any:
            for (std::size_t k = 0; k < n; ++k) {
                const auto x = sectionSamples(in, frame.sections[k]);
                const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
                v[0][k] = *hi;
                v[1][k] = *lo;
            }
            break;
        case CmpSignal::IntakePressure: {
            std::vector<double> maxima(n), minima(n);
            for (std::size_t k = 0; k < n; ++k) {
                const auto x = sectionSamples(in, frame.sections[k]);
                const auto peak = std::max_element(x.begin(), x.end());
                maxima[k] = *peak;
                // Each minimum is taken after its section's peak.
                minima[k] = *std::min_element(peak, x.end());
            }
            const double lowestMax = *std::min_element(maxima.begin(), maxima.end());
            const double lowestMin = *std::min_element(minima.begin(), minima.end());
            for (std::size_t k = 0; k < n; ++k) {
                // A maximum equal to the cycle's lowest maximum scores 100 %, and one 2σ above it
                // scores 0 %, where σ is the spread of the averaged signal. Minima use 1.3σ in the
                // same way.
                v[0][k] =
                    sigma > 0 ? (2 * sigma - (maxima[k] - lowestMax)) / (2 * sigma) * 100 : 100;
                v[1][k] =
                    sigma > 0 ? (1.3 * sigma - (minima[k] - lowestMin)) / (1.3 * sigma) * 100 : 100;
            }
            break;
        }
        case CmpSignal::Injectors:
            for (std::size_t k = 0; k < n; ++k) {
                // a is in samples. With fs 10000 and a = 50 this gives 5 ms open, or 0.25 % of a
                // 20000-sample cycle.
                v[0][k] = feature(k).a / fs * 1000;
                v[1][k] = feature(k).a / cycleSamples * 100;
            }
            break;
        case CmpSignal::ExhaustPressure:
            for (std::size_t k = 0; k < n; ++k) {
                v[0][k] = shareOfLargest(feature(k).a, largestA);
                v[1][k] = feature(k).b;
            }
            break;
        case CmpSignal::BatteryCranking:
            for (std::size_t k = 0; k < n; ++k)
                v[0][k] = v[1][k] = shareOfLargest(feature(k).a, largestA);
            break;
        case CmpSignal::FuelRail:
            for (std::size_t k = 0; k < n; ++k) {
                v[0][k] = feature(k).a / fs * 1000;
                v[1][k] = shareOfLargest(feature(k).b, largestB);
            }
            break;
        case CmpSignal::PrimaryIgnition:
            for (std::size_t k = 0; k < n; ++k) {
                v[0][k] = feature(k).a / fs * 1000;
                v[1][k] = feature(k).b / fs * 1000;
            }
            break;
        }
        for (std::size_t p = 0; p < 2; ++p)
            for (std::size_t k = 0; k < n; ++k)
                r.history[p][k].push_back(v[p][k]);
    }
    for (std::size_t p = 0; p < 2; ++p) {
        r.bars[p].clear();
        for (const auto& h : r.history[p]) {
            const double total = std::accumulate(h.begin(), h.end(), 0.0);
            // Misfires are counted; every other parameter is averaged.
            const bool counted = s.type == CmpSignal::ExhaustPressure && p == 1;
            r.bars[p].push_back(counted || h.empty() ? total
                                                     : total / static_cast<double>(h.size()));
        }
    }
}

std::array<std::string, 2> captionsOf(CmpSignal type, const std::string& unit) {
    using namespace cmptext;
    switch (type) {
    case CmpSignal::Any:
        return {withUnit(kMaximum, unit), withUnit(kMinimum, unit)};
    case CmpSignal::IntakePressure:
        return {std::string(kOverlapCompression), std::string(kIntakeCompression)};
    case CmpSignal::Injectors:
        return {std::string(kOpenTime), std::string(kRelativeFlow)};
    case CmpSignal::ExhaustPressure:
        return {std::string(kRelativeExhaust), std::string(kMisfires)};
    case CmpSignal::BatteryCranking:
        return {std::string(kRelativeCompression), std::string(kRelativeCompression)};
    case CmpSignal::FuelRail:
        return {std::string(kInjectionTime), std::string(kRelativeInjection)};
    case CmpSignal::PrimaryIgnition:
        return {std::string(kBurnTime), std::string(kDwellTime)};
    }
    return {};
}

// Prefixes the message with the common failure text.
Error failed(std::string_view text) {
    return Error::badInput(std::string(cmptext::kFailed) + std::string(text));
}

} // namespace

std::optional<std::string> cmpCheckSetup(bool recorderMode, bool signalOn, bool syncOn,
                                         CmpSignal type, bool orderValid) {
    // The conditions are checked in order and the first one that fails gives its message; nullopt
    // means the setup is usable.
    if (!recorderMode)
        return std::string(cmptext::kUnsupportedMode);
    if (!signalOn || (type == CmpSignal::Any && !syncOn))
        return std::string(cmptext::kChannelsOff);
    if (!orderValid)
        return std::string(cmptext::kBadOrder);
    return std::nullopt;
}

CmpMarkStep cmpMarkStep(CmpSignal type, bool syncUsable, std::size_t marks) {
    // Type Any cannot work without marks, so it is refused. Typed signals go ahead without marks,
    // or ask for a manual cycle when fewer than two marks were found. Two to nine marks give a
    // warning.
    if (!syncUsable)
        return type == CmpSignal::Any ? CmpMarkStep::Refuse : CmpMarkStep::WithoutMarks;
    if (marks < 2)
        return type == CmpSignal::Any ? CmpMarkStep::Refuse : CmpMarkStep::Ask;
    return marks < 10 ? CmpMarkStep::Warn : CmpMarkStep::Use;
}

Result<std::vector<double>> cmpManualCycle(double marker1, double marker2, double rangeStartTime,
                                           double fs, std::size_t rangeSamples) {
    std::vector<double> marks;
    for (double t : {std::min(marker1, marker2), std::max(marker1, marker2)}) {
        // Markers are ordered and turned into sample positions within the range. For example,
        // markers 0.52 and 0.50 with range start 0.5 and fs 10000 give marks 0 and 200; equal
        // markers fail.
        const double at = (t - rangeStartTime) * fs;
        if (!(at >= 0 && at < static_cast<double>(rangeSamples)))
            return Error::badInput(std::string(cmptext::kBadCycleBounds));
        marks.push_back(at);
    }
    if (!(marks[1] > marks[0]))
        return Error::badInput(std::string(cmptext::kBadCycleBounds));
    return marks;
}

Result<CmpResult> compareCylinders(const CmpInput& in, const CmpSettings& s,
                                   std::span<const double> marks, const std::stop_token& stop) {
    const std::size_t n = s.cylinders();
    // A zero cylinder count or a rate that is not positive (NaN included) stops the comparison
    // before any division by them.
    if (n == 0 || !(in.sampleRate > 0))
        return failed(cmptext::kBadOrder);
    if (static_cast<double>(in.samples.size()) < kMinSeconds * in.sampleRate)
        return failed(cmptext::kNotEnoughData);
    CmpResult r;
    r.type = s.type;
    r.cylinders = fromSyncCylinder(s);
    r.captions = captionsOf(s.type, in.unit);
    std::vector<CmpFeature> features;
    std::vector<std::size_t> firstFeature;
    if (s.type == CmpSignal::Any) {
        if (marks.size() < 2)
            return Error::badInput(std::string(cmptext::kNoMarks));
        r.frames = markFrames(in, s, marks);
    } else {
        auto found = findCmpFeatures(s.type, in.samples, in.sampleRate, n);
        if (!found)
            return found.failure();
        if (stop.stop_requested())
            return Error::cancelled();
        features = std::move(found.value());
        // A typed signal counts as identified to its cylinders only when marks tie its features to
        // the sync cylinder.
        r.identified = !marks.empty();
        auto frames = featureFrames(in, s, features, marks, noFeaturesText(s.type));
        if (!frames)
            return frames.failure();
        r.frames = std::move(frames->frames);
        firstFeature = std::move(frames->firstFeature);
    }
    if (stop.stop_requested())
        return Error::cancelled();
    if (r.frames.empty())
        return Error::badInput(std::string(cmptext::kNoCycles));
    // Averaging must come first, because computeParameters takes σ from the averaged signal.
    averageSections(in, n, r);
    computeParameters(in, s, features, firstFeature, r);
    return r;
}

} // namespace harvik::analysis
