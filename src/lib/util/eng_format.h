#pragma once
// Engineering number formatting for readouts: SI prefixes, a digit-count table, axis labels of
// time values and crankshaft angles. The decimal separator is always a parameter, so the
// machine's locale never changes a text.

#include <string>
#include <string_view>

namespace harvik {

// Prefixes for the powers 10^-12 ... 10^12 in steps of three.
inline constexpr std::string_view kEngPrefixes[] = {"п", "н", "мк", "м", "", "К", "М", "Г", "Т"};
inline constexpr int kEngPowerMin = -4;
inline constexpr int kEngPowerMax = 4;

// The prefix of 10^(3 x power), power within kEngPowerMin ... kEngPowerMax (clamped).
std::string_view engPrefix(int power);

struct EngValue {
    std::string Number; // mantissa text, "-" for NaN, "0" below the minimum
    std::string Prefix; // SI prefix of the mantissa, may be empty
};

// `value` is in units of 10^baseExp. digits 3 ... 7 pick a row of the digit table (the number
// is left-justified to the table's width; 1 and 2 take row 3, above 7 row 7); digits <= 0 round to
// 10^digits and print without trailing zeros. The prefix is chosen so that the mantissa lies in
// (0.1, 1000).
EngValue FormatEngValue(double value, int baseExp, int digits, double minimum,
                        char decimalSeparator = '.');

// Number, then `separator`, then the prefix.
std::string joinEngValue(const EngValue& value, std::string_view separator);

// A magnitude as the readouts write it: rounded to three decimals, a space, the prefix and the
// unit ("100 мс", "10 Гц").
std::string formatEngQuantity(double value, std::string_view unit, char decimalSeparator = '.');

// "#,##0.###"-style text: integer part grouped by thousands with groupSeparator (none when 0),
// at most maxDecimals decimals without trailing zeros.
std::string formatGrouped(double value, int maxDecimals, char decimalSeparator = '.',
                          char groupSeparator = 0);

// Exponent E (a multiple of 3) of the time axis' prefix: starts at expMin and grows by 3 until
// maxAbs x 10^-E lies in [1, 1000], stopping at expMax (and staying at expMin when the value
// is below 1 there); 0 when maxAbs is 0.
int timeAxisExponent(double maxAbs, int expMin = -12, int expMax = 12);

// Decimals of a time-axis label: 3 ... 6 from c = 5 x span x 10^-E / axis pixels (500 when
// unknown).
int timeAxisDecimals(double span, int exponent, int axisPixels);

// Label text of a time value on an axis of exponent E; with a unit: + " " + prefix + unit.
std::string formatTimeLabel(double seconds, int exponent, int decimals, std::string_view unit,
                            char decimalSeparator = '.', char groupSeparator = 0);

// Angle label: with a period P > 0 the cycle number and ":" first; whole degrees with the degree
// sign, then arc minutes (span below 15°) and arc seconds (span below 0.25°) as two digits with
// "'" and "\"". NaN gives "-".
std::string formatDegreeLabel(double degrees, double period, double span);

} // namespace harvik
