/*
 * Parses and formats INI numbers with std::from_chars and std::to_chars, which do not depend on
 * the locale. Both parsers trim with trimIniSpace and drop one leading '+' through stripPlus, then
 * accept the number only when from_chars uses up the whole remaining text.
 */
#include "util/ini_numbers.h"

#include <array>
#include <charconv>
#include <cmath>

namespace harvik {
namespace {

// from_chars takes no leading '+'; a sign already stripped must not be followed by another one.
std::string_view stripPlus(std::string_view text) {
    // So "+5" becomes "5", while "++5", "+-5" and a lone "+" stay as they are and from_chars
    // refuses them.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        return text.substr(1);
    return text;
}

} // namespace

std::string_view trimIniSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

std::string formatIniDouble(double v) {
    // Long enough for 15 digits, sign, point and a three-digit exponent.
    std::array<char, 32> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, 15);
    return std::string(buf.data(), res.ptr);
}

std::optional<double> parseIniDouble(std::string_view text) {
    std::string number(stripPlus(trimIniSpace(text)));
    if (number.empty())
        return std::nullopt;
    // Turning ',' into '.' makes "3,5" read as 3.5; note that "1,000" then reads as 1.0.
    for (char& c : number)
        if (c == ',')
            c = '.';
    double v = 0;
    const char* end = number.data() + number.size();
    const auto res = std::from_chars(number.data(), end, v, std::chars_format::general);
    if (res.ec != std::errc{} || res.ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> parseIniInt(std::string_view text) {
    const std::string_view number = stripPlus(trimIniSpace(text));
    std::int64_t v = 0;
    const char* end = number.data() + number.size();
    const auto res = std::from_chars(number.data(), end, v, 10);
    if (number.empty() || res.ec != std::errc{} || res.ptr != end)
        return std::nullopt;
    return v;
}

} // namespace harvik
