// harvik-cli measure: what the axes' signal boxes show for a recording's channels over a sample
// range: maximum, minimum, mean, AC (RMS of the variable part), and for pulse trains the
// frequency, duty cycle and length of the high pulses. The samples are read in blocks, twice
// (levels, then edges), so a recording of any length is measured in bounded memory.
//
// --json keys (stable): channels [{channel (1-8 or "L"), maximum, minimum, mean, ac, frequency
// (Hz), duty (%), pulse (s)}] in the order listed; null where there is no value: nothing for an
// empty range, no frequency or duty cycle unless a high and a low stretch were both measured
// between edges, no pulse length without a high one.
#include "chart/signal_stats.h"
#include "cli/args.h"
#include "cli/channel_columns.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/recording_samples.h"
#include "cli/sample_range.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace harvik::cli {
namespace {

struct Measured {
    std::uint8_t channel = 0;
    chart::SignalStats stats;
};

// The values in output order, with their keys.
struct Field {
    const char* key;
    std::optional<double> value;
};

std::vector<Field> fieldsOf(const chart::SignalStats& s) {
    const chart::SignalLevels& l = s.Levels;
    const auto level = [&l](double v) {
        return l.Count > 0 ? std::optional<double>(v) : std::nullopt;
    };
    return {{"maximum", level(l.Maximum)},     {"minimum", level(l.Minimum)},
            {"mean", level(l.Mean)},           {"ac", level(l.AC)},
            {"frequency", s.Timing.Frequency}, {"duty", s.Timing.Duty},
            {"pulse", s.Timing.Pulse}};
}

void printJson(const std::vector<Measured>& rows) {
    JsonWriter json;
    json.beginObject().key("channels").beginArray();
    for (const Measured& m : rows) {
        json.beginObject().key("channel");
        writeChannelJson(json, m.channel);
        for (const Field& f : fieldsOf(m.stats)) {
            json.key(f.key);
            if (f.value)
                json.value(*f.value);
            else
                json.null();
        }
        json.endObject();
    }
    json.endArray().endObject();
    std::printf("%s\n", json.text().c_str());
}

void printText(const std::vector<Measured>& rows) {
    for (const Measured& m : rows) {
        std::string line = channelName(m.channel) + ":";
        for (const Field& f : fieldsOf(m.stats)) {
            char number[32] = "-";
            if (f.value)
                std::snprintf(number, sizeof number, "%.9g", *f.value);
            line += std::string(" ") + f.key + "=" + number;
        }
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

int runMeasure(const Args& args) {
    auto selected = openSelection(args.positionals().front(), args, true);
    if (!selected)
        return fail(selected.error());
    ChannelValues& values = *selected->values;
    auto columns = listedColumns(values, args);
    if (!columns)
        return fail(columns.error());

    chart::SignalStatsRequest request;
    request.From = selected->span.from;
    request.To = selected->span.to;
    request.Columns = static_cast<unsigned>(values.channels().size());
    for (const std::size_t c : *columns)
        request.Wanted.push_back(static_cast<unsigned>(c));
    const double rate = sampleRate(selected->recording->record);
    request.Dt = rate > 0 ? 1 / rate : 0;
    const auto stats = chart::blockSignalStats(
        [&values](std::uint64_t first, std::uint64_t count, std::span<double> out) {
            return values.read(first, count, out);
        },
        request);
    if (!stats)
        return fail(stats.error());

    std::vector<Measured> rows;
    for (std::size_t i = 0; i < columns->size(); ++i)
        rows.push_back({values.channels()[(*columns)[i]], (*stats)[i]});
    if (args.flag("json"))
        printJson(rows);
    else
        printText(rows);
    return 0;
}

} // namespace harvik::cli
