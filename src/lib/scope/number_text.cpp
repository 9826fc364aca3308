/*
 * Formats numbers for display with a decimal comma: fixed decimals, trimmed trailing zeros,
 * integers grouped by spaces, and values scaled to the SI prefix that fits their magnitude.
 * durationText combines withPrefix and fixedDecimal into a value with prefix and unit, e.g. 0.0025
 * s as "2,50 мс", and writes "0" for magnitudes under 1e-15 or NaN.
 */
#include "scope/number_text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace harvik::scope {
namespace {

struct Prefix {
    int exponent;
    const char* text;
};
// Ordered by rising exponent, which the selection in withPrefix relies on.
constexpr std::array<Prefix, 9> kPrefixes = {{{-12, "п"},
                                              {-9, "н"},
                                              {-6, "мк"},
                                              {-3, "м"},
                                              {0, ""},
                                              {3, "К"},
                                              {6, "М"},
                                              {9, "Г"},
                                              {12, "Т"}}};

std::string withComma(std::string text) {
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

} // namespace

std::string fixedDecimal(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = withComma(text);
    // Drops the sign when only zeros remain, so -0.001 with two decimals shows "0,00".
    if (out.starts_with('-') && out.find_first_not_of("-0,") == std::string::npos)
        out.erase(0, 1); // "-0,00" reads as "0,00"
    return out;
}

std::string trimmedDecimal(double value, int decimals) {
    std::string text = fixedDecimal(value, decimals);
    // Trims only text with a comma, so "100" keeps its zeros; "2,500" becomes "2,5" and "3,00"
    // becomes "3".
    if (const auto comma = text.find(','); comma != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == ',')
            text.pop_back();
    }
    return text;
}

std::string groupedInteger(std::int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Inserts a space before each group of three digits counted from the right: 1234567 gives
        // "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

PrefixedValue withPrefix(double value, int smallest) {
    if (value == 0 || !std::isfinite(value))
        return {value, ""};
    const double magnitude = std::fabs(value);
    const Prefix* chosen = nullptr;
    // Keeps the largest prefix whose power of ten is at most the magnitude, skipping those below
    // smallest; when none qualifies the smallest allowed stays. Example: 0.0042 takes exponent -3
    // and gives 4.2 with "м".
    for (const Prefix& p : kPrefixes) {
        if (p.exponent < smallest)
            continue;
        if (chosen == nullptr || magnitude >= std::pow(10.0, p.exponent))
            chosen = &p;
    }
    return {value / std::pow(10.0, chosen->exponent), chosen->text};
}

std::string durationText(double seconds, const std::string& unit) {
    if (!(std::fabs(seconds) >= 1e-15))
        return "0";
    const PrefixedValue v = withPrefix(seconds);
    return fixedDecimal(v.mantissa, 2) + " " + v.prefix + unit;
}

} // namespace harvik::scope
