/*
 * Converts between a bit mask and a bracketed list of the names of its set bits, where bit i
 * stands for names[i]. setBits also accepts a plain decimal number as the mask.
 */
#include "util/set_text.h"

#include <algorithm>
#include <charconv>

namespace harvik {

std::string setText(std::uint32_t bits, std::span<const std::string_view> names) {
    std::string text = "[";
    for (std::size_t i = 0; i < names.size(); ++i)
        if ((bits >> i & 1u) != 0) {
            if (text.size() > 1)
                text += ',';
            text += names[i];
        }
    return text + "]";
}

std::optional<std::uint32_t> setBits(std::string_view text,
                                     std::span<const std::string_view> names) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    if (text.front() >= '0' && text.front() <= '9') {
        std::uint32_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return number;
    }
    std::uint32_t bits = 0;
    while (!text.empty()) {
        const std::size_t separator = text.find_first_of(",[] ");
        const std::string_view member = text.substr(0, separator);
        const auto at = std::find(names.begin(), names.end(), member);
        // Unknown and empty names are skipped, not rejected, so "[a, x,,b]" with names {a,b} gives
        // 3.
        if (!member.empty() && at != names.end())
            bits |= 1u << (at - names.begin());
        if (separator == std::string_view::npos)
            break;
        text.remove_prefix(separator + 1);
    }
    return bits;
}

} // namespace harvik
