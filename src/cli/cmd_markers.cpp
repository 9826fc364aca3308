// harvik-cli markers: what the oscilloscope's marker group reads for two time markers on a
// recording: T1, T2, their difference and the equivalent frequency, and the value of each
// channel under each marker (the sample nearest to it) with their difference.
//
// --json keys (stable): t1, t2, dt (t2 - t1, s); frequency (1 / |dt| in Hz, null outside
// 1 us ... 10 s); channels [{channel (1-8 or "L"), m1, m2, m12 (m2 - m1)}] in the order listed.
#include "chart/marker_readout.h"
#include "cli/args.h"
#include "cli/channel_columns.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/recording_samples.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace harvik::cli {
namespace {

struct ChannelReading {
    std::uint8_t channel = 0;
    double m1 = 0;
    double m2 = 0;
};

// The prefix of the larger time's order of magnitude, as a time axis would choose it.
int exponentFor(double t1, double t2) {
    const double largest = std::max(std::fabs(t1), std::fabs(t2));
    if (!(largest > 0))
        return 0;
    const int exponent = static_cast<int>(std::floor(std::log10(largest) / 3)) * 3;
    return std::clamp(exponent, -9, 3);
}

// Every channel's value at the sample nearest to `seconds` (the first or last sample outside).
Result<std::vector<double>> valuesAt(ChannelValues& values, double seconds) {
    const double index = std::clamp(roundEven(values.indexOf(seconds)), 0.0,
                                    static_cast<double>(values.samples() - 1));
    std::vector<double> out(values.channels().size());
    if (auto read = values.read(static_cast<std::uint64_t>(index), 1, out); !read)
        return read.failure();
    return out;
}

void printJson(const chart::MarkerInterval& interval, const std::vector<ChannelReading>& rows) {
    JsonWriter json;
    json.beginObject();
    json.key("t1").value(interval.T1);
    json.key("t2").value(interval.T2);
    json.key("dt").value(interval.Dt);
    json.key("frequency");
    if (interval.Frequency)
        json.value(*interval.Frequency);
    else
        json.null();
    json.key("channels").beginArray();
    for (const ChannelReading& r : rows) {
        json.beginObject().key("channel");
        writeChannelJson(json, r.channel);
        json.key("m1").value(r.m1).key("m2").value(r.m2).key("m12").value(r.m2 - r.m1);
        json.endObject();
    }
    json.endArray().endObject();
    std::printf("%s\n", json.text().c_str());
}

void printText(const chart::MarkerInterval& interval, const std::vector<ChannelReading>& rows) {
    const chart::TimeAxisFormat format{exponentFor(interval.T1, interval.T2), 3, "с", '.', 0};
    const chart::MarkerReadout r =
        chart::markerReadout(interval.T1, interval.T2, format, false, chart::kDefaultEquivRpmAngle);
    std::printf("T1=%s\nT2=%s\nT=%s\nF=%s\n", r.T1.c_str(), r.T2.c_str(), r.T.c_str(), r.F.c_str());
    for (const ChannelReading& c : rows)
        std::printf("%s: M1=%.9g M2=%.9g M12=%.9g\n", channelName(c.channel).c_str(), c.m1, c.m2,
                    c.m2 - c.m1);
}

} // namespace

int runMarkers(const Args& args) {
    auto t1 = parseNumber(args, "t1", false);
    auto t2 = parseNumber(args, "t2", false);
    if (!t1 || !t2)
        return fail(!t1 ? t1.error() : t2.error());
    auto opened = openRecording(args.positionals().front());
    if (!opened)
        return fail(opened.error());
    auto values = ChannelValues::open(*opened);
    if (!values)
        return fail(values.error());
    if ((*values)->samples() == 0)
        return fail("the recording holds no samples");
    auto columns = listedColumns(**values, args);
    if (!columns)
        return fail(columns.error());
    auto at1 = valuesAt(**values, *t1);
    auto at2 = valuesAt(**values, *t2);
    if (!at1 || !at2)
        return fail(!at1 ? at1.error() : at2.error());

    std::vector<ChannelReading> rows;
    for (const std::size_t c : *columns)
        rows.push_back({(*values)->channels()[c], (*at1)[c], (*at2)[c]});
    const chart::MarkerInterval interval =
        chart::markerInterval(*t1, *t2, chart::kDefaultEquivRpmAngle);
    if (args.flag("json"))
        printJson(interval, rows);
    else
        printText(interval, rows);
    return 0;
}

} // namespace harvik::cli
