// harvik-cli info: what a recording file holds: kind, channels, rate, samples, trigger, the
// sensors of its channels and its chunks.
//
// --json keys (stable): file; format "hk" or "dat"; kind "oscilloscope", "frames" or
// "recorder"; rate (Hz); samples (per channel, of the frame shown for frames); channels (the
// recorded analogue channels 1-8); logic (input L recorded); frames (count, 0 unless kind is
// frames); frame (the frame shown, or null); duration (samples / rate, s); trigger {kind "none",
// "level", "difference" or "logic", channel (1-8, "L" or null), edge "rising" or "falling",
// pre_trigger (samples)}; sensors [{channel, id, name, unit, linear}] for the channels whose
// sensor the file defines; chunks [{id, version, length}] in file order (empty for .dat).
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/recording_samples.h"
#include "recordings/hk_format.h"
#include "sensors/describe.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace harvik::cli {
namespace {

// Indexed by the numeric value of RecordingKind in both printers, so the order must follow that
// enum.
constexpr std::string_view kKindNames[] = {"oscilloscope", "frames", "recorder"};
// Indexed by the header's trigger kind; kinds past the end print as "unknown".
constexpr std::string_view kTriggerKindNames[] = {"none", "level", "difference", "logic"};
// A logic trigger watches input L, whatever channel the header stores.
constexpr std::uint8_t kLogicTrigger = 3;

// The trigger fields shared by the stream and sweep headers. The defaults describe no trigger.
struct Trigger {
    std::uint8_t kind = 0;
    std::int8_t channel = -1; // 0-7
    bool rising = false;
    std::int64_t preTrigger = 0; // samples before the trigger point
};

// Recorder recordings take the stream header and the others their sweep header. A recording
// without a sweep reports the defaults: kind none, channel -1, falling edge and zero pre-trigger.
Trigger triggerOf(const SignalRecord& record) {
    if (record.kind() == RecordingKind::Recorder) {
        const StreamAcqSettings& h = record.streamHeader();
        // An Edge value of 1 reads as rising, and any other value as falling.
        return {h.TriggerKind, h.TriggerChannel, h.Edge == 1, h.PreTrigger};
    }
    if (!record.sweep())
        return {};
    const OscAcqSettings& h = record.sweep()->header;
    return {h.TriggerKind, h.TriggerChannel, h.Edge == 1, h.PreTrigger};
}

std::string_view triggerKindName(std::uint8_t kind) {
    return kind < std::size(kTriggerKindNames) ? kTriggerKindNames[kind] : "unknown";
}

// The channel the trigger watches: input L for the logic trigger; none without a trigger.
std::optional<std::uint8_t> triggerChannel(const Trigger& t) {
    // There is no channel for kind 0 or for kinds the table does not name. A level or difference
    // trigger whose channel lies outside 0 to kInputLChannel-1 also yields none, so its JSON
    // channel is null.
    if (t.kind == 0 || t.kind >= std::size(kTriggerKindNames))
        return std::nullopt;
    if (t.kind == kLogicTrigger)
        return kInputLChannel;
    if (t.channel < 0 || t.channel >= static_cast<std::int8_t>(kInputLChannel))
        return std::nullopt;
    return static_cast<std::uint8_t>(t.channel);
}

// The chunk headers of a .hk file in file order; nothing for the older format.
struct FileLayout {
    bool hk = false;
    std::vector<ChunkHeader> chunks;
};

// Opens the file a second time, apart from openRecording, to list its chunk headers. A file that
// is shorter than the magic or does not start with it counts as the older format with no chunks.
Result<FileLayout> layoutOf(const std::filesystem::path& file) {
    auto source = FileByteSource::open(file);
    if (!source)
        return source.failure();
    ByteSource& in = **source;
    FileLayout layout;
    std::array<std::uint8_t, kHkMagic.size()> magic{};
    auto read = in.readAt(0, magic);
    if (!read)
        return read.failure();
    // Comparing the count read with the magic's size keeps a short file from matching on a partial
    // read.
    layout.hk = *read == magic.size() && magic == kHkMagic;
    if (!layout.hk)
        return layout;
    const std::uint64_t size = in.size();
    std::uint64_t pos = kHkMagic.size();
    std::array<std::uint8_t, kChunkHeaderSize> bytes{};
    // Walks header, body, header, and so on from just after the magic, and stops when less than a
    // header's bytes remain. The walk only advances by amounts that were checked to fit, so pos
    // never passes size and size - pos cannot wrap.
    while (size - pos >= kChunkHeaderSize) {
        if (auto got = readExactAt(in, pos, bytes); !got)
            return got.failure();
        ByteReader header(bytes);
        layout.chunks.push_back(ChunkHeader::parse(header));
        pos += kChunkHeaderSize;
        // A chunk whose stated length runs past the end of the file is still listed with that
        // length, and it ends the walk.
        if (size - pos < layout.chunks.back().length)
            break;
        pos += layout.chunks.back().length;
    }
    return layout;
}

struct SensorEntry {
    std::uint8_t channel = 0;
    const sensors::Sensor* sensor = nullptr;
};

// Channels whose sensor the recording does not define are left out, so the list can be shorter
// than the channels. Each entry points at the sensor sensorOfChannel returned.
std::vector<SensorEntry> sensorsOf(const OpenedRecording& recording,
                                   const std::vector<std::uint8_t>& channels) {
    std::vector<SensorEntry> out;
    for (std::uint8_t c : channels)
        if (const sensors::Sensor* s = sensorOfChannel(recording, c))
            out.push_back({c, s});
    return out;
}

// Writes channels 0-7 as the numbers 1-8 and input L as the string "L".
void writeChannel(JsonWriter& json, std::uint8_t channel) {
    if (channel == kInputLChannel)
        json.value("L");
    else
        json.value(unsigned{channel} + 1u);
}

// Everything both printers need, gathered once in runInfo. frames and currentFrame stay 0 unless
// the kind is Frames.
struct Summary {
    std::filesystem::path file;
    FileLayout layout;
    RecordingKind kind = RecordingKind::Oscilloscope;
    double rate = 0;
    std::uint64_t samples = 0;
    std::vector<std::uint8_t> channels; // input L last when recorded
    std::uint64_t frames = 0;           // frame recordings only
    std::uint64_t currentFrame = 0;     // frame recordings only
    Trigger trigger;
    std::vector<SensorEntry> sensors;

    // Input L counts as recorded only when it is the last channel, following the ordering noted on
    // channels.
    bool logic() const { return !channels.empty() && channels.back() == kInputLChannel; }
    // A zero or negative rate gives a duration of 0 rather than dividing by it.
    double duration() const { return rate > 0 ? static_cast<double>(samples) / rate : 0.0; }
};

void printJson(const Summary& s) {
    JsonWriter json;
    json.beginObject();
    json.key("file").value(s.file.string());
    json.key("format").value(s.layout.hk ? "hk" : "dat");
    json.key("kind").value(kKindNames[static_cast<std::size_t>(s.kind)]);
    json.key("rate").value(s.rate);
    json.key("samples").value(s.samples);
    json.key("channels").beginArray();
    // Lists only the analogue channels; input L is reported through the logic key.
    for (std::uint8_t c : s.channels)
        if (c != kInputLChannel)
            writeChannel(json, c);
    json.endArray();
    json.key("logic").value(s.logic());
    json.key("frames").value(s.frames);
    json.key("frame");
    // frame is null for every kind except Frames, while frames stays a number and reads 0 for
    // those kinds.
    if (s.kind == RecordingKind::Frames)
        json.value(s.currentFrame);
    else
        json.null();
    json.key("duration").value(s.duration());
    json.key("trigger").beginObject();
    json.key("kind").value(triggerKindName(s.trigger.kind));
    json.key("channel");
    if (const auto channel = triggerChannel(s.trigger))
        writeChannel(json, *channel);
    else
        json.null();
    // The edge and pre-trigger are written even when the kind is none.
    json.key("edge").value(s.trigger.rising ? "rising" : "falling");
    json.key("pre_trigger").value(s.trigger.preTrigger);
    json.endObject();
    json.key("sensors").beginArray();
    for (const SensorEntry& e : s.sensors) {
        json.beginObject();
        json.key("channel");
        writeChannel(json, e.channel);
        json.key("id").value(e.sensor->id);
        json.key("name").value(e.sensor->name);
        json.key("unit").value(sensors::unitLabel(*e.sensor));
        // linear is true when the sensor has a conversion, whatever that conversion holds.
        json.key("linear").value(sensors::conversionOf(*e.sensor).has_value());
        json.endObject();
    }
    json.endArray();
    json.key("chunks").beginArray();
    for (const ChunkHeader& c : s.layout.chunks) {
        json.beginObject();
        json.key("id").value(unsigned{c.id});
        json.key("version").value(unsigned{c.version});
        json.key("length").value(std::uint64_t{c.length});
        json.endObject();
    }
    json.endArray();
    json.endObject();
    std::printf("%s\n", json.text().c_str());
}

void printText(const Summary& s) {
    std::printf("file: %s (%s)\n", s.file.c_str(), s.layout.hk ? ".hk" : "older .dat format");
    std::printf("kind: %s\n", std::string(kKindNames[static_cast<std::size_t>(s.kind)]).c_str());
    std::string channels;
    // The text form names input L among the channels, unlike the JSON channels array.
    for (std::uint8_t c : s.channels)
        channels += (channels.empty() ? "" : " ") + channelName(c);
    std::printf("channels: %s\n", channels.c_str());
    // %.17g prints the rate and the duration with enough digits to read back as the same double.
    std::printf("rate: %.17g Hz\n", s.rate);
    std::printf("samples: %llu per channel\n", static_cast<unsigned long long>(s.samples));
    std::printf("duration: %.17g s\n", s.duration());
    if (s.kind == RecordingKind::Frames)
        std::printf("frames: %llu, frame %llu shown\n", static_cast<unsigned long long>(s.frames),
                    static_cast<unsigned long long>(s.currentFrame));
    const auto channel = triggerChannel(s.trigger);
    std::printf("trigger: %s", std::string(triggerKindName(s.trigger.kind)).c_str());
    // The channel and edge are printed only when the trigger watches a channel. The pre-trigger
    // count is printed in every case.
    if (channel)
        std::printf(" on %s, %s edge", channelName(*channel).c_str(),
                    s.trigger.rising ? "rising" : "falling");
    std::printf(", %lld samples before the trigger point\n",
                static_cast<long long>(s.trigger.preTrigger));
    for (const SensorEntry& e : s.sensors)
        std::printf("sensor of %s: %s [%s]\n", channelName(e.channel).c_str(),
                    e.sensor->name.c_str(), sensors::unitLabel(*e.sensor).c_str());
    std::string chunks;
    for (const ChunkHeader& c : s.layout.chunks)
        chunks += (chunks.empty() ? "" : " ") + std::to_string(c.id);
    // The chunk line appears only for .hk files, and it lists the chunk ids alone.
    if (s.layout.hk)
        std::printf("chunks: %s\n", chunks.c_str());
}

} // namespace

int runInfo(const Args& args) {
    const std::filesystem::path file = args.positionals().front();

    auto opened = openRecording(file);
    if (!opened)
        return fail(opened.error());
    // The layout is read only after openRecording succeeded. A file the reader rejects therefore
    // fails with the reader's message rather than a layout error.
    auto layout = layoutOf(file);
    if (!layout)
        return fail(layout.error());
    const SignalRecord& record = opened->record;
    Summary s;
    s.file = file;
    s.layout = std::move(*layout);
    s.kind = record.kind();
    s.rate = sampleRate(record);
    s.samples = record.sampleCount();
    // recordedChannels gives the analogue channels with input L last when it was recorded, which
    // is what Summary::logic relies on.
    s.channels = recordedChannels(record);
    if (s.kind == RecordingKind::Frames) {
        s.frames = record.frames().count();
        s.currentFrame = record.currentFrame();
    }
    s.trigger = triggerOf(record);
    // Sensors are looked up for every recorded channel, input L included.
    s.sensors = sensorsOf(*opened, s.channels);
    if (args.flag("json"))
        printJson(s);
    else
        printText(s);
    return 0;
}

} // namespace harvik::cli
