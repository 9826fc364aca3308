/*
 * Converts channel records, the channel table and the recording values to and from their
 * fixed-layout byte forms. Each serialize function and its parse function mirror each other field
 * by field, so the order of writes in one must match the order of reads in the other. One flag
 * byte holds different bits depending on the channel number. The record-length and pre-trigger
 * slot of the values holds the recorder pair or the oscilloscope pair, chosen by the recording
 * kind. The static asserts at the end tie the summed field widths to the record and chunk sizes.
 */
#include "recordings/hk_channels.h"

#include "recordings/hk_format.h"
#include "util/cp1251.h"

namespace harvik {
namespace {

constexpr std::uint8_t kInputLAnalogue = 0x01;
constexpr std::uint8_t kInputLAutoMark = 0x02;
constexpr std::uint8_t kChannel7Differential = 0x08;
constexpr std::uint8_t kChannel7AmplifierX5 = 0x10;
constexpr std::uint8_t kChannelWithInputFlags = 7;
constexpr std::size_t kThresholdPadding = 7;
constexpr std::size_t kValuesPadding = 16;

// Only input L and channel number 7 own bits in the flag byte: input L with both flags set gives
// 0x03, channel 7 with both gives 0x18, and any other channel writes 0.
std::uint8_t flagsOf(const ChannelSettings& c) {
    if (c.channel == kInputLChannel)
        return (c.useAsAnalogue ? kInputLAnalogue : 0) |
               (c.autoFirstCylinderMark ? kInputLAutoMark : 0);
    if (c.channel == kChannelWithInputFlags)
        return (c.differentialInput ? kChannel7Differential : 0) |
               (c.amplifierX5 ? kChannel7AmplifierX5 : 0);
    return 0;
}

// Mirrors flagsOf and must run after c.channel is set, since the channel number decides which bits
// mean anything; bits that belong to the other channel are ignored.
void applyFlags(ChannelSettings& c, std::uint8_t flags) {
    if (c.channel == kInputLChannel) {
        c.useAsAnalogue = (flags & kInputLAnalogue) != 0;
        c.autoFirstCylinderMark = (flags & kInputLAutoMark) != 0;
    } else if (c.channel == kChannelWithInputFlags) {
        c.differentialInput = (flags & kChannel7Differential) != 0;
        c.amplifierX5 = (flags & kChannel7AmplifierX5) != 0;
    }
}

} // namespace

void serializeChannelRecord(ByteWriter& out, const ChannelSettings& c) {
    const bool inputL = c.channel == kInputLChannel;
    out.u8(c.channel);
    writeShortString(out, c.caption, kCaptionChars);
    out.f64le(c.range);
    // Input L always stores false here, whatever its inverted flag holds; parsing reads the byte
    // back unchanged.
    out.boolean(!inputL && c.inverted);
    writeShortString(out, c.sensorId, kSensorIdChars);
    out.u8(flagsOf(c));
    out.u8(c.signalBoxLevel);
    // Only input L writes its threshold; every other channel writes an empty string in the same
    // field so the record keeps its size.
    writeShortString(out, inputL ? c.threshold : std::string(), kThresholdChars);
    out.zeros(kThresholdPadding);
    // Maximum is written before Minimum, and parseChannelRecord reads in the same order, so the
    // two lists must change together.
    for (double v :
         {c.StartPosition, c.EndPosition, c.Maximum, c.Minimum, c.Shift, c.Drift, c.Scale})
        out.f64le(v);
    out.u8(c.AxisLayout);
    for (bool v : {c.VisibleCaptionBox, c.VisibleSignalBox, c.VisibleMarkerBox, c.VisibleGrid,
                   c.VisibleLabel, c.VisibleFrame, c.VisibleMarker, c.VisibleZoomViewfinder})
        out.boolean(v);
    out.u8(c.SeriesWidth);
    out.u32le(c.Color);
    out.u8(c.signalBoxOptions);
    c.signalBox.serialize(out);
    out.u8(c.markerBoxOptions);
    c.markerBox.serialize(out);
    out.boolean(c.captionShowsNumber);
    out.boolean(c.captionShowsCaption);
    out.u8(c.captionAlignment);
    c.captionBox.serialize(out);
}

ChannelSettings parseChannelRecord(ByteReader& in) {
    ChannelSettings c;
    c.channel = in.u8();
    c.caption = readShortString(in, kCaptionChars);
    c.range = in.f64le();
    c.inverted = in.boolean();
    c.sensorId = readShortString(in, kSensorIdChars);
    applyFlags(c, in.u8());
    c.signalBoxLevel = in.u8();
    c.threshold = readShortString(in, kThresholdChars);
    in.skip(kThresholdPadding);
    for (double* v :
         {&c.StartPosition, &c.EndPosition, &c.Maximum, &c.Minimum, &c.Shift, &c.Drift, &c.Scale})
        *v = in.f64le();
    c.AxisLayout = in.u8();
    for (bool* v : {&c.VisibleCaptionBox, &c.VisibleSignalBox, &c.VisibleMarkerBox, &c.VisibleGrid,
                    &c.VisibleLabel, &c.VisibleFrame, &c.VisibleMarker, &c.VisibleZoomViewfinder})
        *v = in.boolean();
    c.SeriesWidth = in.u8();
    c.Color = in.u32le();
    c.signalBoxOptions = in.u8();
    c.signalBox = BoxPosition::parse(in);
    c.markerBoxOptions = in.u8();
    c.markerBox = BoxPosition::parse(in);
    c.captionShowsNumber = in.boolean();
    c.captionShowsCaption = in.boolean();
    c.captionAlignment = in.u8();
    c.captionBox = BoxPosition::parse(in);
    return c;
}

void serializeChannelTable(ByteWriter& out, const ChannelTable& table) {
    // The count is a single byte, so at most 255 channels can be counted.
    out.u8(static_cast<std::uint8_t>(table.channels.size()));
    out.u8(table.activeTab);
    for (bool on : table.channelOn)
        out.boolean(on);
    for (const ChannelSettings& c : table.channels)
        serializeChannelRecord(out, c);
}

std::optional<ChannelTable> parseChannelTable(std::span<const std::uint8_t> payload) {
    ByteReader in(payload);
    ChannelTable table;
    const std::size_t count = in.u8();
    table.activeTab = in.u8();
    for (bool& on : table.channelOn)
        on = in.boolean();
    // Checks that count whole records fit before reserving or parsing: with count 3 and 700 bytes
    // left, 700 / 261 = 2, which is below 3, so the table is rejected.
    if (in.failed() || in.remaining() / kChannelRecordSize < count)
        return std::nullopt;
    table.channels.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        table.channels.push_back(parseChannelRecord(in));
    if (in.failed())
        return std::nullopt;
    return table;
}

// The slot after Frec holds WindowRec and PreTriggerRec for a recorder recording and RecordOsc and
// PreTriggerOsc for every other kind; the pair not chosen is not stored.
void serializeValues(ByteWriter& out, const RecordingValues& v, RecordingKind kind) {
    const bool recorder = kind == RecordingKind::Recorder;
    for (double d : {v.SigMin, v.SigMax, v.SigLenRec, v.WinStr, v.WinLen})
        out.f64le(d);
    out.u8(v.ZoomIndex);
    out.f64le(v.totalRunTime);
    out.f64le(v.Frec);
    out.u32le(recorder ? v.WindowRec : v.RecordOsc);
    out.i32le(recorder ? v.PreTriggerRec : v.PreTriggerOsc);
    out.boolean(v.Trigger);
    out.boolean(v.TriggerEdge);
    out.boolean(v.TriggerType);
    out.i8(v.TriggerCh);
    out.f64le(v.TriggerAbsLev);
    writeShortString(out, v.TriggerDifLev, kTriggerDifLevChars);
    out.zeros(kValuesPadding);
}

RecordingValues parseValues(std::span<const std::uint8_t> payload, RecordingKind kind) {
    // Padding to kValuesChunkSize means a shorter payload reads zeros for its missing tail, and
    // bytes past that size are ignored.
    const auto fixed = paddedPayload(payload, kValuesChunkSize);
    ByteReader in(fixed);
    RecordingValues v;
    for (double* d : {&v.SigMin, &v.SigMax, &v.SigLenRec, &v.WinStr, &v.WinLen})
        *d = in.f64le();
    v.ZoomIndex = in.u8();
    v.totalRunTime = in.f64le();
    v.Frec = in.f64le();
    const std::uint32_t length = in.u32le();
    const std::int32_t preTrigger = in.i32le();
    if (kind == RecordingKind::Recorder) {
        v.WindowRec = length;
        v.PreTriggerRec = preTrigger;
    } else {
        v.RecordOsc = length;
        v.PreTriggerOsc = preTrigger;
    }
    v.Trigger = in.boolean();
    v.TriggerEdge = in.boolean();
    v.TriggerType = in.boolean();
    v.TriggerCh = in.i8();
    v.TriggerAbsLev = in.f64le();
    v.TriggerDifLev = readShortString(in, kTriggerDifLevChars);
    return v;
}

// Sums the width of every field written above, in order; changing a field's width, or adding a
// field, without updating this sum stops the build.
static_assert(1 + 31 + 8 + 1 + 33 + 1 + 1 + 7 + 7 + 7 * 8 + 1 + 8 + 1 + 4 + 1 + kBoxPositionSize +
                  1 + kBoxPositionSize + 3 + kBoxPositionSize ==
              kChannelRecordSize);
static_assert(5 * 8 + 1 + 8 + 8 + 4 + 4 + 4 + 8 + 11 + kValuesPadding == kValuesChunkSize);

} // namespace harvik
