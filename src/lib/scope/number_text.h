#pragma once
// Number texts of the oscilloscope's labels and hints: a decimal comma, SI prefixes, digit
// grouping.

#include <cstdint>
#include <string>

namespace harvik::scope {

// value with at most `decimals` decimals, a decimal comma and trailing zeros dropped:
// 1.25 -> "1,25", 2.0 -> "2".
std::string trimmedDecimal(double value, int decimals);

// value with exactly `decimals` decimals and a decimal comma: 12.5 -> "12,50".
std::string fixedDecimal(double value, int decimals);

// Whole number with its digits grouped in threes by spaces: 262144 -> "262 144".
std::string groupedInteger(std::int64_t value);

struct PrefixedValue {
    double mantissa = 0;
    const char* prefix = ""; // "п", "н", "мк", "м", "", "К", "М", "Г", "Т"
};

// The prefix that puts the mantissa into [1, 1000) (clamped to pico ... tera); 0 stays 0
// with no prefix. `smallest` limits how small a prefix may be chosen (exponent, a multiple
// of 3, e.g. -6 for micro).
PrefixedValue withPrefix(double value, int smallest = -12);

// A duration: two decimals, a space, the prefix and the unit ("100,00 мкс"); a magnitude below
// 1e-15 is "0".
std::string durationText(double seconds, const std::string& unit);

} // namespace harvik::scope
