#include "cli/record_args.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace harvik::cli {
namespace {

constexpr std::array<std::pair<std::string_view, RecordMode>, 3> kModes = {
    {{"scope", RecordMode::Scope},
     {"frames", RecordMode::Frames},
     {"recorder", RecordMode::Recorder}}};
constexpr std::array<std::pair<std::string_view, bool>, 2> kEdges = {
    {{"rising", true}, {"falling", false}}};

template <class T, std::size_t N>
std::optional<T> lookup(const std::array<std::pair<std::string_view, T>, N>& table,
                        const std::string& name) {
    for (const auto& [key, value] : table)
        if (key == name)
            return value;
    return std::nullopt;
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// "1" ... "8" as 0-7, "L" as kInputLIndex.
Result<std::size_t> parseChannel(const std::string& text) {
    if (text == "L" || text == "l")
        return kInputLIndex;
    auto number = parseUnsigned(text, 8, "channel");
    if (!number || *number == 0)
        return Error{"invalid channel: " + text + " (1-8 or L)"};
    return static_cast<std::size_t>(*number - 1);
}

// A finite number; `positive` also refuses zero and below.
Result<double> parseNumber(const Args& args, const std::string& name, bool positive,
                           std::optional<double> fallback = std::nullopt) {
    const auto text = args.option(name);
    if (!text && fallback)
        return *fallback;
    char* end = nullptr;
    const double value = text ? std::strtod(text->c_str(), &end) : 0;
    if (!text || text->empty() || *end != '\0' || !std::isfinite(value) ||
        (positive && !(value > 0)))
        return Error{"--" + name + (positive ? " needs a number above 0" : " needs a number")};
    return value;
}

Status parseChannels(const Args& args, RecordRequest& r) {
    const auto text = args.option("channels");
    if (!text)
        return Error{"--channels is required"};
    std::vector<std::size_t> listed;
    for (const std::string& item : splitList(*text)) {
        auto channel = parseChannel(item);
        if (!channel)
            return Error{channel.error()};
        listed.push_back(*channel);
    }
    for (std::size_t ch : listed) {
        if (ch == kInputLIndex)
            r.inputL = true;
        else if (std::find(r.channels.begin(), r.channels.end(), ch) == r.channels.end())
            r.channels.push_back(static_cast<std::uint8_t>(ch));
    }
    if (r.channels.empty())
        return Error{"--channels needs at least one of the channels 1-8"};
    if (r.inputL && r.mode != RecordMode::Recorder)
        return Error{"input L is recorded in recorder mode only"};
    if (const auto rangeText = args.option("ranges")) {
        const auto items = splitList(*rangeText);
        if (items.size() != 1 && items.size() != listed.size())
            return Error{"--ranges needs one code, or one per channel"};
        for (std::size_t i = 0; i < listed.size(); ++i) {
            auto code = parseUnsigned(items.size() == 1 ? items[0] : items[i], 7, "range code");
            if (!code)
                return Error{code.error()};
            r.ranges[listed[i]] = static_cast<std::uint8_t>(*code);
        }
    }
    return {};
}

Status parseTrigger(const Args& args, RecordRequest& r) {
    const auto text = args.option("trigger");
    if (!text) {
        if (args.option("level") || args.option("edge"))
            return Error{"--level and --edge need --trigger"};
        return {};
    }
    auto channel = parseChannel(*text);
    if (!channel || *channel == kInputLIndex ||
        std::find(r.channels.begin(), r.channels.end(), *channel) == r.channels.end())
        return Error{"--trigger takes one of the recorded channels 1-8"};
    r.triggerChannel = static_cast<std::uint8_t>(*channel);
    auto level = parseNumber(args, "level", false, 0.0);
    if (!level)
        return Error{level.error()};
    r.levelVolts = *level;
    const auto edge = lookup(kEdges, args.option("edge", "rising"));
    if (!edge)
        return Error{"--edge must be rising or falling"};
    r.rising = *edge;
    return {};
}

} // namespace

const std::set<std::string>& recordOptionNames() {
    static const std::set<std::string> names = {"device",      "scenario",   "mode",    "channels",
                                                "ranges",      "rate",       "seconds", "length",
                                                "pre-trigger", "trigger",    "level",   "edge",
                                                "l-threshold", "l-analogue", "fast",    "o"};
    return names;
}

Result<RecordRequest> parseRecordRequest(const Args& args) {
    RecordRequest r;
    const auto mode = lookup(kModes, args.option("mode", ""));
    if (!mode)
        return Error{"--mode must be scope, frames or recorder"};
    r.mode = *mode;
    if (auto channels = parseChannels(args, r); !channels)
        return Error{channels.error()};
    auto rate = parseNumber(args, "rate", true);
    if (!rate)
        return Error{rate.error()};
    r.rate = *rate;
    auto seconds = parseNumber(args, "seconds", true);
    if (!seconds)
        return Error{seconds.error()};
    r.seconds = *seconds;
    if (const auto text = args.option("length")) {
        auto length = parseUnsigned(*text, 0xFFFFFFFF, "length");
        if (!length)
            return Error{length.error()};
        r.length = static_cast<std::uint32_t>(*length);
    }
    if (const auto text = args.option("pre-trigger")) {
        auto pre = parseUnsigned(*text, 0x7FFFFFFF, "pre-trigger");
        if (!pre)
            return Error{pre.error()};
        r.preTrigger = static_cast<std::uint32_t>(*pre);
    }
    if (auto trigger = parseTrigger(args, r); !trigger)
        return Error{trigger.error()};
    auto threshold = parseNumber(args, "l-threshold", false, r.lThresholdVolts);
    if (!threshold)
        return Error{threshold.error()};
    r.lThresholdVolts = *threshold;
    r.lAnalogue = args.flag("l-analogue");
    if (r.lAnalogue && !r.inputL)
        return Error{"--l-analogue needs L in --channels"};
    r.fast = args.flag("fast");
    return r;
}

} // namespace harvik::cli
