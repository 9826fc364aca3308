// harvik-cli start-command: the start command bytes for a set of acquisition settings and the
// settings as the device will really run them, without a device.
#include "cli/args.h"
#include "cli/channel_args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "device/calibration.h"
#include "device/start_commands.h"
#include "device/state_cache.h"
#include "recordings/channel_settings.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::cli {
namespace {

using namespace harvik::device;

// Builds the start command bytes for scope, probe or stream acquisition from the command line
// alone, and reports the settings read back after the build. parseRequest checks every option into
// a Request. One of buildScope, buildProbe or buildStream copies the request into that mode's
// settings struct and calls the matching device builder with the built-in calibration. It then
// packs the command with the settled rate, length, pre-trigger and block size into an Outcome.
// setChannels and takeChannels share the channel and trigger handling of scope and stream. The
// output is the bytes as spaced hex, or with --json every Outcome field with channels 1-based.
struct Request {
    std::string mode;
    std::vector<std::size_t> channels; // 0-7, or 8 for input L
    RangeBytes ranges{};
    double rate = 0;
    std::optional<std::uint32_t> length;
    std::uint32_t preTrigger = 0;
    std::uint8_t triggerKind = 0;
    std::optional<std::uint8_t> triggerChannel;
    std::uint8_t edge = 1;
    std::uint16_t level = 0;
    std::optional<std::uint16_t> logicWord;
};

struct Outcome {
    std::vector<std::uint8_t> bytes;
    double rate = 0;
    std::uint32_t length = 0;
    std::int64_t preTrigger = 0;
    std::optional<int> triggerChannel; // 0-7
    std::vector<int> order;            // 0-7
    std::uint32_t blockBytes = 0;
    std::optional<std::uint16_t> logicWord;
};

constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kTriggerKinds = {
    {{"none", 0}, {"level", 1}, {"difference", 2}, {"logic", 3}}};
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 2> kEdges = {
    {{"falling", 0}, {"rising", 1}}};

// Fails on the first bad option, checked in this order: mode, channels, ranges, rate, length,
// trigger kind, trigger channel, edge, level, logic word. Absent options give trigger none, edge
// rising, level 0 and no logic word.
Result<Request> parseRequest(const Args& args) {
    Request r;
    r.mode = args.option("mode", "");
    if (r.mode != "scope" && r.mode != "probe" && r.mode != "stream")
        return Error::badInput("--mode must be scope, probe or stream");

    // Without --channels the probe takes input L, the one input it reads.
    auto listed =
        parseChannelList(args, r.mode == "probe" ? std::optional<std::string>("L") : std::nullopt);
    if (!listed)
        return listed.failure();
    r.channels = std::move(*listed);
    auto ranges = parseRangeCodes(args, r.channels);
    if (!ranges)
        return ranges.failure();
    // Channels without a range code get code 0.
    for (std::size_t ch = 0; ch < r.ranges.size(); ++ch)
        r.ranges[ch] = (*ranges)[ch].value_or(0);
    const std::string rateText = args.option("rate", "");
    char* end = nullptr;
    // The whole text must parse as a finite positive number. "1e4" gives 10000, while "10k", "0",
    // "-5", "nan" and "inf" are refused.
    r.rate = std::strtod(rateText.c_str(), &end);
    if (rateText.empty() || *end != '\0' || !(r.rate > 0) || !std::isfinite(r.rate))
        return Error::badInput("--rate needs a rate in Hz");

    auto length = parseRecordLength(args);
    if (!length)
        return length.failure();
    r.length = length->length;
    r.preTrigger = length->preTrigger;
    const auto kind = lookup(kTriggerKinds, args.option("trigger-kind", "none"));
    if (!kind)
        return Error::badInput("--trigger-kind must be none, level, difference or logic");
    r.triggerKind = *kind;
    if (const auto text = args.option("trigger")) {
        auto channel = parseChannel(*text);
        // Input L parses as a channel but cannot be a trigger channel.
        if (!channel || *channel == kInputLChannel)
            return Error::badInput("invalid trigger channel: " + *text + " (1-8)");
        r.triggerChannel = static_cast<std::uint8_t>(*channel);
    }
    const auto edge = lookup(kEdges, args.option("edge", "rising"));
    if (!edge)
        return Error::badInput("--edge must be rising or falling");
    r.edge = *edge;
    if (const auto text = args.option("level")) {
        // The level is read as a number up to 65535.
        auto v = parseUnsigned(*text, 0xFFFF, "level code");
        if (!v)
            return v.failure();
        r.level = static_cast<std::uint16_t>(*v);
    }
    if (const auto text = args.option("logic-word")) {
        // Read in base 16, so "ff00" gives 65280.
        auto v = parseUnsigned(*text, 0xFFFF, "logic word", 16);
        if (!v)
            return v.failure();
        r.logicWord = static_cast<std::uint16_t>(*v);
    }
    return r;
}

// Copies the command bytes and the figures the builder settled. The caller fills order, trigger
// channel and logic word.
Outcome outcome(std::span<const std::uint8_t> command, double rate, std::uint32_t length,
                std::int64_t preTrigger, std::uint32_t blockBytes) {
    Outcome out;
    out.bytes.assign(command.begin(), command.end());
    out.rate = rate;
    out.length = length;
    out.preTrigger = preTrigger;
    out.blockBytes = blockBytes;
    return out;
}

// Enabled is set only for channels below kInputLChannel, while Range takes all codes, input L
// included. With no trigger channel, -1 is stored.
template <class Header> void setChannels(Header& header, const Request& r) {
    for (std::size_t ch : r.channels)
        if (ch < kInputLChannel)
            header.Enabled[ch] = 1;
    header.Range = r.ranges;
    header.Edge = r.edge;
    header.TriggerKind = r.triggerKind;
    header.TriggerChannel = r.triggerChannel ? static_cast<std::int8_t>(*r.triggerChannel) : -1;
}

// The channel order is the first ActiveCount entries the builder left. The trigger channel is
// reported only for level (1) and difference (2) triggers, so none and logic give null in the
// JSON.
template <class Header> void takeChannels(Outcome& out, const Header& header, const Request& r) {
    for (std::size_t i = 0; i < header.ActiveCount; ++i)
        out.order.push_back(header.Order[i]);
    if (r.triggerKind == 1 || r.triggerKind == 2)
        out.triggerChannel = header.TriggerChannel;
}

Outcome buildScope(const Request& r, const Calibration& calibration) {
    OscAcqSettings s;
    setChannels(s, r);
    s.Rate = r.rate;
    // Without --length a sweep has 1000 samples.
    s.Length = r.length.value_or(1000);
    s.PreTrigger = static_cast<std::int32_t>(r.preTrigger);
    s.TriggerLevel = r.level;
    const auto command = buildOscStartCommand(
        s, calibration, r.logicWord.value_or(DeviceStateCache::kInitialLogicWord), false);
    Outcome out = outcome(command, s.Rate, s.Length, s.PreTrigger, s.TotalBytes);
    takeChannels(out, s, r);
    return out;
}

Outcome buildProbe(const Request& r, const Calibration& calibration) {
    ProbeAcqSettings s;
    // The probe reads input L only, so only that range code is used.
    s.Range = r.ranges[kInputLChannel];
    s.Rate = r.rate;
    s.Count = r.length.value_or(1000);
    s.PreTrigger = r.preTrigger;
    s.Edge = r.edge;
    // Any trigger kind other than none switches the probe's trigger on.
    s.Trigger = r.triggerKind != 0 ? 1 : 0;
    s.Level = r.level;
    const auto command =
        buildProbeStartCommand(s, calibration, DeviceStateCache::kInitialRangeWord);
    return outcome(command, s.Rate, s.Count, s.PreTrigger, s.TotalBytes);
}

Outcome buildStream(const Request& r, const Calibration& calibration) {
    StreamAcqSettings s;
    setChannels(s, r);
    s.Rate = r.rate;
    // Interval is 16 bits, so the length is clamped: 70000 becomes 65535.
    s.Interval =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(r.length.value_or(1000), 0xFFFF));
    s.PreTrigger = static_cast<std::int32_t>(r.preTrigger);
    // Both trigger levels take the one --level code.
    s.Level1 = s.Level2 = r.level;
    s.LogicWord = r.logicWord.value_or(0);
    const auto command = buildStreamStartCommand(s, calibration, false);
    Outcome out = outcome(command, s.Rate, s.Interval, s.PreTrigger, s.BlockBytes);
    out.logicWord = s.LogicWord;
    takeChannels(out, s, r);
    return out;
}

// Two uppercase hex digits per byte, with the separator only between bytes: {0x0A, 0xFF} with " "
// gives "0A FF".
std::string hex(std::span<const std::uint8_t> bytes, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two digits and the terminating zero.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        if (i > 0)
            text += separator;
        text += digits;
    }
    return text;
}

void printJson(const std::string& mode, const Outcome& out) {
    JsonWriter json;
    json.beginObject();
    json.key("mode").value(mode);
    json.key("rate").value(out.rate);
    json.key("length").value(out.length);
    json.key("pre_trigger").value(out.preTrigger);
    json.key("trigger_channel");
    if (out.triggerChannel)
        json.value(*out.triggerChannel + 1);
    else
        json.null();
    json.key("order").beginArray();
    for (int channel : out.order)
        json.value(channel + 1);
    json.endArray();
    json.key("block_bytes").value(out.blockBytes);
    // Only the stream outcome has a logic word. It is written high byte first, so 0x12AB gives
    // "12AB".
    if (out.logicWord)
        json.key("logic_word")
            .value(hex(std::array{static_cast<std::uint8_t>(*out.logicWord >> 8),
                                  static_cast<std::uint8_t>(*out.logicWord)},
                       ""));
    json.key("bytes").value(hex(out.bytes, ""));
    json.endObject();
    std::printf("%s\n", json.text().c_str());
}

} // namespace

int runStartCommand(const Args& args) {
    auto request = parseRequest(args);
    if (!request)
        return fail(request.error());

    // Without a device the built-in calibration serves, as it does in the application.
    const Calibration calibration = defaultCalibration();
    // Any mode other than scope and probe is stream, since parseRequest accepts only these three.
    const Outcome out = request->mode == "scope"   ? buildScope(*request, calibration)
                        : request->mode == "probe" ? buildProbe(*request, calibration)
                                                   : buildStream(*request, calibration);
    if (args.flag("json"))
        printJson(request->mode, out);
    else
        std::printf("%s\n", hex(out.bytes, " ").c_str());
    return 0;
}

} // namespace harvik::cli
