/*
 * Turns four view-settings records into fixed-size chunk payloads and back. Each serialize writes
 * its fields in one fixed order, then fills with zeros up to the record's full size. Each parse
 * reads the same order from a copy padded to the bytes actually used, so a short payload leaves
 * later fields zero and bytes past the used part are ignored. The comment record differs: its RTF
 * text follows the fixed format and runs to the end of the payload. The static_asserts at the end
 * tie each used size to the sum of its field widths.
 */
#include "recordings/hk_views.h"

#include "recordings/hk_format.h"
#include "util/cp1251.h"

namespace harvik {
namespace {

// Leading bytes of the secondary view are written as zeros and skipped on read, so whatever they
// held does not survive a read and a write.
constexpr std::size_t kSecondaryLead = 32;
constexpr std::size_t kSecondaryUsed = 113;
constexpr std::size_t kEfficacyUsed = 93;
constexpr std::size_t kComparisonUsed = 119;
constexpr std::size_t kCommentPadding = 16;

// Eight little-endian 32-bit values, 32 bytes in all, shared by the efficacy and comparison views'
// state arrays.
void writeInts(ByteWriter& out, const std::array<std::int32_t, 8>& values) {
    for (std::int32_t v : values)
        out.i32le(v);
}

void readInts(ByteReader& in, std::array<std::int32_t, 8>& values) {
    for (std::int32_t& v : values)
        v = in.i32le();
}

} // namespace

void SecondaryViewRecord::serialize(ByteWriter& out) const {
    out.zeros(kSecondaryLead);
    out.u8(viewState);
    out.u8(sparkButtons);
    out.bytes(buttons);
    out.u8(ViewStorage);
    out.bytes(cylinderChecked);
    out.i32le(ignitionType);
    out.f64le(sparkAngle);
    // By the static_assert's count, the order string takes 27 bytes for kViewOrderChars of 26.
    writeShortString(out, cylinderOrder, kViewOrderChars);
    out.bytes(polarityRed);
    out.i8(negativeChannel);
    out.i8(positiveChannel);
    out.i8(triggerChannel);
    out.u8(triggerCylinder);
    out.u8(ModeMet);
    out.zeros(kSecondaryViewSize - kSecondaryUsed);
}

SecondaryViewRecord SecondaryViewRecord::parse(std::span<const std::uint8_t> payload) {
    // parse must read in exactly serialize's order; moving a field in one without the other shifts
    // every later field.
    const auto fixed = paddedPayload(payload, kSecondaryUsed);
    ByteReader in(fixed);
    SecondaryViewRecord v;
    in.skip(kSecondaryLead);
    v.viewState = in.u8();
    v.sparkButtons = in.u8();
    in.bytes(v.buttons);
    v.ViewStorage = in.u8();
    in.bytes(v.cylinderChecked);
    v.ignitionType = in.i32le();
    v.sparkAngle = in.f64le();
    v.cylinderOrder = readShortString(in, kViewOrderChars);
    in.bytes(v.polarityRed);
    v.negativeChannel = in.i8();
    v.positiveChannel = in.i8();
    v.triggerChannel = in.i8();
    v.triggerCylinder = in.u8();
    v.ModeMet = in.u8();
    return v;
}

void EfficacyViewRecord::serialize(ByteWriter& out) const {
    out.bytes(buttons);
    out.bytes(cylinderChecked);
    writeShortString(out, cylinderOrder, kViewOrderChars);
    out.f64le(sparkAngle);
    out.u8(sparkAngleUsed);
    out.i8(crankChannel);
    out.i8(triggerChannel);
    out.u8(triggerCylinder);
    out.u8(overSelection);
    out.u8(markerPerCycle);
    writeInts(out, state);
    out.zeros(kEfficacyViewSize - kEfficacyUsed);
}

EfficacyViewRecord EfficacyViewRecord::parse(std::span<const std::uint8_t> payload) {
    const auto fixed = paddedPayload(payload, kEfficacyUsed);
    ByteReader in(fixed);
    EfficacyViewRecord v;
    in.bytes(v.buttons);
    in.bytes(v.cylinderChecked);
    v.cylinderOrder = readShortString(in, kViewOrderChars);
    v.sparkAngle = in.f64le();
    v.sparkAngleUsed = in.u8();
    v.crankChannel = in.i8();
    v.triggerChannel = in.i8();
    v.triggerCylinder = in.u8();
    v.overSelection = in.u8();
    v.markerPerCycle = in.u8();
    readInts(in, v.state);
    return v;
}

void ComparisonViewRecord::serialize(ByteWriter& out) const {
    out.u8(viewState);
    // Unlike the efficacy view, the state array comes right after the buttons here, before the
    // cylinder flags.
    out.bytes(buttons);
    writeInts(out, state);
    out.bytes(cylinderChecked);
    writeShortString(out, cylinderOrder, kViewOrderChars);
    out.f64le(sparkAngle);
    out.i8(signalChannel);
    out.i8(triggerChannel);
    out.u8(triggerCylinder);
    out.i32le(signalType);
    writeShortString(out, signalShift, kTypedNumberChars);
    writeShortString(out, signalLength, kTypedNumberChars);
    // Four single-byte flags in a fixed order; parse reads them back through pointers in the same
    // order.
    for (std::uint8_t v : {meanSeries, lineChart, synchronousScroll, furtherState})
        out.u8(v);
    out.zeros(kComparisonViewSize - kComparisonUsed);
}

ComparisonViewRecord ComparisonViewRecord::parse(std::span<const std::uint8_t> payload) {
    const auto fixed = paddedPayload(payload, kComparisonUsed);
    ByteReader in(fixed);
    ComparisonViewRecord v;
    v.viewState = in.u8();
    in.bytes(v.buttons);
    readInts(in, v.state);
    in.bytes(v.cylinderChecked);
    v.cylinderOrder = readShortString(in, kViewOrderChars);
    v.sparkAngle = in.f64le();
    v.signalChannel = in.i8();
    v.triggerChannel = in.i8();
    v.triggerCylinder = in.u8();
    v.signalType = in.i32le();
    v.signalShift = readShortString(in, kTypedNumberChars);
    v.signalLength = readShortString(in, kTypedNumberChars);
    for (std::uint8_t* b : {&v.meanSeries, &v.lineChart, &v.synchronousScroll, &v.furtherState})
        *b = in.u8();
    return v;
}

void CommentRecord::serialize(ByteWriter& out) const {
    for (std::int32_t v : {left, top, width, height})
        out.i32le(v);
    writeShortString(out, fontName, kCommentFontChars);
    out.i32le(fontSize);
    out.u32le(fontColor);
    for (bool v : {bold, italic, underline, pinned})
        out.boolean(v);
    out.i32le(transparency);
    out.zeros(kCommentPadding);
    // The RTF bytes are appended as they are, with no length field; parse takes them as everything
    // after kCommentFormatSize.
    out.bytes({reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()});
}

CommentRecord CommentRecord::parse(std::span<const std::uint8_t> payload) {
    const auto fixed = paddedPayload(payload, kCommentFormatSize);
    ByteReader in(fixed);
    CommentRecord c;
    for (std::int32_t* v : {&c.left, &c.top, &c.width, &c.height})
        *v = in.i32le();
    c.fontName = readShortString(in, kCommentFontChars);
    c.fontSize = in.i32le();
    c.fontColor = in.u32le();
    for (bool* v : {&c.bold, &c.italic, &c.underline, &c.pinned})
        *v = in.boolean();
    c.transparency = in.i32le();
    // The text comes from the original payload, not the padded copy; a payload of
    // kCommentFormatSize bytes or fewer gives an empty text.
    if (payload.size() > kCommentFormatSize)
        c.rtf.assign(reinterpret_cast<const char*>(payload.data()) + kCommentFormatSize,
                     payload.size() - kCommentFormatSize);
    return c;
}

static_assert(kSecondaryLead + 2 + 10 + 1 + kViewCylinders + 4 + 8 + 27 + kViewCylinders + 5 ==
              kSecondaryUsed);
static_assert(8 + kViewCylinders + 27 + 8 + 6 + 32 == kEfficacyUsed);
static_assert(1 + 10 + 32 + kViewCylinders + 27 + 8 + 3 + 4 + 9 + 9 + 4 == kComparisonUsed);
// The format is 16 bytes for the four rectangle values and 65 for the font name. Then come size,
// colour, four one-byte flags and transparency at 4 bytes each, and the padding, for 113 bytes.
static_assert(4 * 4 + 65 + 4 + 4 + 4 + 4 + kCommentPadding == kCommentFormatSize);

} // namespace harvik
