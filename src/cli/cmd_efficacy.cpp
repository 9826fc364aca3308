// harvik-cli efficacy: the cylinder efficacy of a recorder recording of the crank sensor and
// the first-cylinder marks on input L.
//
// Prints the ring, the mean speed and one bar per cylinder of the chosen chart (idle, load or
// compression; per cent), then the warnings. --json gives "variant", "rpm", "ring",
// "cylinders" ({"cylinder", "value"}, value null when the chart has no cycle of its kind) and
// "messages". A failure prints the message the window shows on stderr and fails.
#include "analysis/efficacy_run.h"
#include "analysis/messages.h"
#include "analysis/sec_settings.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/sample_range.h"
#include "recordings/stream_acq_settings.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace harvik::cli {
namespace {

using namespace harvik::analysis;

// Ties a --variant name to two things: the CylinderEfficacy member holding its bar and the
// EfficacyBars member counting its cycles. Both printers select them through these pointers to
// members.
struct Variant {
    std::string_view name;
    double CylinderEfficacy::*bar;
    int EfficacyBars::*cycles;
};

// The compression chart counts run-down cycles.
constexpr Variant kVariants[] = {
    {"idle", &CylinderEfficacy::idle, &EfficacyBars::idleCycles},
    {"load", &CylinderEfficacy::load, &EfficacyBars::loadCycles},
    {"compression", &CylinderEfficacy::compression, &EfficacyBars::runDownCycles},
};

void printJson(const Variant& variant, const EfficacyResult& r) {
    JsonWriter json;
    json.beginObject()
        .key("variant")
        .value(variant.name)
        .key("rpm")
        .value(r.rpm)
        .key("ring")
        .value(r.ring)
        .key("cylinders")
        .beginArray();
    // The check is made once for the whole chart: with no cycle of the variant's kind, every
    // cylinder's value is null, whatever its bar member holds.
    const bool filled = r.bars.*variant.cycles > 0;
    for (const CylinderEfficacy& c : r.bars.cylinders) {
        json.beginObject().key("cylinder").value(c.cylinder).key("value");
        if (filled)
            json.value(c.*variant.bar);
        else
            json.null();
        json.endObject();
    }
    json.endArray().key("messages").beginArray();
    for (const std::string& w : r.warnings)
        json.value(w);
    json.endArray().endObject();
    std::printf("%s\n", json.text().c_str());
}

void printText(const Variant& variant, const EfficacyResult& r) {
    // The summary line shows the ring, speed, tooth and mark counts and the advance, then the
    // chosen chart's cycle count. A chart without cycles prints a dash for each cylinder.
    std::printf("ring %s, %.1f rpm, %zu teeth, %zu marks, advance %.0f°\n", r.ring.c_str(), r.rpm,
                r.teeth, r.marks.size(), r.advance);
    std::printf("%s: %d cycles\n", std::string(variant.name).c_str(), r.bars.*variant.cycles);
    for (const CylinderEfficacy& c : r.bars.cylinders) {
        if (r.bars.*variant.cycles > 0)
            std::printf("cylinder %d: %.2f %%\n", c.cylinder, c.*variant.bar);
        else
            std::printf("cylinder %d: -\n", c.cylinder);
    }
    for (const std::string& w : r.warnings)
        std::printf("%s\n", w.c_str());
}

// The manual cycle's markers, in samples from the start of the range.
Result<std::optional<std::array<double, 2>>> cycleMarkers(const Args& args, SampleSpan span) {
    // With neither --m1 nor --m2 there are no manual markers. Once either is given, both are
    // parsed.
    if (!args.option("m1").has_value() && !args.option("m2").has_value())
        return std::optional<std::array<double, 2>>();
    auto m1 = parseNumber(args, "m1", false);
    auto m2 = parseNumber(args, "m2", false);
    if (!m1 || !m2)
        return (!m1 ? m1 : m2).failure();
    // The markers arrive as absolute sample indices and are made relative to the range. For
    // example, --m1 1500 with a range starting at 1000 gives 500.
    const auto from = static_cast<double>(span.from);
    return std::optional(std::array{*m1 - from, *m2 - from});
}

} // namespace

int runEfficacy(const Args& args) {
    const std::string variantName = args.option("variant", "idle");
    const auto variant = std::find_if(std::begin(kVariants), std::end(kVariants),
                                      [&](const Variant& v) { return v.name == variantName; });
    if (variant == std::end(kVariants))
        return fail("--variant takes idle, load or compression");
    auto crank = parseBounded(args.option("crank", "1"), 1, 8, "--crank");
    if (!crank)
        return fail(crank.error());
    EfficacySettings settings;
    const auto order = parseFiringOrder(args.option("order", "1-3-4-2"));
    if (order)
        settings.order = *order;
    auto syncCylinder = parseBounded(args.option("sync-cylinder", "1"), 1, 12, "--sync-cylinder");
    auto advance = parseNumber(args, "advance", false, 0.0);
    if (!syncCylinder || !advance)
        return fail(!syncCylinder ? syncCylinder.error() : advance.error());
    settings.syncCylinder = static_cast<int>(*syncCylinder);
    settings.advance = *advance;
    settings.automaticAdvance = args.flag("auto-advance");
    // The ring's tooth count is set only when --teeth or --missing is given; otherwise
    // settings.ringTeeth keeps its default. For example, --teeth 60 --missing 2 gives 58.
    if (args.option("teeth").has_value() || args.option("missing").has_value()) {
        auto teeth = parseBounded(args.option("teeth", ""), 2, 1000, "--teeth");
        auto missing = parseBounded(args.option("missing", "0"), 0, 999, "--missing");
        if (!teeth || !missing)
            return fail(!teeth ? teeth.error() : missing.error());
        // --teeth is at least 2 and --missing is below it, so the resulting count is at least 1.
        if (*missing >= *teeth)
            return fail("--missing takes fewer teeth than --teeth");
        settings.ringTeeth = static_cast<int>(*teeth - *missing);
    }

    auto selection = openSelection(args.positionals().front(), args);
    if (!selection)
        return fail(selection.error());
    const SignalRecord& record = selection->recording->record;
    const bool recorder = record.kind() == RecordingKind::Recorder;
    const auto crankChannel = static_cast<std::uint8_t>(*crank - 1);
    // This is the same test as in cycleMarkers. Markers reach the analysis only when one of the
    // options was given.
    const bool useMarkers = args.option("m1").has_value() || args.option("m2").has_value();
    const StreamAcqSettings header = recorder ? record.streamHeader() : StreamAcqSettings{};
    EfficacyChecks checks;
    checks.recorder = recorder;
    // Enabled is read only for recorder recordings, whose header is the stream header; other
    // recordings fail the channel check.
    checks.channelsOn = recorder && header.Enabled[crankChannel] != 0;
    checks.orderValid = order.ok() && std::find(settings.order.begin(), settings.order.end(),
                                                settings.syncCylinder) != settings.order.end();
    // The setup checks run before any sample is read. A refused setup therefore fails without
    // decoding the recording.
    if (Status checked = checkEfficacy(checks); !checked)
        return fail(checked.error());

    auto samples = readSignalAndMarks(*selection->values, crankChannel, selection->span);
    if (!samples)
        return fail(samples.error());
    // Markers are parsed after the samples are read, so a bad --m1 or --m2 is reported only once
    // the recording opened and passed the checks.
    auto markers = cycleMarkers(args, selection->span);
    if (!markers)
        return fail(markers.error());
    EfficacyInput input{samples->signal, samples->sync, lAnalogue(header), sampleRate(record),
                        useMarkers ? *markers : std::nullopt};
    const auto result = analyseEfficacy(input, settings);
    if (!result)
        return fail(result.error());
    if (args.flag("json"))
        printJson(*variant, *result);
    else
        printText(*variant, *result);
    return 0;
}

} // namespace harvik::cli
