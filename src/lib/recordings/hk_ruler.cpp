/*
 * Serializes and parses the three ruler chunks: the ruler, with a fixed 560-byte part followed by
 * two mark arrays and the points; the ruler settings; and the table box. Every parse reads from a
 * zero-padded copy, so a short payload reads its missing trailing fields as zero. Each serialize
 * writes the fields in the same order its parse reads them. The static_asserts tie the field byte
 * counts to the size constants. Only the ruler's arrays are checked against the real payload, and
 * a payload too short for them makes parse return empty.
 */
#include "recordings/hk_ruler.h"

#include "recordings/hk_format.h"
#include "util/cp1251.h"

namespace harvik {
namespace {

// Zero bytes written and skipped on read, filling each record out to its stated size.
constexpr std::size_t kRulerPadding = 15;
constexpr std::size_t kPointPadding = 16;
constexpr std::size_t kSettingsPadding = 128;

// Writes one point as exactly kRulerPointSize bytes, in the order parsePoint reads them.
void serializePoint(ByteWriter& out, const RulerPoint& p) {
    for (double v : {p.labelLeft, p.labelTop, p.position, p.value})
        out.f64le(v);
    for (bool v : {p.showAbsolute, p.showRelative, p.showAxisValue, p.showRemark})
        out.boolean(v);
    out.i32le(p.channel);
    writeShortString(out, p.remark, kRulerRemarkChars);
    out.u8(p.labelCorner);
    out.u32le(p.color);
    out.boolean(p.defaultColor);
    out.boolean(p.drawBackground);
    out.zeros(kPointPadding);
}

// The reader may run short here. The caller checks failed() once, after all points.
RulerPoint parsePoint(ByteReader& in) {
    RulerPoint p;
    for (double* v : {&p.labelLeft, &p.labelTop, &p.position, &p.value})
        *v = in.f64le();
    for (bool* v : {&p.showAbsolute, &p.showRelative, &p.showAxisValue, &p.showRemark})
        *v = in.boolean();
    p.channel = in.i32le();
    p.remark = readShortString(in, kRulerRemarkChars);
    p.labelCorner = in.u8();
    p.color = in.u32le();
    p.defaultColor = in.boolean();
    p.drawBackground = in.boolean();
    in.skip(kPointPadding);
    return p;
}

// A point's remark takes 65 bytes, and the whole point comes to 32 + 8 + 65 + 7 + 16 = 128 bytes.
static_assert(4 * 8 + 4 + 4 + 65 + 1 + 4 + 1 + 1 + kPointPadding == kRulerPointSize);

} // namespace

void RulerRecord::serialize(ByteWriter& out) const {
    out.boolean(shown);
    for (double v : {startPosition, endPosition, Minimum, Maximum})
        out.f64le(v);
    out.u8(Scale);
    // The mark count covers both arrays. For example, 3 marks with 1 normalised value write a
    // second array of {n0, 0, 0}, and extra normalised values are not written.
    out.u32le(static_cast<std::uint32_t>(marks.size()));
    out.u32le(static_cast<std::uint32_t>(points.size()));
    out.u8(CylinderMarking);
    writeShortString(out, CylinderOrder, kCylinderOrderChars);
    for (double v : valveTiming)
        out.f64le(v);
    out.bytes(cylinderMarked);
    out.bytes(eventShown);
    for (bool v : {DeadPointVisible, ValveTimeVisible, ValveTimeArrow, ValveTimeAbsAngle,
                   ValveTimeRelAngle, ValveTimeCylinder, RangeOpen, RangeOverlap, VisibleMarkerBox})
        out.boolean(v);
    out.u8(markerBoxAlignment);
    valueBox.serialize(out);
    markerBox.serialize(out);
    out.boolean(VisibleTableBox);
    out.zeros(kRulerPadding);
    for (double v : marks)
        out.f64le(v);
    for (std::size_t i = 0; i < marks.size(); ++i)
        out.f64le(i < normalisedMarks.size() ? normalisedMarks[i] : 0.0);
    for (const RulerPoint& p : points)
        serializePoint(out, p);
}

std::optional<RulerRecord> RulerRecord::parse(std::span<const std::uint8_t> payload) {
    // The fixed part is read from a zero-padded copy, so a payload shorter than 560 bytes still
    // parses.
    const auto fixed = paddedPayload(payload, kRulerFixedSize);
    ByteReader in(fixed);
    RulerRecord r;
    r.shown = in.boolean();
    for (double* v : {&r.startPosition, &r.endPosition, &r.Minimum, &r.Maximum})
        *v = in.f64le();
    r.Scale = in.u8();
    const std::uint64_t markCount = in.u32le();
    const std::uint64_t pointCount = in.u32le();
    r.CylinderMarking = in.u8();
    r.CylinderOrder = readShortString(in, kCylinderOrderChars);
    for (double& v : r.valveTiming)
        v = in.f64le();
    in.bytes(r.cylinderMarked);
    in.bytes(r.eventShown);
    for (bool* v : {&r.DeadPointVisible, &r.ValveTimeVisible, &r.ValveTimeArrow,
                    &r.ValveTimeAbsAngle, &r.ValveTimeRelAngle, &r.ValveTimeCylinder, &r.RangeOpen,
                    &r.RangeOverlap, &r.VisibleMarkerBox})
        *v = in.boolean();
    r.markerBoxAlignment = in.u8();
    r.valueBox = BoxPosition::parse(in);
    r.markerBox = BoxPosition::parse(in);
    r.VisibleTableBox = in.boolean();

    // With no marks and no points, a short payload is accepted as it is.
    if (markCount == 0 && pointCount == 0)
        return r;
    // 64-bit sums of 32-bit counts cannot overflow.
    const std::uint64_t needed =
        kRulerFixedSize + kRulerMarkSize * markCount + kRulerPointSize * pointCount;
    if (payload.size() < needed)
        return std::nullopt;
    // The arrays are read from the real payload, not the padded copy. Nonzero counts make needed
    // exceed 560, so this offset lies within the payload.
    ByteReader arrays(payload.subspan(kRulerFixedSize));
    r.marks.resize(markCount);
    r.normalisedMarks.resize(markCount);
    for (double& v : r.marks)
        v = arrays.f64le();
    for (double& v : r.normalisedMarks)
        v = arrays.f64le();
    r.points.reserve(pointCount);
    for (std::uint64_t i = 0; i < pointCount; ++i)
        r.points.push_back(parsePoint(arrays));
    if (arrays.failed())
        return std::nullopt;
    return r;
}

// Writes exactly 259 bytes; the last static_assert shows how they are made up.
void RulerSettingsRecord::serialize(ByteWriter& out) const {
    for (bool v : {RangeValid, RangeVvt, VisiblePhaseBox, VisibleImageBox, RpmAvr, RpmCyl})
        out.boolean(v);
    out.f64le(phaseTableValue);
    out.u8(valvesPerCylinder);
    out.i32le(teeth);
    out.i32le(missingTeeth);
    out.i32le(toothAtTdc);
    phaseBox.serialize(out);
    out.f64le(phaseBoxStart);
    out.f64le(phaseBoxEnd);
    out.boolean(phaseBoxVisibleDp);
    out.boolean(phaseBoxVisibleName);
    out.u8(phaseBoxFlags);
    out.u8(phaseBoxTransparency);
    imageBox.serialize(out);
    out.f64le(imageBoxStart);
    out.f64le(imageBoxEnd);
    out.boolean(imageBoxSmooth);
    out.u8(imageBoxTransparency);
    out.boolean(imageBoxRefPointVisible);
    out.u8(imageBoxFlags);
    out.zeros(kSettingsPadding);
}

RulerSettingsRecord RulerSettingsRecord::parse(std::span<const std::uint8_t> payload) {
    // Bytes past 259 are ignored, and missing ones read as zero.
    const auto fixed = paddedPayload(payload, kRulerSettingsSize);
    ByteReader in(fixed);
    RulerSettingsRecord s;
    for (bool* v :
         {&s.RangeValid, &s.RangeVvt, &s.VisiblePhaseBox, &s.VisibleImageBox, &s.RpmAvr, &s.RpmCyl})
        *v = in.boolean();
    s.phaseTableValue = in.f64le();
    s.valvesPerCylinder = in.u8();
    s.teeth = in.i32le();
    s.missingTeeth = in.i32le();
    s.toothAtTdc = in.i32le();
    s.phaseBox = BoxPosition::parse(in);
    s.phaseBoxStart = in.f64le();
    s.phaseBoxEnd = in.f64le();
    s.phaseBoxVisibleDp = in.boolean();
    s.phaseBoxVisibleName = in.boolean();
    s.phaseBoxFlags = in.u8();
    s.phaseBoxTransparency = in.u8();
    s.imageBox = BoxPosition::parse(in);
    s.imageBoxStart = in.f64le();
    s.imageBoxEnd = in.f64le();
    s.imageBoxSmooth = in.boolean();
    s.imageBoxTransparency = in.u8();
    s.imageBoxRefPointVisible = in.boolean();
    s.imageBoxFlags = in.u8();
    return s;
}

BoxPosition parseRulerTableBox(std::span<const std::uint8_t> payload) {
    const auto fixed = paddedPayload(payload, kBoxPositionSize);
    ByteReader in(fixed);
    return BoxPosition::parse(in);
}

// The fixed ruler part without its two boxes adds up to 496 bytes, so this holds only with
// kBoxPositionSize at 32. The 27 bytes hold the 26-character cylinder order, and 48 × 8 bytes hold
// the 12 × 4 valve timings.
static_assert(1 + 4 * 8 + 1 + 4 + 4 + 1 + 27 + 48 * 8 + 12 + 4 + 9 + 1 + 2 * kBoxPositionSize + 1 +
                  kRulerPadding ==
              kRulerFixedSize);
// Settings: 6 flags, the table value, valves, 3 tooth counts, two boxes with their start and end
// values and 4 flag bytes each, then 128 bytes of padding: 259 in all.
static_assert(6 + 8 + 1 + 3 * 4 + kBoxPositionSize + 2 * 8 + 4 + kBoxPositionSize + 2 * 8 + 4 +
                  kSettingsPadding ==
              kRulerSettingsSize);

} // namespace harvik
