// harvik-cli sparks: the ignition analysis of a recorder recording of the secondary voltage.
//
// Prints the result-list lines, then one line per event (position in samples, kind, cylinder,
// breakdown voltage, burn time, burn voltage, storage time), the cycles with their speed and a
// summary per cylinder. --json gives the same under the keys "messages", "events", "cycles"
// and "cylinders". A check that stops the run prints its lines on stderr and fails.
#include "analysis/analysis_run.h"
#include "analysis/validation.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/recording_samples.h"
#include "recordings/stream_acq_settings.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

namespace harvik::cli {
namespace {

using namespace harvik::analysis;

// Runs the secondary-ignition analysis over a recording and prints its events, cycles and a
// per-cylinder summary. runSparks maps the option names through small name tables and turns the
// channel options into zero-based indices. It fills the analysis parameters and checks the
// recording through validate before any sample is read: its kind, the enabled channels, the rate,
// the firing order and the sensors. Samples then flow from ChannelValues through RecordingReader,
// which picks out the negative, the optional positive and the input L columns, into an AnalysisRun
// that is advanced to the end and finished. The check lines and the run's lines are printed
// together as text or JSON, with summarise averaging each cylinder's sparks.
struct NamedValue {
    std::string_view name;
    std::uint8_t value;
};

constexpr NamedValue kIgnitionNames[] = {{"classic", 0}, {"dis", 1}, {"individual", 2}};
constexpr NamedValue kModeNames[] = {{"general", 0}, {"single", 1}, {"contiguous", 2}};

// Linear search on exact name; an unknown name gives nullopt, which runSparks turns into a
// failure. For example "dis" in kIgnitionNames gives 1.
std::optional<std::uint8_t> lookUp(std::span<const NamedValue> table, const std::string& name) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const NamedValue& n) { return n.name == name; });
    return it == table.end() ? std::nullopt : std::optional(it->value);
}

// Reads the used channels through the values the chart shows (sensor units, inversion).
class RecordingReader final : public SampleReader {
public:
    // negative, positive and sync are column positions in the ChannelValues channel list, not
    // channel numbers. positive is empty when a single channel is analysed. values is held by
    // reference and must outlive the reader.
    RecordingReader(ChannelValues& values, std::size_t negative,
                    std::optional<std::size_t> positive, std::size_t sync)
        : values_(values), negative_(negative), positive_(positive), sync_(sync) {}

    // The whole recording's sample count, which runSparks passes to advanceTo so the run covers
    // every sample.
    std::uint64_t available() override { return values_.samples(); }

    // Reads count samples of every channel from first into one buffer, taken column by column, so
    // column c starts at c * count. With three channels and count 100, column 2 is
    // buffer_[200..299]. A failed read returns its status and leaves out untouched.
    Status read(std::uint64_t first, std::uint64_t count, ChannelBlock& out) override {
        // The buffer is reused across calls, so its capacity from earlier reads is kept.
        buffer_.resize(values_.channels().size() * count);
        if (auto read = values_.read(first, count, buffer_); !read)
            return read;
        const auto column = [&](std::size_t c) {
            return buffer_.begin() + static_cast<std::ptrdiff_t>(c * count);
        };
        const auto n = static_cast<std::ptrdiff_t>(count);
        out.negative.assign(column(negative_), column(negative_) + n);
        // Without a positive column the vector is cleared, so samples from an earlier block cannot
        // remain in it.
        if (positive_)
            out.positive.assign(column(*positive_), column(*positive_) + n);
        else
            out.positive.clear();
        // Input L values are truncated to bytes by the cast: 1.0 gives 1 and 0.7 gives 0.
        out.sync.resize(count);
        std::transform(column(sync_), column(sync_) + n, out.sync.begin(),
                       [](double v) { return static_cast<std::uint8_t>(v); });
        return {};
    }

private:
    ChannelValues& values_;
    std::size_t negative_;
    std::optional<std::size_t> positive_;
    std::size_t sync_;
    // All channels of the last read, channel after channel.
    std::vector<double> buffer_;
};

// Parses a 1-based channel with default 8 and upper bound 8, refuses 0 here and returns it
// 0-based. --negative 3 gives 2, and the default gives 7.
Result<std::uint8_t> channelOption(const Args& args, const std::string& name) {
    auto number = parseUnsigned(args.option(name, "8"), 8, "--" + name);
    if (!number)
        return number.failure();
    if (*number < 1)
        return Error::badInput("--" + name + " takes a channel 1-8");
    return static_cast<std::uint8_t>(*number - 1);
}

// Label for the check lines: the 1-based number, a dot and the caption. Channel 2 with no settings
// in the record gives "3. ".
std::string captionOf(const OpenedRecording& r, std::uint8_t channel) {
    const auto& all = r.record.channels();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const ChannelSettings& s) { return s.channel == channel; });
    const std::string caption = it != all.end() ? it->caption : std::string();
    return std::to_string(channel + 1) + ". " + caption;
}

// The four doubles hold sums while summarise runs and averages over sparks afterwards, with the
// times in milliseconds.
struct CylinderSummary {
    int sparks = 0, missing = 0, weak = 0;
    double breakdown = 0, burnTime = 0, burnVoltage = 0, storage = 0;
};

// Events with cylinder 0 are skipped, and non-spark events only count as missing. Samples become
// milliseconds by * 1000 / fs, so a burn of 50 samples at 50000 Hz is 1 ms. A cylinder with only
// missing events keeps zero averages and is not divided. The map yields cylinders in ascending
// order.
std::map<int, CylinderSummary> summarise(const std::vector<SecEvent>& events, double fs) {
    std::map<int, CylinderSummary> out;
    for (const SecEvent& e : events) {
        if (e.cylinder == 0)
            continue;
        CylinderSummary& s = out[e.cylinder];
        if (!isSpark(e.Kind)) {
            ++s.missing;
            continue;
        }
        ++s.sparks;
        // A weak event still counts as a spark and enters the averages; the bool adds 1 to weak.
        s.weak += e.Kind == EventKind::Weak;
        s.breakdown += e.BreakdownVoltage;
        s.burnTime += e.BurnTime * 1000.0 / fs;
        s.burnVoltage += e.BurnVoltage;
        s.storage += e.StorageTime * 1000.0 / fs;
    }
    for (auto& [cylinder, s] : out) {
        if (s.sparks == 0)
            continue;
        s.breakdown /= s.sparks;
        s.burnTime /= s.sparks;
        s.burnVoltage /= s.sparks;
        s.storage /= s.sparks;
    }
    return out;
}

// The same keys and units as printText. kind is the numeric EventKind, and each cycle carries its
// rpm and the event value of each of its slots.
void printJson(const AnalysisRun& run, double fs, const ResultLines& messages) {
    const SparkAnalysis& a = run.analysis();
    JsonWriter json;
    json.beginObject().key("messages").beginArray();
    for (const ResultLine& line : messages)
        json.value(line.prefixed());
    json.endArray().key("events").beginArray();
    for (const SecEvent& e : a.events()) {
        json.beginObject()
            .key("position")
            .value(static_cast<std::int64_t>(e.Position))
            .key("kind")
            .value(static_cast<int>(e.Kind))
            .key("cylinder")
            .value(e.cylinder)
            .key("breakdown_voltage")
            .value(e.BreakdownVoltage)
            .key("burn_time_ms")
            .value(e.BurnTime * 1000.0 / fs)
            .key("burn_voltage")
            .value(e.BurnVoltage)
            .key("storage_time_ms")
            .value(e.StorageTime * 1000.0 / fs)
            .endObject();
    }
    json.endArray().key("cycles").beginArray();
    for (const SecCycle& c : a.cycles()) {
        json.beginObject().key("rpm").value(c.rpm).key("events").beginArray();
        for (const CycleSlot& slot : c.slots)
            json.value(static_cast<std::uint64_t>(slot.event));
        json.endArray().endObject();
    }
    json.endArray().key("cylinders").beginArray();
    for (const auto& [cylinder, s] : summarise(a.events(), fs)) {
        json.beginObject()
            .key("cylinder")
            .value(cylinder)
            .key("sparks")
            .value(s.sparks)
            .key("weak")
            .value(s.weak)
            .key("missing")
            .value(s.missing)
            .key("breakdown_voltage")
            .value(s.breakdown)
            .key("burn_time_ms")
            .value(s.burnTime)
            .key("burn_voltage")
            .value(s.burnVoltage)
            .key("storage_time_ms")
            .value(s.storage)
            .endObject();
    }
    json.endArray().endObject();
    std::printf("%s\n", json.text().c_str());
}

// Prints the messages, one line per event, the cycle count with each cycle's rpm, then the
// cylinders. %.4g keeps four significant digits.
void printText(const AnalysisRun& run, double fs, const ResultLines& messages) {
    const SparkAnalysis& a = run.analysis();
    for (const ResultLine& line : messages)
        std::printf("%s\n", line.prefixed().c_str());
    std::printf("events: position kind cylinder breakdown_V burn_ms burn_V storage_ms\n");
    for (const SecEvent& e : a.events()) {
        std::printf("%lld %d %d %.4g %.4g %.4g %.4g\n", static_cast<long long>(e.Position),
                    static_cast<int>(e.Kind), e.cylinder, e.BreakdownVoltage,
                    e.BurnTime * 1000.0 / fs, e.BurnVoltage, e.StorageTime * 1000.0 / fs);
    }
    std::printf("cycles: %zu\n", a.cycles().size());
    for (const SecCycle& c : a.cycles())
        std::printf("%.1f rpm\n", c.rpm);
    for (const auto& [cylinder, s] : summarise(a.events(), fs)) {
        std::printf("cylinder %d: %d sparks, %d weak, %d missing, breakdown %.4g, burn %.4g ms "
                    "at %.4g, storage %.4g ms\n",
                    cylinder, s.sparks, s.weak, s.missing, s.breakdown, s.burnTime, s.burnVoltage,
                    s.storage);
    }
}

// Joins with newlines and leaves no trailing one, since fail adds the last newline.
std::string joinedLines(const ResultLines& lines) {
    std::string out;
    for (const ResultLine& line : lines)
        out += (out.empty() ? "" : "\n") + line.prefixed();
    return out;
}

} // namespace

// Returns 0 when the whole recording was read. It returns 1 on a bad option, a failed open, a
// check that bars the start, or a failed read; in that last case the results gathered so far are
// still printed.
int runSparks(const Args& args) {
    const auto ignition = lookUp(kIgnitionNames, args.option("ignition", "classic"));
    if (!ignition)
        return fail("--ignition takes classic, dis or individual");
    const auto mode = lookUp(kModeNames, args.option("mode", "general"));
    if (!mode)
        return fail("--mode takes general, single or contiguous");
    auto negative = channelOption(args, "negative");
    auto positive = channelOption(args, "positive");
    // When both channels are bad, the negative channel's error is reported.
    if (!negative || !positive)
        return fail(!negative ? negative.error() : positive.error());
    auto syncCylinder =
        parseUnsigned(args.option("sync-cylinder", "1"), kMaxCylinders, "--sync-cylinder");
    if (!syncCylinder)
        return fail(syncCylinder.error());

    // runCommand has already made sure that exactly one positional is present, since sparks has an
    // operand.
    auto opened = openRecording(args.positionals().front());
    if (!opened)
        return fail(opened.error());
    const SignalRecord& record = opened->record;
    const bool recorder = record.kind() == RecordingKind::Recorder;

    AnalysisSetup setup;
    SecControlPrm& prm = setup.prm;
    prm.Mode = static_cast<SecMode>(*mode);
    prm.IgnitionType = static_cast<IgnitionKind>(*ignition);
    prm.ChNegative = *negative;
    prm.ChPositive = *positive;
    // Two channels are used only for DIS ignition with distinct channels. With both left at the
    // default 8, one channel is analysed.
    prm.TwoChannels = prm.IgnitionType == IgnitionKind::Dis && *positive != *negative;
    prm.TriggerCylinder = static_cast<std::uint8_t>(*syncCylinder);
    // An order that does not parse leaves the parameters' firing order as it was. It does not fail
    // here; validate sees it through orderValid.
    const auto order = parseFiringOrder(args.option("order", "1-3-4-2"));
    if (order)
        setFiringOrder(prm, *order);
    setDefaultPolarity(prm);
    setup.fs = sampleRate(record);

    // Only a recorder recording has a stream header. Other recordings get default settings and the
    // channel-enabled checks come out false.
    const StreamAcqSettings header = recorder ? record.streamHeader() : StreamAcqSettings{};
    ValidationInput check;
    check.recorderRecording = recorder;
    // Enabled is indexed by the 0-based channel that channelOption returns.
    check.negativeOn = recorder && header.Enabled[*negative] != 0;
    check.positiveOn = recorder && header.Enabled[*positive] != 0;
    check.rate = setup.fs;
    check.orderValid = order.ok();
    check.negativeCaption = captionOf(*opened, *negative);
    check.positiveCaption = captionOf(*opened, *positive);
    const auto sensorName = [&](std::uint8_t channel) {
        const sensors::Sensor* s = sensorOfChannel(*opened, channel);
        return s != nullptr ? s->name : std::string();
    };
    const auto sensorKind = [&](std::uint8_t channel) {
        const sensors::Sensor* s = sensorOfChannel(*opened, channel);
        return s != nullptr ? static_cast<int>(s->kind) : -1;
    };
    check.negativeSensorName = sensorName(*negative);
    check.positiveSensorName = sensorName(*positive);
    check.negativeSensorKind = sensorKind(*negative);
    check.positiveSensorKind = sensorKind(*positive);
    // Sample values are opened only for a recorder recording; otherwise check.samples keeps its
    // default.
    std::unique_ptr<ChannelValues> values;
    if (recorder) {
        auto openedValues = ChannelValues::open(*opened);
        if (!openedValues)
            return fail(openedValues.error());
        values = std::move(*openedValues);
        check.samples = values->samples();
    }
    const Validation validation = validate(prm, setup.options, check);
    // A check that bars the start fails with all its lines on stderr. Lines that allow the start
    // are kept for the output.
    if (!validation.mayStart)
        return fail(joinedLines(validation.lines));
    setup.syncUsable = true; // a recorder recording always carries input L
    setup.lAnalogue = lAnalogue(header);

    const auto& channels = values->channels();
    // A channel's position in the recording's channel list; a channel not in the list gives the
    // list's size.
    const auto columnOf = [&](std::uint8_t channel) {
        return static_cast<std::size_t>(std::find(channels.begin(), channels.end(), channel) -
                                        channels.begin());
    };
    RecordingReader reader(*values, columnOf(*negative),
                           prm.TwoChannels ? std::optional(columnOf(*positive)) : std::nullopt,
                           columnOf(kInputLChannel));
    AnalysisRun run(setup, reader);
    const Status analysed = run.advanceTo(reader.available());
    // finish runs even when advanceTo failed, so the partial results still reach the output.
    run.finish();
    // The checks' warnings come first in the list, then the run's own lines.
    ResultLines lines = validation.lines;
    const ResultLines runLines = run.lines();
    lines.insert(lines.end(), runLines.begin(), runLines.end());
    if (args.flag("json"))
        printJson(run, setup.fs, lines);
    else
        printText(run, setup.fs, lines);
    return analysed.ok() ? 0 : 1;
}

} // namespace harvik::cli
