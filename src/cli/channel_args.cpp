/*
 * Turns the channel options of a command into values: --channels into zero-based channel indexes,
 * --ranges into a range code per listed channel, and --length and --pre-trigger into a
 * RecordLength. Lists are split on commas by splitList, and every number goes through
 * parseUnsigned, so "0x" hexadecimal is accepted as well.
 */
#include "cli/channel_args.h"

#include "recordings/channel_settings.h"

#include <algorithm>

namespace harvik::cli {

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // start may reach text.size(), so a trailing comma or empty text yields an empty last item:
    // "1,,3" gives "1", "" and "3", and "" gives one empty item.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

Result<std::size_t> parseChannel(const std::string& text) {
    if (text == "L" || text == "l")
        return std::size_t{kInputLChannel};
    // Numbers 1 to 8 map to indexes 0 to 7; "0", an empty item and anything else give the same
    // message.
    auto number = parseUnsigned(text, 8, "channel");
    if (!number || *number == 0)
        return Error::badInput("invalid channel: " + text + " (1-8 or L)");
    return static_cast<std::size_t>(*number - 1);
}

Result<std::vector<std::size_t>> parseChannelList(const Args& args,
                                                  const std::optional<std::string>& fallback) {
    const auto text = args.option("channels");
    if (!text && !fallback)
        return Error::badInput("--channels is required");
    std::vector<std::size_t> listed;
    // The option wins over fallback, and order and duplicates are kept, so "2,L" gives 1 then
    // kInputLChannel.
    for (const std::string& item : splitList(text ? *text : *fallback)) {
        auto channel = parseChannel(item);
        if (!channel)
            return channel.failure();
        listed.push_back(*channel);
    }
    return listed;
}

Result<RangeCodes> parseRangeCodes(const Args& args, std::span<const std::size_t> listed) {
    RangeCodes codes;
    const auto text = args.option("ranges");
    if (!text)
        return codes;
    const auto items = splitList(*text);
    // One code applies to every listed channel, otherwise codes pair with channels by position;
    // with --channels 1,3 --ranges 5 the codes at indexes 0 and 2 become 5, and a repeated channel
    // keeps its last code.
    if (items.size() != 1 && items.size() != listed.size())
        return Error::badInput("--ranges needs one code, or one per channel");
    for (std::size_t i = 0; i < listed.size(); ++i) {
        auto code = parseUnsigned(items.size() == 1 ? items[0] : items[i], 7, "range code");
        if (!code)
            return code.failure();
        codes[listed[i]] = static_cast<std::uint8_t>(*code);
    }
    return codes;
}

Result<RecordLength> parseRecordLength(const Args& args) {
    RecordLength out;
    // Either option may be absent, which leaves that field of RecordLength at its default; the
    // bounds keep the length within 32 bits and the pre-trigger within 31.
    if (const auto text = args.option("length")) {
        auto length = parseUnsigned(*text, 0xFFFFFFFF, "length");
        if (!length)
            return length.failure();
        out.length = static_cast<std::uint32_t>(*length);
    }
    if (const auto text = args.option("pre-trigger")) {
        auto pre = parseUnsigned(*text, 0x7FFFFFFF, "pre-trigger");
        if (!pre)
            return pre.failure();
        out.preTrigger = static_cast<std::uint32_t>(*pre);
    }
    return out;
}

} // namespace harvik::cli
