// harvik-cli compare: the cylinder comparison of one channel of a recorder recording, cut at the
// first-cylinder marks on input L (or, for a typed signal without marks, at its own features).
//
// Prints the parameters' captions and one line per cylinder with the two bars, then the
// messages. --json gives "type", "cylinders" ({"cylinder", "parameters": [p1, p2]}) and
// "messages". A failure prints the message the window shows on stderr and fails.
#include "analysis/comparison.h"
#include "analysis/comparison_messages.h"
#include "analysis/first_cylinder_marks.h"
#include "analysis/sec_settings.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/sample_range.h"
#include "recordings/stream_acq_settings.h"

#include <algorithm>
#include <cstdio>

namespace harvik::cli {
namespace {

using namespace harvik::analysis;

// Writes one object per entry of r.cylinders, pairing it with r.bars[0][k] and r.bars[1][k] at the
// same index k. The messages array follows and is empty when the mark step added nothing.
void printJson(const CmpResult& r, const std::vector<std::string>& messages) {
    JsonWriter json;
    json.beginObject().key("type").value(static_cast<int>(r.type)).key("cylinders").beginArray();
    for (std::size_t k = 0; k < r.cylinders.size(); ++k)
        json.beginObject()
            .key("cylinder")
            .value(static_cast<int>(r.cylinders[k]))
            .key("parameters")
            .beginArray()
            .value(r.bars[0][k])
            .value(r.bars[1][k])
            .endArray()
            .endObject();
    json.endArray().key("messages").beginArray();
    for (const std::string& m : messages)
        json.value(m);
    json.endArray().endObject();
    std::printf("%s\n", json.text().c_str());
}

// The header line counts r.frames as cycles and shows both parameter captions. Bars are printed
// with four significant digits.
void printText(const CmpResult& r, const std::vector<std::string>& messages) {
    std::printf("%zu cycles; %s; %s\n", r.frames.size(), r.captions[0].c_str(),
                r.captions[1].c_str());
    for (std::size_t k = 0; k < r.cylinders.size(); ++k)
        std::printf("cylinder %d: %.4g %.4g\n", r.cylinders[k], r.bars[0][k], r.bars[1][k]);
    for (const std::string& m : messages)
        std::printf("%s\n", m.c_str());
}

} // namespace

int runCompare(const Args& args) {
    auto signal = parseBounded(args.option("signal", "1"), 1, 8, "--signal");
    auto type = parseBounded(args.option("type", "0"), 0, kCmpSignalTypes - 1, "--type");
    auto syncCylinder = parseBounded(args.option("sync-cylinder", "1"), 1, 12, "--sync-cylinder");
    auto advance = parseNumber(args, "advance", false, 0.0);
    // All four options are parsed before any is reported, so the message shown is the first
    // failure in the order signal, type, sync cylinder, advance.
    if (!signal || !type || !syncCylinder || !advance)
        return fail(!signal         ? signal.error()
                    : !type         ? type.error()
                    : !syncCylinder ? syncCylinder.error()
                                    : advance.error());
    CmpSettings settings;
    settings.type = static_cast<CmpSignal>(*type);
    settings.syncCylinder = static_cast<int>(*syncCylinder);
    settings.sparkAngle = *advance;
    // A firing order that does not parse leaves settings.order at its default and is not reported
    // here. It makes orderValid false below, so cmpCheckSetup chooses the message.
    const auto order = parseFiringOrder(args.option("order", "1-3-4-2"));
    if (order)
        settings.order = *order;

    auto selection = openSelection(args.positionals().front(), args);
    if (!selection)
        return fail(selection.error());
    const SignalRecord& record = selection->recording->record;
    const bool recorder = record.kind() == RecordingKind::Recorder;
    // --signal counts from 1 and the header's Enabled array from 0, so --signal 3 reads index 2.
    const auto channel = static_cast<std::uint8_t>(*signal - 1);
    // Recordings that are not from the recorder get a default header. Enabled is read only when
    // recorder is true, because of the short-circuit in the next call.
    const StreamAcqSettings header = recorder ? record.streamHeader() : StreamAcqSettings{};
    // The order must both parse and contain the sync cylinder. For example, 1-3-4-2 with
    // --sync-cylinder 5 is refused.
    const bool orderValid = order.ok() && std::find(settings.order.begin(), settings.order.end(),
                                                    settings.syncCylinder) != settings.order.end();
    if (const auto refused = cmpCheckSetup(recorder, recorder && header.Enabled[channel] != 0,
                                           recorder, settings.type, orderValid))
        return fail(std::string(cmptext::kFailed) + *refused);

    auto samples = readSignalAndMarks(*selection->values, channel, selection->span);
    if (!samples)
        return fail(samples.error());
    const double fs = sampleRate(record);
    WorkProgress progress;
    auto marks = findFirstCylinderMarks(samples->sync, lAnalogue(header), fs,
                                        static_cast<int>(settings.cylinders()), progress);
    std::vector<std::string> messages;
    // A failed mark search counts as finding no marks instead of failing the command, and the mark
    // step below decides what that means.
    std::vector<double> found = marks ? std::move(*marks) : std::vector<double>{};
    // From the signal type and the number of marks found, cmpMarkStep chooses to stop, to go on
    // with a warning, or to go on without marks. On Ask the found marks are cleared, so
    // compareCylinders receives none.
    switch (cmpMarkStep(settings.type, true, found.size())) {
    case CmpMarkStep::Refuse:
        return fail(std::string(cmptext::kNoMarks));
    case CmpMarkStep::Ask: // the command goes on, as the window does on Yes
        messages.emplace_back(cmptext::kNoMarks);
        found.clear();
        break;
    case CmpMarkStep::Warn:
        messages.emplace_back(cmptext::kFewMarks);
        break;
    case CmpMarkStep::Use:
    case CmpMarkStep::WithoutMarks:
        break;
    }
    // Only the selected span of the signal is passed, together with span.from, the index of its
    // first sample.
    CmpInput input{samples->signal, fs, static_cast<std::int64_t>(selection->span.from), 0, ""};
    const auto result = compareCylinders(input, settings, found);
    if (!result)
        return fail(result.error());
    if (args.flag("json"))
        printJson(*result, messages);
    else
        printText(*result, messages);
    return 0;
}

} // namespace harvik::cli
