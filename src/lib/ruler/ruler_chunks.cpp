/*
 * Converts the ruler state to the three records recordings keep, and back. Writing copies fields,
 * flattens the per-cylinder valve angles and turns positions into window fractions. Reading resets
 * the state and makes the reference window (0, 1), so those fractions can be taken as they are. It
 * sends the ends, range, marking, firing order, scale points and spark angle through their setters
 * instead of assigning them.
 */
#include "ruler/ruler_chunks.h"

#include "ruler/scale_mapping.h"

namespace harvik::ruler {

RulerChunks toRulerChunks(const RulerState& s) {
    RulerChunks c;
    RulerRecord& r = c.ruler;
    r.shown = s.Visible;
    // The ends become fractions of the reference window.
    r.startPosition = toWindowFraction(s, s.StartPosition);
    r.endPosition = toWindowFraction(s, s.EndPosition);
    r.Minimum = s.Minimum;
    r.Maximum = s.Maximum;
    // These enums are stored as bytes, so their numeric values are part of the record.
    r.Scale = static_cast<std::uint8_t>(s.Scale);
    r.CylinderMarking = static_cast<std::uint8_t>(s.Marking);
    r.CylinderOrder = s.CylinderOrder;
    // Valve angles are flattened cylinder by cylinder: entry i * kMoments + m holds cylinder i's
    // moment m. So cylinder 2's first moment sits at 2 * kMoments.
    for (std::size_t i = 0; i < kMaxCylinders; ++i) {
        for (std::size_t m = 0; m < kMoments; ++m)
            r.valveTiming[i * kMoments + m] = s.valveAngles[i][static_cast<Moment>(m)];
        // Flags are stored as 1 or 0.
        r.cylinderMarked[i] = s.cylinderMarked[i] ? 1 : 0;
    }
    for (std::size_t m = 0; m < kMoments; ++m)
        r.eventShown[m] = s.momentShown[m] ? 1 : 0;
    r.DeadPointVisible = s.DeadPointVisible;
    r.ValveTimeVisible = s.ValveTimeVisible;
    r.ValveTimeArrow = s.ValveTimeArrow;
    r.ValveTimeAbsAngle = s.ValveTimeAbsAngle;
    r.ValveTimeRelAngle = s.ValveTimeRelAngle;
    r.ValveTimeCylinder = s.ValveTimeCylinder;
    r.RangeOpen = s.RangeOpen;
    r.RangeOverlap = s.RangeOverlap;
    r.VisibleMarkerBox = s.VisibleMarkerBox;
    // Written as 1 or 0; applyRulerChunks treats only 1 as vertical.
    r.markerBoxAlignment = s.markerBoxVertical ? 1 : 0;
    r.valueBox = s.boxes.valueBox;
    r.markerBox = s.boxes.markerBox;
    r.VisibleTableBox = s.VisibleTableBox;
    // marks and normalisedMarks run in parallel: the same index holds one scale point's angle and
    // its window fraction.
    for (const ScalePoint& p : s.scalePoints) {
        r.marks.push_back(p.angle);
        r.normalisedMarks.push_back(toWindowFraction(s, p.position));
    }
    r.points = s.points;

    c.tableBox = s.boxes.tableBox;

    RulerSettingsRecord& t = c.settings;
    t.RangeValid = s.RangeValid;
    t.RangeVvt = s.RangeVvt;
    t.VisiblePhaseBox = s.VisiblePhaseBox;
    t.VisibleImageBox = s.VisibleImageBox;
    t.RpmAvr = s.RpmAvr;
    t.RpmCyl = s.RpmCyl;
    t.phaseTableValue = s.SparkAngle;
    t.valvesPerCylinder = static_cast<std::uint8_t>(s.RulerValveCount);
    t.teeth = s.RulerToothCount;
    t.missingTeeth = s.RulerToothSkip;
    t.toothAtTdc = s.RulerToothTdp;
    const RulerBoxes& b = s.boxes;
    t.phaseBox = b.phaseBox;
    t.phaseBoxStart = b.phaseStart;
    t.phaseBoxEnd = b.phaseEnd;
    t.phaseBoxVisibleDp = b.phaseVisibleDp;
    t.phaseBoxVisibleName = b.phaseVisibleName;
    t.phaseBoxFlags = b.phaseFlags;
    t.phaseBoxTransparency = b.phaseTransparency;
    t.imageBox = b.imageBox;
    t.imageBoxStart = b.imageStart;
    t.imageBoxEnd = b.imageEnd;
    t.imageBoxSmooth = b.imageSmooth;
    t.imageBoxTransparency = b.imageTransparency;
    t.imageBoxRefPointVisible = b.imageRefPointVisible;
    t.imageBoxFlags = b.imageFlags;
    return c;
}

void applyRulerChunks(const RulerChunks& c, RulerState& s) {
    const RulerRecord& r = c.ruler;
    // The reset comes before anything is taken, so it cannot undo a recorded value. The (0, 1)
    // reference window then lets setEnds and the scale points use the stored fractions directly.
    resetForAcquisition(s);
    s.referenceOffset = 0;
    s.referenceLength = 1;
    s.rebasePending = true;
    s.Visible = r.shown;
    setEnds(s, r.startPosition, r.endPosition);
    setRange(s, r.Minimum, r.Maximum);
    // Marking code 1 is cmTotal; every other code is cmSingle.
    setMarking(s, r.CylinderMarking == 1 ? CylinderMarking::cmTotal : CylinderMarking::cmSingle);
    setFiringOrder(s, r.CylinderOrder);
    for (std::size_t i = 0; i < kMaxCylinders; ++i) {
        for (std::size_t m = 0; m < kMoments; ++m)
            s.valveAngles[i][static_cast<Moment>(m)] = r.valveTiming[i * kMoments + m];
        s.cylinderMarked[i] = r.cylinderMarked[i] != 0;
    }
    for (std::size_t m = 0; m < kMoments; ++m)
        s.momentShown[m] = r.eventShown[m] != 0;
    s.DeadPointVisible = r.DeadPointVisible;
    s.ValveTimeVisible = r.ValveTimeVisible;
    s.ValveTimeArrow = r.ValveTimeArrow;
    s.ValveTimeAbsAngle = r.ValveTimeAbsAngle;
    s.ValveTimeRelAngle = r.ValveTimeRelAngle;
    s.ValveTimeCylinder = r.ValveTimeCylinder;
    s.RangeOpen = r.RangeOpen;
    s.RangeOverlap = r.RangeOverlap;
    s.VisibleMarkerBox = r.VisibleMarkerBox;
    s.markerBoxVertical = r.markerBoxAlignment == 1;
    s.boxes.valueBox = r.valueBox;
    s.boxes.markerBox = r.markerBox;
    s.VisibleTableBox = r.VisibleTableBox;
    // Scale points are rebuilt only for a piecewise scale, pairing marks with normalisedMarks up
    // to the shorter array.
    if (r.Scale == static_cast<std::uint8_t>(RulerScale::rsPiecewise)) {
        std::vector<ScalePoint> points;
        for (std::size_t i = 0; i < r.marks.size() && i < r.normalisedMarks.size(); ++i)
            points.push_back({r.marks[i], r.normalisedMarks[i]});
        setScalePoints(s, std::move(points));
    }
    s.points = r.points;

    s.boxes.tableBox = c.tableBox;

    const RulerSettingsRecord& t = c.settings;
    s.RangeValid = t.RangeValid;
    s.RangeVvt = t.RangeVvt;
    s.VisiblePhaseBox = t.VisiblePhaseBox;
    s.VisibleImageBox = t.VisibleImageBox;
    s.RpmAvr = t.RpmAvr;
    s.RpmCyl = t.RpmCyl;
    // The spark angle goes through setSparkAngle instead of being assigned.
    setSparkAngle(s, t.phaseTableValue);
    s.RulerValveCount = t.valvesPerCylinder;
    s.RulerToothCount = t.teeth;
    s.RulerToothSkip = t.missingTeeth;
    s.RulerToothTdp = t.toothAtTdc;
    RulerBoxes& b = s.boxes;
    b.phaseBox = t.phaseBox;
    b.phaseStart = t.phaseBoxStart;
    b.phaseEnd = t.phaseBoxEnd;
    b.phaseVisibleDp = t.phaseBoxVisibleDp;
    b.phaseVisibleName = t.phaseBoxVisibleName;
    b.phaseFlags = t.phaseBoxFlags;
    b.phaseTransparency = t.phaseBoxTransparency;
    b.imageBox = t.imageBox;
    b.imageStart = t.imageBoxStart;
    b.imageEnd = t.imageBoxEnd;
    b.imageSmooth = t.imageBoxSmooth;
    b.imageTransparency = t.imageBoxTransparency;
    b.imageRefPointVisible = t.imageBoxRefPointVisible;
    b.imageFlags = t.imageBoxFlags;
}

} // namespace harvik::ruler
