#pragma once
// The small text helpers behind the simulator's settings string ("idle4,rpm=1200,unplug=3.5").

#include "sim/messages.h"
#include "util/result.h"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace harvik::sim {

// The message for a setting that is not understood.
inline Error badSetting(std::string_view setting) {
    return Error::badInput(quotedText(kBadSettingText, setting));
}

// The whole text is one number of type T.
template <class T> bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

// The parts between separators, empty parts included.
inline std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace harvik::sim
