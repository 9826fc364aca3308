// Writes the seed corpus of the fuzz targets: small valid inputs of every reader, made with the
// program's own writers so that the fuzzers start from files that pass every check.
//
//     make_corpus OUT_DIR FACTORY_DIR
//
// OUT_DIR/<target>/ receives the seeds of each fuzz target; FACTORY_DIR holds the factory
// catalogues (data/factory), which seed the catalogue reader as they are. Everything written
// is fixed (no dates, random identifiers or time), so running it again gives the same files.

#include "chart/knob_series_data.h"
#include "decoding/overview_file.h"
#include "device/calibration.h"
#include "recordings/comment_document.h"
#include "recordings/hk_recording.h"
#include "recordings/rtf_writer.h"
#include "recordings/sweep.h"
#include "sensors/catalogue_format.h"
#include "sensors/factory_catalogue.h"
#include "sensors/pack.h"
#include "util/atomic_file.h"
#include "util/ini_file.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace harvik;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A permutation of 0 to 7 that fillChannels uses as the acquisition order, so seeds list channels
// out of numeric order; a header filled from it has at most its eight entries.
constexpr std::uint8_t kOrder[] = {5, 1, 3, 0, 7, 2, 6, 4};

// Replaces any existing file and returns false when the open or the write failed, since a failed
// open leaves the stream in a failed state that the write keeps.
bool save(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Saves the characters as raw bytes, with no terminator added.
bool save(const fs::path& file, std::string_view text) {
    return save(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Deterministic filler, so reruns give identical seeds: byte i is (i + seed) × 37 + i / 8 kept to
// 8 bits; with seed 1 bytes 0 and 1 are 37 and 74, and byte 8 is 9 × 37 + 1 = 334, stored as 78.
Bytes pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i + seed) * 37 + (i >> 3));
    return b;
}

// Fills the channel fields shared by sweep and stream headers: position p takes channel kOrder[p],
// which is marked enabled and given range code p % 8, while offsets and gains are indexed by
// position; for 3 channels the order is 5, 1, 3 with range codes 0, 1, 2.
template <class Header> void fillChannels(Header& h, std::uint8_t channels) {
    h.ActiveCount = channels;
    for (std::uint8_t p = 0; p < channels; ++p) {
        h.Order[p] = kOrder[p];
        h.Enabled[kOrder[p]] = 1;
        h.Range[kOrder[p]] = static_cast<std::uint8_t>(p % 8);
        h.Offset1[p] = -10.0 + p;
        h.Offset2[p] = -10.5 - p;
        h.Gain1[p] = 20.0 / 65536 * (p + 1);
        h.Gain2[p] = 20.0 / 65536 * (p + 2);
    }
    h.Rate = 100000;
}

// A sweep header whose sizes agree: the pre-trigger is a quarter of the length (16 samples give
// 4), the trigger is on the first channel in order, and TotalBytes is two bytes times GroupSize
// times length.
OscAcqSettings sweepHeader(std::uint8_t channels, std::uint32_t length) {
    OscAcqSettings h;
    fillChannels(h, channels);
    h.GroupSize = groupSizeFor(channels);
    h.Length = length;
    h.PreTrigger = static_cast<std::int32_t>(length / 4);
    h.TriggerKind = 1;
    h.TriggerChannel = static_cast<std::int8_t>(kOrder[0]);
    h.TriggerLevel = 0x8000;
    h.TotalBytes = 2u * h.GroupSize * length;
    return h;
}

Sweep sweep(std::uint8_t channels, std::uint32_t length, unsigned seed) {
    const OscAcqSettings h = sweepHeader(channels, length);
    // The samples are exactly TotalBytes pattern bytes, so they always match what the header
    // declares.
    return Sweep{h, pattern(h.TotalBytes, seed)};
}

// Samples per channel (even) in a stream of 1.5 bytes per sample and channel, and its last step.
StreamAcqSettings streamHeader(std::uint8_t channels, std::uint32_t samples, bool lAnalogue) {
    StreamAcqSettings h;
    fillChannels(h, channels);
    h.FrameBytes = frameBytesFor(channels);
    h.FrameBytesPlus2 = h.FrameBytes + 2;
    h.PairBytes = pairBytesFor(channels);
    h.BlockBytes = 4096;
    h.Interval = 1000;
    h.TriggerKind = 1;
    h.Edge = 1;
    h.RecordedSamples = samples;
    // For 2 channels and 24 samples this is 3 × 2 × 12 + 2 = 74; an even sample count keeps the
    // halving exact.
    h.RecordedBytes = 3u * channels * (samples / 2) + 2;
    // Only the lAnalogue variant sets LogicWord, adding kLogicWordAnalogue to fixed bits; the
    // other keeps the default.
    if (lAnalogue)
        h.LogicWord = (3 << 8) | (1 << 2) | kLogicWordAnalogue;
    return h;
}

// Encodes any header that has serialize(ByteWriter&) into its own buffer, moved out of the writer.
Bytes serialized(const auto& header) {
    ByteWriter out;
    header.serialize(out);
    return std::move(out).take();
}

// The attachments every seed recording carries, so that each chunk kind is seeded.
RecordingAttachments attachments() {
    CommentDocument comment;
    CharFormat format;
    format.fontName = "Tahoma";
    format.color = {200, 0, 0};
    format.bold = true;
    comment.paragraphs.push_back({{{"Проверка зажигания", format}}, Alignment::Center});
    RecordingAttachments a;
    // The comment record carries its text as the RTF that writeRtf makes from the one centred
    // paragraph above.
    a.comment = CommentRecord{10,    20,    300,   120, "Tahoma",         10, 0xFF, true,
                              false, false, false, 20,  writeRtf(comment)};
    RulerRecord ruler;
    ruler.shown = true;
    ruler.marks = {0.25, 0.75};
    ruler.normalisedMarks = {0.25, 0.75};
    RulerPoint point;
    point.position = 0.5;
    point.channel = 1;
    point.remark = "ВМТ";
    ruler.points = {point};
    a.ruler = ruler;
    // Default-constructed records still make these optionals present, which is what puts each
    // chunk kind into the seed.
    a.rulerTableBox = BoxPosition{};
    a.rulerSettings = RulerSettingsRecord{};
    a.secondaryView = SecondaryViewRecord{};
    a.efficacyView = EfficacyViewRecord{};
    a.comparisonView = ComparisonViewRecord{};
    return a;
}

// Channel settings naming the first factory sensor (and probe on input L), so that the
// recording carries definitions.
void setChannels(SignalRecord& record, const sensors::SensorCatalogue& sensors,
                 const sensors::ProbeCatalogue& probes) {
    // Runs through kInputLChannel inclusive so input L gets settings too, and only input L takes
    // the probe id; at(0) throws if a factory catalogue is empty.
    for (std::uint8_t c = 0; c <= kInputLChannel; ++c) {
        ChannelSettings s;
        s.channel = c;
        s.caption = "Канал " + std::to_string(c + 1);
        s.range = 5;
        s.sensorId = c == kInputLChannel ? probes.probes.at(0).id
                                         : sensors.categories.at(0).sensors.at(0).id;
        s.EndPosition = 100;
        s.Maximum = 10;
        s.Minimum = -10;
        record.channels().push_back(s);
        record.channelOn()[c] = 1;
    }
}

bool writeHk(const fs::path& file, SignalRecord& record) {
    // options holds the addresses of these locals, which stay alive until writeRecording returns;
    // setChannels appends, so each record passes through here once.
    const auto sensors = sensors::factorySensors();
    const auto probes = sensors::factoryProbes();
    setChannels(record, sensors, probes);
    record.values().SigMax = 0.001;
    WriteOptions options;
    options.sensorCatalogue = &sensors;
    options.probeCatalogue = &probes;
    const Status written = writeRecording(file, record, attachments(), options);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", file.c_str(), written.error().c_str());
    return written.ok();
}

bool writeRecordings(const fs::path& dir) {
    SignalRecord osc;
    osc.openedFile(RecordingKind::Oscilloscope, {}, nullptr, 0);
    // An oscilloscope file showing one sweep of 3 channels and 16 samples.
    osc.showSweep(sweep(3, 16, 1));
    bool ok = writeHk(dir / "oscilloscope.hk", osc);

    // The frames area holds each frame as its header followed by its samples, and ends records the
    // byte offset where frame 0 and frame 1 end.
    ByteWriter area;
    std::vector<std::uint64_t> ends;
    for (unsigned k = 0; k < 2; ++k) {
        const Sweep frame = sweep(2, 8, k);
        frame.header.serialize(area);
        area.bytes(frame.samples);
        ends.push_back(area.size());
    }
    SignalRecord frames;
    frames.openedFile(RecordingKind::Frames, {},
                      std::make_unique<MemoryByteSource>(std::move(area).take()), 0);
    frames.frames() = FrameTable(ends);
    // Frame 1, the second, must show before the file is written; && stops at the first failure, so
    // later recordings here are then skipped.
    ok = ok && frames.showFrame(1).ok() && writeHk(dir / "frames.hk", frames);

    // Two recorder files, 2 channels plain and 3 channels with the L analogue flag; each byte
    // source holds exactly RecordedBytes pattern bytes, 74 and 110 for these headers.
    for (bool lAnalogue : {false, true}) {
        const StreamAcqSettings h = streamHeader(lAnalogue ? 3 : 2, 24, lAnalogue);
        SignalRecord recorder;
        recorder.openedFile(RecordingKind::Recorder, {},
                            std::make_unique<MemoryByteSource>(pattern(h.RecordedBytes, 5)), 0);
        recorder.setStreamHeader(h);
        ok = ok && writeHk(dir / (lAnalogue ? "recorder_l.hk" : "recorder.hk"), recorder);
    }
    return ok;
}

// The older two-channel format, from its layout: a settings record, then channels A and B as
// counted lists of volts, then the end tag.
Bytes datFile(bool recorder) {
    // Each record is a tag byte, a 32-bit little-endian length that counts the tag and length
    // fields as well as the body (hence + 5), then the body; a list of 20 values has a 164-byte
    // body and length 169.
    const auto record = [](ByteWriter& out, std::uint8_t tag, const Bytes& body) {
        out.u8(tag);
        out.u32le(static_cast<std::uint32_t>(body.size() + 5));
        out.bytes(body);
    };
    // A count followed by n little-endian doubles stepping by 0.01 from `from`, so values(12, 2)
    // gives 2.00 to 2.11.
    const auto values = [](std::size_t n, double from) {
        ByteWriter b;
        b.u32le(static_cast<std::uint32_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            b.f64le(from + 0.01 * static_cast<double>(i));
        return std::move(b).take();
    };
    ByteWriter body;
    body.u8(0);
    body.f64le(1e-4); // sample period
    // The recorder variant has 2 more zero bytes here and 14 more below, besides its own tags 160
    // to 162 against 128 to 130.
    body.zeros(recorder ? 6 : 4);
    body.u16le(4);  // range code of A
    body.u16le(12); // range code of B
    body.zeros(recorder ? 30 : 16);
    body.f64le(-0.001); // start times of A and B
    body.f64le(-0.002);
    body.zeros(7);
    ByteWriter out;
    record(out, recorder ? 160 : 128, body.data());
    // Between the settings record and the channel records: five zero bytes, the skip count, then
    // the three bytes it says to skip.
    out.zeros(5);
    out.u32le(3); // bytes to skip after the block
    out.zeros(3);
    // Channel A holds 20 values from -1 and channel B 12 values from 2, so the two lists differ in
    // length.
    record(out, recorder ? 161 : 129, values(20, -1));
    record(out, recorder ? 162 : 130, values(12, 2));
    out.u8(0);
    return std::move(out).take();
}

// One category with one option whose window set holds 1 and 2, with the active window 2 among
// them; the catalogue and pack seeds both use it.
sensors::OptionCatalogue optionCatalogue() {
    sensors::Option option;
    option.name = "Зажигание";
    option.hint = "Вторичная цепь";
    option.settingsFile = "Ignition.ini";
    option.activeWindow = 2;
    option.windows.set(1).set(2);
    sensors::OptionCategory category;
    category.name = "Двигатель";
    category.options = {option};
    sensors::OptionCatalogue catalogue;
    catalogue.categories = {category};
    catalogue.defaultSettingsFile = "Default.ini";
    return catalogue;
}

bool writeCatalogues(const fs::path& dir, const fs::path& factoryDir) {
    std::error_code ec;
    // The factory catalogues are copied as they are, overwriting copies left by an earlier run.
    for (const char* name : {"Sensors.def", "Slogics.def", "WorkSpace.def"})
        fs::copy_file(factoryDir / name, dir / name, fs::copy_options::overwrite_existing, ec);
    // encodeOptionFile can fail, so its result is checked before saving; the selection list maps
    // indices 0 to 2 all to the first factory sensor.
    const auto options = sensors::encodeOptionFile(optionCatalogue());
    sensors::SelectionList selections;
    for (std::int32_t i = 0; i < 3; ++i)
        selections.entries.push_back(
            {i, sensors::factorySensors().categories.at(0).sensors.at(0).id});
    return !ec && options && save(dir / "WorkSpace.opt", *options) &&
           save(dir / "Sensors.cfg", sensors::encodeSelections(selections));
}

bool writePacks(const fs::path& dir) {
    sensors::Pack pack;
    pack.sensors = sensors::factorySensors();
    pack.probes = sensors::factoryProbes();
    pack.options = optionCatalogue();
    // Two attached files: one with a short INI body and one default-constructed entry.
    pack.files = {{"Ignition.ini", {'[', 'M', 'a', 'i', 'n', ']', '\n'}}, {}};
    const auto plain = sensors::serializePack(pack);
    // The same pack is saved both serialized and encoded, since the pack fuzz target reads each
    // input both ways.
    const auto packed = sensors::encodePack(pack);
    return plain && packed && save(dir / "pack.bin", *plain) && save(dir / "pack.pck", *packed);
}

bool writeComments(const fs::path& dir) {
    CommentBuilder builder;
    CharFormat plain;
    plain.fontName = "Times New Roman";
    CharFormat marked = plain;
    marked.halfPoints = 32;
    marked.italic = true;
    marked.underline = true;
    marked.color = {0, 128, 255};
    // The first paragraph mixes two formats, holds a tab and a line break inside its text and is
    // justified; finish closes the plain ASCII second paragraph right-aligned.
    builder.appendText("Цилиндр 3:\t", marked);
    builder.appendText("пропуски\nпод нагрузкой", plain);
    builder.endParagraph(Alignment::Justify);
    builder.appendText("Plain ASCII line", plain);
    const std::string rtf = writeRtf(builder.finish(Alignment::Right));
    return save(dir / "comment.rtf", rtf) &&
           save(dir / "comment.txt", std::string_view("Первая строка\r\nSecond line\n"));
}

bool writeIni(const fs::path& dir) {
    IniFile ini;
    ini.writeString("Main", "Device", "sim");
    ini.writeInt("Main", "Frec", 100000);
    ini.writeDouble("Scope", "TriggerAbsLev", 2.5);
    ini.writeBool("Remark", "Visible", true);
    // Non-ASCII section, key and value names are seeded alongside the ASCII ones.
    ini.writeString("Канал 1", "Датчик", "Первичная цепь");
    // A comment line ending in CRLF is put ahead of the serialized sections, so the seed holds
    // text the writer did not produce itself.
    return save(dir / "Harvik.ini", "; settings\r\n" + ini.serialize());
}

bool writeCalibration(const fs::path& dir) {
    // Starts from the default calibration and overrides three fields with fixed values, so the
    // block is the same on every run.
    device::Calibration c = device::defaultCalibration();
    c.calibrationDate = "01.02.2020";
    c.identityKey = "0123456789ABCDEF0123456789ABCDEF";
    c.serialNumber = 1234;
    return save(dir / "calibration.bin", device::encodeCalibrationBlock(c));
}

// A stream header, the range (first sample, length) and the stream bytes.
bool writeDecodeInputs(const fs::path& dir) {
    bool ok = true;
    // Three inputs of 40 samples: 1 channel, 3 channels, and 2 channels with the L analogue flag,
    // saved as stream1, stream3 and stream2l.
    for (auto [channels, lAnalogue] :
         {std::pair{1, false}, std::pair{3, false}, std::pair{2, true}}) {
        const auto n = static_cast<std::uint8_t>(channels);
        const StreamAcqSettings h = streamHeader(n, 40, lAnalogue);
        ByteWriter input;
        h.serialize(input);
        // The range asks for 20 samples from sample 3, within the 40 recorded; the pattern seed is
        // the channel count, so the three streams differ.
        input.u8(3);
        input.u8(20);
        input.bytes(pattern(h.RecordedBytes, n));
        ok = ok && save(dir / ("stream" + std::to_string(channels) + (lAnalogue ? "l" : "")),
                        input.data());
    }
    return ok;
}

bool writeHeaders(const fs::path& dir) {
    // Three seeds: a sweep header alone, the same header followed by its 2-channel, 10-sample
    // data, and a 4-channel stream header for 100 samples.
    const Sweep s = sweep(2, 10, 3);
    ByteWriter withSamples;
    s.header.serialize(withSamples);
    withSamples.bytes(s.samples);
    return save(dir / "sweep_header", serialized(s.header)) &&
           save(dir / "sweep_with_samples", withSamples.data()) &&
           save(dir / "stream_header", serialized(streamHeader(4, 100, false)));
}

// A knob's stored list: a rate list with labels, hints and offsets.
bool writeKnobSeries(const fs::path& dir) {
    chart::TSeriesValues values;
    // Three entries, one with empty strings and -3 and 0 in its last two fields, plus an empty
    // list saved as its own seed.
    values.push_back({1000, "1К", true, "%s Гц", 0, 2});
    values.push_back({2500.5, "", false, "", -3, 0});
    values.push_back({1e6, "1М", true, "", 4, -1});
    return save(dir / "rate_list", chart::writeSeriesData(values)) &&
           save(dir / "empty_list", chart::writeSeriesData({}));
}

// A stored overview of two series: whole entries up to level 2 and a partial tail.
bool writeOverviewFile(const fs::path& dir) {
    // 2 × 16384 + 3 × 64 + 10 = 32970 samples per series: two entries of 64 × 16 × 16 samples,
    // three of 64, and 10 left over.
    constexpr std::uint64_t kSamples = 2 * 64 * 16 * 16 + 3 * 64 + 10;
    std::vector<double> values(2 * kSamples);
    // Deterministic values from -5.00 to 4.99 for both series, scattered by multiplying by 7919
    // and taking the remainder by 1000.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>((i * 7919) % 1000) / 100.0 - 5.0;
    MinMaxOverview overview(2);
    overview.append(values, kSamples);
    // The atomic writer puts the file in place only on commit, and the chain stops at the first
    // failure.
    auto out = AtomicFileWriter::create(dir / "overview.hko");
    return out && writeOverview(overview, *out).ok() && out->commit().ok();
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong usage, 1 when any seed failed, 0 otherwise.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_corpus OUT_DIR FACTORY_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path factory = argv[2];
    // Each target names its output folder and the writer that fills it; the lambda below has no
    // captures, so it converts to the function pointer.
    struct Target {
        const char* name;
        bool (*write)(const fs::path&);
    };
    const Target targets[] = {
        {"fuzz_hk", writeRecordings},
        {"fuzz_dat",
         [](const fs::path& d) {
             return save(d / "oscilloscope.dat", datFile(false)) &&
                    save(d / "recorder.dat", datFile(true));
         }},
        {"fuzz_pack", writePacks},
        {"fuzz_rtf", writeComments},
        {"fuzz_ini", writeIni},
        {"fuzz_calibration", writeCalibration},
        {"fuzz_decode", writeDecodeInputs},
        {"fuzz_headers", writeHeaders},
        {"fuzz_knob_series", writeKnobSeries},
        {"fuzz_overview", writeOverviewFile},
    };
    bool ok = true;
    for (const Target& t : targets) {
        std::error_code ec;
        fs::create_directories(out / t.name, ec);
        // write runs before `&& ok`, so a failed target does not stop the rest, while a failed
        // folder creation skips only that target's writer.
        ok = !ec && t.write(out / t.name) && ok;
    }
    std::error_code ec;
    // The catalogue seeds are outside the table because their writer also needs the factory
    // folder.
    fs::create_directories(out / "fuzz_catalogue", ec);
    ok = !ec && writeCatalogues(out / "fuzz_catalogue", factory) && ok;
    if (!ok)
        std::fprintf(stderr, "make_corpus: some seeds could not be written\n");
    return ok ? 0 : 1;
}
