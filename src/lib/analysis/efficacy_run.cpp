/*
 * Runs the efficacy analysis end to end. It detects the crank teeth, gets the marks (searched on
 * input L or taken from the manual markers), keeps the marks that lie inside the teeth, calibrates
 * the ring on them and builds a CrankAngle. The first mark's angle plus the advance, manual or
 * read from a 60-2 ring, is the origin handed to cylinderEfficacy together with the tooth-to-tooth
 * speed. A failing stage ends the run with its own error, while few marks and an uncalibrated ring
 * only add warnings. The teeth detection and the mark search share one WorkProgress.
 */
#include "analysis/efficacy_run.h"

#include "analysis/first_cylinder_marks.h"
#include "analysis/messages.h"
#include "analysis/ring_calibration.h"
#include "analysis/tooth_detector.h"

#include <algorithm>
#include <cmath>

namespace harvik::analysis {
namespace {

// The ring whose top dead centre tooth the automatic advance knows.
constexpr std::string_view kSixtyMinusTwo = "60-2";
constexpr int kGapPitches = 3;

// Wraps the text in the efficacy failure message as a bad-input error.
Error failure(std::string_view text) {
    return Error::badInput(efficacyFailure(text));
}

// The marks of the range: the first-cylinder marks, or the manual cycle's two markers.
Result<std::vector<double>> marksOf(const EfficacyInput& input, int cylinders,
                                    WorkProgress& progress) {
    if (!input.cycleMarkers)
        return findFirstCylinderMarks(input.sync, input.syncAnalogue, input.fs, cylinders,
                                      progress);
    // The markers may come in either order. After sorting they must lie within the crank samples
    // and differ, or the run fails with the bad-bounds text.
    std::array<double, 2> m = *input.cycleMarkers;
    std::sort(m.begin(), m.end());
    const auto size = static_cast<double>(input.crank.size());
    if (m[0] < 0 || m[1] >= size || m[1] <= m[0])
        return Error::badInput(std::string(efficacy_text::kBadCycleBounds));
    return std::vector<double>(m.begin(), m.end());
}

// The advance from a 60-2 ring: the top dead centre tooth counted back from the gap at or
// after the first mark, minus the mark's angle. Nothing when the tooth would lie before the
// first tooth.
std::optional<double> automaticAdvance(const CrankAngle& crank, const CrankRing& ring,
                                       std::size_t syncPosition, std::size_t cylinders,
                                       double markAngle) {
    // ring.gaps holds one entry per interval from ring.firstInterval on. The first entry of
    // kGapPitches pitches is the gap, and if there is no such entry the function returns nothing.
    std::size_t g = ring.firstInterval;
    while (ring.gaps[g - ring.firstInterval] != kGapPitches) {
        if (++g - ring.firstInterval == ring.gaps.size())
            return std::nullopt;
    }
    // Worked through: 4 cylinders and syncPosition 1 give (30 * 1) % 60 = 30, so the tooth is g -
    // 8, while syncPosition 2 gives 60 % 60 = 0 and tooth g - 38. 120 / cylinders is integer
    // division.
    const auto index = static_cast<std::int64_t>(g) - 38 +
                       static_cast<std::int64_t>((120 / cylinders) * syncPosition) % 60;
    if (index < 0 || static_cast<std::size_t>(index) >= crank.teeth())
        return std::nullopt;
    // The advance is rounded to the nearest whole degree.
    return std::nearbyint(crank.toothAngle(static_cast<std::size_t>(index)) - markAngle);
}

} // namespace

// The checks run in the listed order, so only the first failing check's message is returned.
Status checkEfficacy(const EfficacyChecks& checks) {
    if (!checks.recorder)
        return failure(efficacy_text::kUnsupportedMode);
    if (!checks.channelsOn)
        return failure(efficacy_text::kChannelsOff);
    if (!checks.orderValid)
        return failure(efficacy_text::kBadOrder);
    return {};
}

Result<EfficacyResult> analyseEfficacy(const EfficacyInput& input, const EfficacySettings& settings,
                                       std::stop_token stop, WorkProgress::Report report) {
    // For example, fs = 100000 needs at least 15000 crank samples.
    if (static_cast<double>(input.crank.size()) < input.fs * kShortestEfficacySeconds)
        return failure(efficacy_text::kNotEnoughData);
    const std::size_t n = settings.order.size();
    const auto sync = std::find(settings.order.begin(), settings.order.end(),
                                static_cast<std::uint8_t>(settings.syncCylinder));
    // n is the cylinder count. The sync cylinder must appear in the order, and its index sets both
    // the bar order and the automatic advance's tooth.
    if (n == 0 || sync == settings.order.end())
        return failure(efficacy_text::kBadOrder);
    const auto syncPosition = static_cast<std::size_t>(sync - settings.order.begin());
    // This total matches the steps reported: one per crank sample for the teeth and, only when
    // marks are searched, one per L sample.
    const std::uint64_t total = input.crank.size() + (input.cycleMarkers ? 0 : input.sync.size());
    WorkProgress progress(total, std::move(stop), std::move(report));

    EfficacyResult out;
    auto teeth = detectTeeth(input.crank, input.fs, progress);
    if (!teeth)
        return teeth.failure();
    auto marks = marksOf(input, static_cast<int>(n), progress);
    if (!marks)
        return marks.failure();
    // Only marks among the teeth can be placed on the ring.
    std::erase_if(*marks, [&](double m) { return m < teeth->front() || m >= teeth->back(); });
    // At least two marks are needed. Manual markers lost to the filter report bad bounds, and
    // searched marks report that none were found.
    if (marks->size() < 2)
        return Error::badInput(std::string(input.cycleMarkers ? efficacy_text::kBadCycleBounds
                                                              : efficacy_text::kNoMarks));
    if (!input.cycleMarkers && marks->size() < kEnoughMarks)
        out.warnings.emplace_back(efficacy_text::kFewMarks);
    auto ring = calibrateRing(*teeth, *marks, input.fs);
    if (!ring)
        return ring.failure();
    if (!ring->calibrated)
        out.warnings.emplace_back(efficacy_text::kNotCalibrated);

    const CrankAngle crank(*teeth, *ring);
    // Falls back to angle 0 when the first mark has no angle.
    const double markAngle = crank.angleAt(marks->front()).value_or(0);
    out.advance = settings.advance;
    // The automatic advance applies only on a 60-2 ring. When its tooth is missing, the manual
    // advance is kept and advanceFailed is set.
    if (settings.automaticAdvance && ring->text == kSixtyMinusTwo) {
        const auto automatic = automaticAdvance(crank, *ring, syncPosition, n, markAngle);
        out.advanceFailed = !automatic;
        out.advance = automatic.value_or(settings.advance);
    }
    out.speed = crankSpeed(crank, input.fs);
    out.bars = cylinderEfficacy(crank, out.speed, settings.order, syncPosition,
                                markAngle + out.advance, input.fs);
    out.ring = ring->text;
    const double span = (teeth->back() - teeth->front()) / input.fs;
    // For example, 7200 degrees between the first and last tooth over 2 s gives 7200 / 6 / 2 = 600
    // rpm. A zero span gives 0.
    out.rpm = span > 0 ? (crank.toothAngle(teeth->size() - 1) - crank.toothAngle(0)) / 6 / span : 0;
    out.teeth = teeth->size();
    out.marks = std::move(*marks);
    return out;
}

} // namespace harvik::analysis
