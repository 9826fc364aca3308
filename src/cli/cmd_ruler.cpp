// harvik-cli ruler: the engine-angle ruler's autotune on a recording. The ruler is laid over the
// sample range (--from, --to; the whole recording by default) as the oscilloscope lays a new
// one over the screen: from 0.1 to 0.9 of the range, Minimum 0 and Maximum 720 unless given;
// then the method fits it to the signal of the channel.
//
// Prints the status text, the ends, the range, the scale points, the speed of every whole cycle
// and the control points. --json keys (stable): method, status, start, end (positions as
// fractional sample indices of the recording), minimum, maximum (degrees), points [{angle,
// position}], rpm [per cycle], control_points [{angle, value, remark}], message (null, or the
// text of a failure; a failure to place the control points keeps the scale and exits 0).
#include "cli/args.h"
#include "cli/channel_args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/sample_range.h"
#include "ruler/autotune.h"
#include "ruler/scale_mapping.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harvik::cli {
namespace {

using ruler::AutotuneMethod;

// Each --method word names an autotune method and the channel runRuler reads when --channel is not
// given.
struct MethodName {
    std::string_view name;
    AutotuneMethod method;
    std::string_view defaultChannel; // where the simulator wires the signal
};

// methodOf checks these entries in order. The "L" of the mark method is parsed by parseChannel
// like any --channel text.
constexpr std::array kMethods{
    MethodName{"pressure", AutotuneMethod::Pressure, "5"},
    MethodName{"piezo", AutotuneMethod::Piezo, "6"},
    MethodName{"crank", AutotuneMethod::Crank, "1"},
    MethodName{"mark", AutotuneMethod::FirstCylinderMark, "L"},
    MethodName{"max-mean", AutotuneMethod::MeanMaximum, "5"},
    MethodName{"max-peak", AutotuneMethod::PeakMaximum, "5"},
};

// Samples per channel in one read. The block buffer holds channels * count doubles, so with 4
// channels a full block is 262144 values.
constexpr std::size_t kBlock = 65536;

// The empty default matches no entry, so a missing --method fails with the list of accepted words.
// Matching is exact, so "Crank" is refused.
Result<MethodName> methodOf(const Args& args) {
    const std::string name = args.option("method", "");
    for (const MethodName& m : kMethods)
        if (m.name == name)
            return m;
    return Error::badInput("--method takes pressure, piezo, crank, mark, max-mean or max-peak");
}

// One channel's values over the span, read a block at a time.
Result<std::vector<double>> columnOf(ChannelValues& values, std::size_t column,
                                     const SampleSpan& span) {
    // The output is reserved for the whole span at once. An empty span (from == to) skips the loop
    // and returns an empty vector.
    const std::size_t channels = values.channels().size();
    std::vector<double> out;
    out.reserve(span.to - span.from);
    std::vector<double> block;
    for (std::uint64_t first = span.from; first < span.to; first += kBlock) {
        // The last block is shorter. With a span of 100000 samples the reads are 65536 and then
        // 34464.
        const std::uint64_t count = std::min<std::uint64_t>(kBlock, span.to - first);
        block.resize(channels * count);
        if (auto read = values.read(first, count, block); !read)
            return read.failure();
        // A read fills the block channel after channel, each with count values. With 3 channels
        // and count 100, column 2 starts at 200. The buffer is therefore resized to every block's
        // own count.
        const auto from = block.begin() + static_cast<std::ptrdiff_t>(column * count);
        out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(count));
    }
    return out;
}

// Gives the channel's position among the recorded channels, which is the column index used by
// columnOf. Returns nullopt when the channel was not recorded.
std::optional<std::size_t> columnOfChannel(const ChannelValues& values, std::size_t channel) {
    const auto& recorded = values.channels();
    const auto at = std::find(recorded.begin(), recorded.end(), channel);
    if (at == recorded.end())
        return std::nullopt;
    return static_cast<std::size_t>(at - recorded.begin());
}

// Input L holds states (0 or 1) or, recorded as analogue, 8-bit samples: those become 0 ... 1.
bool normaliseLogic(std::vector<double>& values) {
    // A column of only 0 and 1 counts as digital. So does an empty column, since all_of is true on
    // no elements.
    const bool digital =
        std::all_of(values.begin(), values.end(), [](double v) { return v == 0 || v == 1; });
    if (!digital)
        for (double& v : values)
            v /= 255.0;
    return digital;
}

// The ruler from the options: crank wheel, firing order, spark advance, range.
Result<ruler::RulerState> rulerFromOptions(const Args& args) {
    // Starts from the RulerState defaults. Each option below overrides only its own field, and
    // only when it is given.
    ruler::RulerState s;
    const std::pair<const char*, std::int32_t*> wheel[] = {{"teeth", &s.RulerToothCount},
                                                           {"missing", &s.RulerToothSkip},
                                                           {"tdc-tooth", &s.RulerToothTdp}};
    // Each wheel option must lie in 0 ... 999. The first bad one ends the parse with its own
    // error.
    for (const auto& [name, field] : wheel) {
        if (const auto text = args.option(name)) {
            auto n = parseBounded(*text, 0, 999, std::string("--") + name);
            if (!n)
                return n.failure();
            *field = static_cast<std::int32_t>(*n);
        }
    }
    // The firing order is checked only when --order is given. Otherwise the state keeps its
    // default order.
    if (const auto order = args.option("order"); order && !ruler::setFiringOrder(s, *order))
        return Error::badInput("--order: \"" + *order + "\" is not a firing order");
    // Minimum and maximum default to the state's current range, so leaving both out passes that
    // range to setRange unchanged. When several parses fail, the error of the first is reported,
    // in the order advance, minimum, maximum.
    auto advance = parseNumber(args, "advance", false, 0.0);
    auto minimum = parseNumber(args, "minimum", false, s.Minimum);
    auto maximum = parseNumber(args, "maximum", false, s.Maximum);
    if (!advance || !minimum || !maximum)
        return !advance ? advance.failure() : !minimum ? minimum.failure() : maximum.failure();
    s.SparkAngle = *advance;
    if (!ruler::setRange(s, *minimum, *maximum))
        return Error::badInput("--minimum and --maximum must differ");
    return s;
}

// Everything the printers need. state and values point at objects owned by runRuler, which must
// outlive the print call. An empty message is written as JSON null.
struct Outcome {
    std::string method;
    const ruler::RulerState* state = nullptr;
    const ChannelValues* values = nullptr;
    std::string message;
};

// Maps a ruler position to a time, then to a fractional sample index counted from the start of the
// recording, not from --from.
double indexOfPosition(const Outcome& o, double position) {
    return o.values->indexOf(ruler::timeOfFraction(*o.state, position));
}

// Keys are written in the order listed in the stable --json description above.
void printJson(const Outcome& o) {
    const ruler::RulerState& s = *o.state;
    JsonWriter json;
    json.beginObject().key("method").value(o.method).key("status").value(s.statusText);
    json.key("start").value(indexOfPosition(o, s.StartPosition));
    json.key("end").value(indexOfPosition(o, s.EndPosition));
    json.key("minimum").value(s.Minimum).key("maximum").value(s.Maximum);
    json.key("points").beginArray();
    for (const ruler::ScalePoint& p : s.scalePoints)
        json.beginObject()
            .key("angle")
            .value(p.angle)
            .key("position")
            .value(indexOfPosition(o, p.position))
            .endObject();
    json.endArray().key("rpm").beginArray();
    for (const double rpm : ruler::cycleSpeeds(s))
        json.value(rpm);
    json.endArray().key("control_points").beginArray();
    for (const RulerPoint& p : s.points)
        json.beginObject()
            .key("angle")
            .value(p.position)
            .key("value")
            .value(p.value)
            .key("remark")
            .value(p.remark)
            .endObject();
    // The message key is always present, so a reader can tell success from failure by null.
    json.endArray().key("message");
    if (o.message.empty())
        json.null();
    else
        json.value(o.message);
    json.endObject();
    std::printf("%s\n", json.text().c_str());
}

void printText(const Outcome& o) {
    const ruler::RulerState& s = *o.state;
    // Positions are printed as sample indices with three decimals, and the range with up to nine
    // significant digits.
    std::printf("status: %s\nstart: %.3f\nend: %.3f\nminimum: %.9g\nmaximum: %.9g\n",
                s.statusText.c_str(), indexOfPosition(o, s.StartPosition),
                indexOfPosition(o, s.EndPosition), s.Minimum, s.Maximum);
    for (const ruler::ScalePoint& p : s.scalePoints)
        std::printf("point %.9g: %.3f\n", p.angle, indexOfPosition(o, p.position));
    // Each whole cycle's speed is rounded to a whole number of revolutions per minute.
    for (const double rpm : ruler::cycleSpeeds(s))
        std::printf("rpm: %.0f\n", rpm);
    for (const RulerPoint& p : s.points)
        std::printf("control point %.3f: %.6g %s\n", p.position, p.value, p.remark.c_str());
}

void print(const Args& args, const Outcome& o) {
    if (args.flag("json"))
        printJson(o);
    else
        printText(o);
}

} // namespace

int runRuler(const Args& args) {
    auto method = methodOf(args);
    if (!method)
        return fail(method.error());
    auto state = rulerFromOptions(args);
    if (!state)
        return fail(state.error());
    auto selection = openSelection(args.positionals().front(), args);
    if (!selection)
        return fail(selection.error());
    ChannelValues& values = *selection->values;
    const SampleSpan span = selection->span;
    // Without --channel, the default channel of the chosen method is parsed, e.g. "5" for
    // pressure.
    auto channel = parseChannel(args.option("channel", std::string(method->defaultChannel)));
    if (!channel)
        return fail(channel.error());
    // The channel must be among the recorded ones, because its column is read directly from the
    // block layout.
    const auto column = columnOfChannel(values, *channel);
    if (!column)
        return fail("channel " + channelName(static_cast<std::uint8_t>(*channel)) +
                    " is not in the recording");
    auto signal = columnOf(values, *column, span);
    if (!signal)
        return fail(signal.error());

    ruler::RulerState& s = *state;
    // The signal window runs from the time of the span's first sample to that of its last.
    const double first = values.timeOf(span.from);
    const double last = values.timeOf(span.to - 1);
    ruler::setSignalWindow(s, {first, last, 0, 1});
    ruler::AutotuneRequest request;
    request.method = method->method;
    // The sample interval is the time between the span's first two samples. A single-sample span
    // gets 0.
    request.signal = {*signal, first,
                      span.to - span.from > 1 ? values.timeOf(span.from + 1) - first : 0};
    request.visibleFrom = first;
    request.visibleTo = last;
    request.wheel = ruler::crankWheel(s);
    request.pointChannel = static_cast<std::int32_t>(*channel);
    // Declared outside the branch so the logic column stays alive in runRuler's scope until
    // autotune has run.
    std::vector<double> logic;
    // When the tuned channel is L itself, it is normalised in place and no separate logic column
    // is passed. Otherwise L, if recorded, is read over the same span and passed as logic.
    if (*channel == kInputLChannel) {
        request.logicDigital = normaliseLogic(*signal);
    } else if (const auto l = columnOfChannel(values, kInputLChannel)) {
        auto read = columnOf(values, *l, span);
        if (!read)
            return fail(read.error());
        logic = std::move(*read);
        request.logicDigital = normaliseLogic(logic);
        request.logic = logic;
    }

    // The outcome is printed even on failure, so --json output always carries the state and the
    // message.
    Outcome outcome{std::string(method->name), &s, &values, {}};
    auto tuned = ruler::autotune(s, request);
    // On failure the state is printed as it was before tuning, with the error as message, and the
    // command exits with the failure.
    if (!tuned) {
        outcome.message = tuned.error();
        print(args, outcome);
        return fail(tuned.error());
    }
    // The tuned scale is applied only on success. A failure to place the control points is
    // reported on stderr and in the output, but the scale is kept and the exit code is 0.
    ruler::applyAutotune(s, *tuned);
    if (tuned->pointsFailure) {
        outcome.message = tuned->pointsFailure->message;
        std::fprintf(stderr, "%s\n", outcome.message.c_str());
    }
    print(args, outcome);
    return 0;
}

} // namespace harvik::cli
