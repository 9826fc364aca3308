#pragma once
// The options shared by the commands that set up an acquisition: "--channels 1,3,L" lists
// channels as the user numbers them, "--ranges" gives one range code for all of them or one per
// listed channel, "--length" and "--pre-trigger" count samples.

#include "cli/args.h"
#include "recordings/acq_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harvik::cli {

// The range code asked for each channel (0-7, then input L at kInputLChannel); unset where none
// was given.
using RangeCodes = std::array<std::optional<std::uint8_t>, kRangeEntries>;

// The value a name stands for in a table of option words.
template <class T, std::size_t N>
std::optional<T> lookup(const std::array<std::pair<std::string_view, T>, N>& table,
                        const std::string& name) {
    for (const auto& [key, value] : table)
        if (key == name)
            return value;
    return std::nullopt;
}

// The items of a comma-separated list, empty ones included.
std::vector<std::string> splitList(const std::string& text);

// "1" ... "8" as 0-7, "L" (or "l") as kInputLChannel.
Result<std::size_t> parseChannel(const std::string& text);

// The channels --channels lists, in the order given, repeats kept. Without --channels,
// `fallback` is the list taken; with no fallback the option is required.
Result<std::vector<std::size_t>> parseChannelList(const Args& args,
                                                  const std::optional<std::string>& fallback = {});

// The codes --ranges gives the listed channels: one code for every one of them, or one per
// listed channel in the same order. All unset without --ranges.
Result<RangeCodes> parseRangeCodes(const Args& args, std::span<const std::size_t> listed);

// Samples per record (--length, unset when not given) and before the trigger (--pre-trigger).
struct RecordLength {
    std::optional<std::uint32_t> length;
    std::uint32_t preTrigger = 0;
};

Result<RecordLength> parseRecordLength(const Args& args);

} // namespace harvik::cli
