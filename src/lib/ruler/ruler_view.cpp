/*
 * Turns a RulerState and a TimePixels axis into what the strip draws: pixel ends and hit zones,
 * label values and texts, valve-moment and control-point label texts, marker-box readings and the
 * phase bands of a cylinder. Pixel conversions run pixel → time → fraction → angle through the
 * scale_mapping functions. Texts come from the degree and norm formatters of scale_labels. Each
 * function only reads the state and returns values; changes to the state go through the setters.
 */
#include "ruler/ruler_view.h"

#include "ruler/messages.h"
#include "ruler/scale_labels.h"
#include "util/eng_format.h"
#include "util/rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace harvik::ruler {
namespace {

// Readings whose magnitude exceeds this many times the larger range end are shown as "-". This
// catches times far outside the strip, where extrapolation grows huge; for a range of 0..720 the
// limit is 720000.
constexpr double kUndefinedFactor = 1000;
constexpr int kReadingDigits = 5;
constexpr double kReadingMinutesBelow = 10;

// An empty value reads "-". In degree format, magnitudes below 10 are formatted with a span of 10
// so that the minutes appear; larger ones use the whole cycle as the span and show whole degrees.
// In norm format, the value gets engineering formatting with five digits, followed by the
// dimension.
std::string readingText(const RulerState& s, std::optional<double> value) {
    if (!value)
        return "-";
    if (s.Format == RulerFormat::rfDegree) {
        const double magnitude = std::abs(*value);
        // A span below 15 degrees adds the minutes.
        const double span = magnitude < kReadingMinutesBelow ? kReadingMinutesBelow : kCycleDegrees;
        return degreeLabelText(*value, span, magnitude);
    }
    return joinEngValue(FormatEngValue(*value, 0, kReadingDigits, 1e-15), " ") + s.Dimension;
}

} // namespace

double fractionAtPixel(const RulerState& s, const TimePixels& axis, double pixel) {
    return fractionOfTime(s, axis.timeOf(pixel));
}

// Each end goes from a fraction to a time and then to a pixel, so the span follows both the signal
// range and the axis zoom.
StripSpan stripSpan(const RulerState& s, const TimePixels& axis) {
    return {axis.pixelOf(timeOfFraction(s, s.StartPosition)),
            axis.pixelOf(timeOfFraction(s, s.EndPosition))};
}

// The hit band is [top, top + 17) vertically and reaches 4 px past each end horizontally. An edge
// zone wins only more than 1 px from the middle: for left 100 and right 106 (middle 103), x = 101
// gives Start, 103 gives Move and 105 gives End.
StripZone stripZoneAt(const StripSpan& span, double top, double x, double y) {
    if (y < top || y >= top + kStripHeight || x < span.left - kStripEdgeZone ||
        x > span.right + kStripEdgeZone)
        return StripZone::None;
    // A strip narrower than both zones is still moved from its middle.
    const double middle = (span.left + span.right) / 2;
    if (x <= span.left + kStripEdgeZone && x < middle - 1)
        return StripZone::Start;
    if (x >= span.right - kStripEdgeZone && x > middle + 1)
        return StripZone::End;
    return StripZone::Move;
}

// Counting starts at k = ceil(from / step), the first multiple not below from, and stops at
// kMaxMultiples so that a tiny step over a wide range stays bounded. Example: step 30 over [-45,
// 100] gives -30, 0, 30, 60, 90. A NaN step or end gives an empty list.
std::vector<double> multiplesWithin(double step, double from, double to) {
    std::vector<double> values;
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to))
        return values;
    for (double k = std::ceil(from / step); k * step <= to && values.size() < kMaxMultiples; ++k)
        values.push_back(k * step);
    return values;
}

std::string scaleLabelText(const RulerState& s, double value, double span, double largest) {
    if (s.Format == RulerFormat::rfDegree)
        return degreeLabelText(value, span, largest);
    return normLabelText(value, s.Dimension);
}

// The angle is rounded to tenths with round-half-even, and a result of zero is printed as 0 so
// that "-0°" cannot appear. Example: 139.96 becomes 140, printed as "140°"; -2.46 becomes -2.5,
// printed as "-2.5°".
std::string angleText(double degrees) {
    const double tenths = roundEven(degrees * 10) / 10;
    const bool whole = tenths == std::trunc(tenths);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), whole ? "%.0f°" : "%.1f°", tenths == 0 ? 0 : tenths);
    return text.data();
}

// The relative angle is mark.angle reduced by the cylinder period of the current firing order,
// formatted like the absolute one.
std::vector<std::string> momentLabelLines(const RulerState& s, const MomentMark& mark) {
    std::vector<std::string> lines;
    if (s.ValveTimeAbsAngle)
        lines.push_back(angleText(mark.angle));
    if (s.ValveTimeRelAngle)
        lines.push_back(angleText(relativeAngle(mark.angle, cylinderPeriod(s))));
    if (s.ValveTimeCylinder) {
        const std::string number = std::to_string(mark.cylinder);
        lines.push_back(lines.empty() ? " " + number + " " : " [" + number + "] ");
    }
    return lines;
}

// In degree format the absolute part is the position rounded half-even to whole degrees; in norm
// format it is readingText with its dimension. The parts are joined with single spaces and no
// leading space, so a point with nothing switched on gets an empty label.
std::string pointLabelText(const RulerState& s, const RulerPoint& point,
                           std::string_view axisValue) {
    std::vector<std::string> parts;
    if (point.showAbsolute)
        parts.push_back(s.Format == RulerFormat::rfDegree
                            ? std::to_string(roundEvenToInt(point.position)) + "°"
                            : readingText(s, point.position));
    const double period = cylinderPeriod(s);
    if (point.showRelative && period > 0)
        parts.push_back("(" + angleText(relativeAngle(point.position, period)) + ")");
    if (point.showAxisValue && !axisValue.empty())
        parts.push_back("[" + std::string(axisValue) + "]");
    if (point.showRemark && !point.remark.empty())
        parts.push_back(point.remark);
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

// The limit scales with the range ends. Both times go through angleAtTime, which extrapolates
// beyond the strip's ends. The difference exists only when both readings do, so otherwise its text
// is "-".
MarkerReadings markerReadings(const RulerState& s, std::optional<double> time1,
                              std::optional<double> time2) {
    const double limit = kUndefinedFactor * std::max(std::abs(s.Minimum), std::abs(s.Maximum));
    const auto reading = [&](std::optional<double> time) -> std::optional<double> {
        if (!time)
            return std::nullopt;
        const double angle = angleAtTime(s, *time);
        if (!std::isfinite(angle) || std::abs(angle) > limit)
            return std::nullopt;
        return angle;
    };
    MarkerReadings r;
    r.first = reading(time1);
    r.second = reading(time2);
    if (r.first && r.second)
        r.difference = *r.second - *r.first;
    r.firstText = readingText(s, r.first);
    r.secondText = readingText(s, r.second);
    r.differenceText = readingText(s, r.difference);
    return r;
}

// The cycle of this position starts at base = position × cylinderPeriod. The ends table gives each
// stroke's end relative to its cycle's start; with the default angles the strokes are power
// 0..140, exhaust 140..340, overlap 340..380, intake 380..580 and compression 580..720. Each band
// is clipped to [from, to] and dropped when empty. The loop starts at the cycle that holds from.
// It continues while the cycle start minus the spark lead is at most to, so a spark that precedes
// a later cycle's start is still reached. The spark is a zero-width band at cycle − SparkAngle,
// kept only inside [from, to]. An invalid position, from > to or NaN gives no bands.
std::vector<PhaseBand> phaseBands(const RulerState& s, std::size_t position, double from,
                                  double to) {
    std::vector<PhaseBand> bands;
    if (position >= kMaxCylinders || !(from <= to))
        return bands;
    const ValveAngles& a = s.valveAngles[position];
    const double base = static_cast<double>(position) * cylinderPeriod(s);
    const std::array<std::pair<PhaseKind, double>, 5> ends = {
        std::pair{PhaseKind::Power, 180 - a.OC}, std::pair{PhaseKind::Exhaust, 360 - a.OO},
        std::pair{PhaseKind::Overlap, 360 + a.CO}, std::pair{PhaseKind::Intake, 540 + a.CC},
        std::pair{PhaseKind::Compression, kCycleDegrees}};
    const double firstCycle = std::floor((from - base) / kCycleDegrees);
    // A positive spark advance lies before its cycle's start.
    const double sparkLead = std::max(0.0, s.SparkAngle);
    for (double k = firstCycle; base + k * kCycleDegrees - sparkLead <= to; ++k) {
        const double cycle = base + k * kCycleDegrees;
        double start = cycle;
        for (const auto& [kind, end] : ends) {
            const double lo = std::max(start, from);
            const double hi = std::min(cycle + end, to);
            if (lo < hi)
                bands.push_back({kind, lo, hi});
            start = cycle + end;
        }
        const double spark = cycle - s.SparkAngle;
        if (spark >= from && spark <= to)
            bands.push_back({PhaseKind::Spark, spark, spark});
    }
    return bands;
}

// The name table is indexed by the enum value, so its order must follow PhaseKind.
std::string_view phaseName(PhaseKind kind) {
    return text::kPhaseNames[static_cast<std::size_t>(kind)];
}

} // namespace harvik::ruler
