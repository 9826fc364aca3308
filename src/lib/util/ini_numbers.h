#pragma once
// Numbers in settings files: written in the C locale's form so that a file reads the same under
// every locale, read with either decimal separator because older files carry the separator of
// the system that wrote them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace harvik {

// General format with up to 15 significant digits and '.' as separator: "0.1", "1e-07",
// "12345.678". Infinities and NaN give "inf", "-inf" and "nan", which parseIniDouble refuses.
std::string formatIniDouble(double v);

// Accepts ',' or '.' as the decimal separator, an optional leading '+' and spaces or tabs around
// the number. Empty text, trailing junk, overflow and non-finite values give nothing.
std::optional<double> parseIniDouble(std::string_view text);

// A decimal integer with an optional sign and spaces or tabs around it; nothing on junk or
// overflow.
std::optional<std::int64_t> parseIniInt(std::string_view text);

// Removes spaces, tabs and carriage returns from both ends.
std::string_view trimIniSpace(std::string_view text);

} // namespace harvik
