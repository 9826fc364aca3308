/*
 * Turns the record command's options into a RecordRequest. It checks them in a fixed order and
 * returns the first problem as a bad-input error. Mode is parsed first because the channel check
 * depends on it, since input L is allowed in recorder mode only. Channels come before the trigger
 * because the trigger channel must be one of the recorded ones. kModes and kEdges map option words
 * to values through lookup.
 */
#include "cli/record_args.h"

#include "cli/channel_args.h"
#include "recordings/channel_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace harvik::cli {
namespace {

constexpr std::array<std::pair<std::string_view, RecordingKind>, 3> kModes = {
    {{"scope", RecordingKind::Oscilloscope},
     {"frames", RecordingKind::Frames},
     {"recorder", RecordingKind::Recorder}}};
constexpr std::array<std::pair<std::string_view, bool>, 2> kEdges = {
    {{"rising", true}, {"falling", false}}};

Status parseChannels(const Args& args, RecordRequest& r) {
    auto listed = parseChannelList(args);
    if (!listed)
        return listed.failure();
    // Input L sets a flag instead of joining channels, and a channel listed twice is kept once.
    for (std::size_t ch : *listed) {
        if (ch == kInputLChannel)
            r.inputL = true;
        else if (std::find(r.channels.begin(), r.channels.end(), ch) == r.channels.end())
            r.channels.push_back(static_cast<std::uint8_t>(ch));
    }
    // A list holding only L fails here.
    if (r.channels.empty())
        return Error::badInput("--channels needs at least one of the channels 1-8");
    if (r.inputL && r.mode != RecordingKind::Recorder)
        return Error::badInput("input L is recorded in recorder mode only");
    // Range codes are parsed against the list as written, L and repeats included.
    auto ranges = parseRangeCodes(args, *listed);
    if (!ranges)
        return ranges.failure();
    r.ranges = *ranges;
    return {};
}

Status parseTrigger(const Args& args, RecordRequest& r) {
    const auto text = args.option("trigger");
    // Without --trigger no trigger channel is set, and --level or --edge given alone is rejected
    // instead of ignored.
    if (!text) {
        if (args.option("level") || args.option("edge"))
            return Error::badInput("--level and --edge need --trigger");
        return {};
    }
    auto channel = parseChannel(*text);
    if (!channel || *channel == kInputLChannel ||
        std::find(r.channels.begin(), r.channels.end(), *channel) == r.channels.end())
        return Error::badInput("--trigger takes one of the recorded channels 1-8");
    r.triggerChannel = static_cast<std::uint8_t>(*channel);
    auto level = parseNumber(args, "level", false, 0.0);
    if (!level)
        return level.failure();
    r.levelVolts = *level;
    // An absent --edge means rising.
    const auto edge = lookup(kEdges, args.option("edge", "rising"));
    if (!edge)
        return Error::badInput("--edge must be rising or falling");
    r.rising = *edge;
    return {};
}

} // namespace

Result<RecordRequest> parseRecordRequest(const Args& args) {
    RecordRequest r;
    const auto mode = lookup(kModes, args.option("mode", ""));
    if (!mode)
        return Error::badInput("--mode must be scope, frames or recorder");
    r.mode = *mode;
    // Must follow setting r.mode, which parseChannels checks input L against.
    if (auto channels = parseChannels(args, r); !channels)
        return channels.failure();
    auto rate = parseNumber(args, "rate", true);
    if (!rate)
        return rate.failure();
    r.rate = *rate;
    auto seconds = parseNumber(args, "seconds", true);
    if (!seconds)
        return seconds.failure();
    r.seconds = *seconds;
    auto length = parseRecordLength(args);
    if (!length)
        return length.failure();
    r.length = length->length;
    r.preTrigger = length->preTrigger;
    // Must follow parseChannels, since the trigger channel is checked against r.channels.
    if (auto trigger = parseTrigger(args, r); !trigger)
        return trigger.failure();
    // The request's initial threshold is passed as the fallback value.
    auto threshold = parseNumber(args, "l-threshold", false, r.lThresholdVolts);
    if (!threshold)
        return threshold.failure();
    r.lThresholdVolts = *threshold;
    r.lAnalogue = args.flag("l-analogue");
    // Rejected unless L is among the listed channels.
    if (r.lAnalogue && !r.inputL)
        return Error::badInput("--l-analogue needs L in --channels");
    r.fast = args.flag("fast");
    return r;
}

} // namespace harvik::cli
