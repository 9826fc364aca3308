/*
 * Formats numbers for readouts and axis labels with a decimal separator chosen by the caller.
 * FormatEngValue rescales a value by powers of 1000 into the prefix range. It then prints the
 * mantissa either with a fixed printf pattern from kDigitTable or by rounding to a power of ten
 * and trimming zeros. The time-axis functions form a set: timeAxisExponent picks E,
 * timeAxisDecimals picks decimals for that E, and formatTimeLabel prints the scaled value through
 * formatGrouped. formatDegreeLabel splits an angle into cycle, degrees, arc minutes and arc
 * seconds.
 */
#include "util/eng_format.h"

#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace harvik {
namespace {

// printf patterns of the digit table: rows digits 3 ... 7, columns |v| >= 100, >= 10, < 10.
constexpr const char* kDigitTable[5][3] = {
    {"%-7.3f", "%-7.4f", "%-7.5f"}, {"%-6.2f", "%-6.3f", "%-6.4f"}, {"%-5.1f", "%-5.2f", "%-5.3f"},
    {"%-4.0f", "%-4.1f", "%-4.2f"}, {"%-3.0f", "%-3.0f", "%-3.1f"},
};

std::string withSeparator(std::string text, char decimalSeparator) {
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

std::string printed(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Fixed decimals, then trailing zeros (and a bare point) removed.
std::string trimmedFixed(double value, int decimals) {
    std::string text = printed(("%." + std::to_string(std::max(decimals, 0)) + "f").c_str(), value);
    if (text.find('.') != std::string::npos) {
        // Trimming runs only when a point exists, so the zeros of 100 are kept, while 2.500
        // becomes 2.5 and 3.000 becomes 3.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    // Rounding a small negative value can leave a sign: -0.0004 with 3 decimals prints "-0.000"
    // and trims to "-0".
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace

std::string_view engPrefix(int power) {
    return kEngPrefixes[std::clamp(power, kEngPowerMin, kEngPowerMax) - kEngPowerMin];
}

EngValue FormatEngValue(double value, int baseExp, int digits, double minimum,
                        char decimalSeparator) {
    if (std::isnan(value))
        return {"-", ""};
    if (std::fabs(value) < minimum)
        return {"0", ""};
    // Integer division truncates toward zero, so a baseExp of -4 starts at power -1.
    int power = std::clamp(baseExp / 3, kEngPowerMin, kEngPowerMax);
    double v = value;
    while (std::fabs(v) >= 1000 && power < kEngPowerMax) {
        v /= 1000;
        ++power;
    }
    // The bound is inclusive, so 0.1 becomes 100 at the next lower power. At kEngPowerMin the loop
    // stops, and tiny values keep a small mantissa.
    while (std::fabs(v) <= 0.1 && power >= kEngPowerMin + 1) {
        v *= 1000;
        --power;
    }
    std::string number;
    if (digits > 0) {
        const double a = std::fabs(v);
        // The column depends on the scaled mantissa: 12.5 with 5 digits takes row 2, column 1,
        // "%-5.2f", and prints "12.50".
        const int column = a >= 100 ? 0 : a >= 10 ? 1 : 2;
        number = printed(kDigitTable[std::clamp(digits, 3, 7) - 3][column], v);
    } else {
        // For digits -3 and v 1.23456: roundEven(1234.56) is 1235, times 0.001 gives 1.235,
        // printed with 3 decimals as "1.235".
        const double step = std::pow(10.0, digits);
        number = trimmedFixed(roundEven(v / step) * step, -std::min(digits, 0));
    }
    return {withSeparator(number, decimalSeparator), std::string(engPrefix(power))};
}

std::string joinEngValue(const EngValue& value, std::string_view separator) {
    return value.Number + std::string(separator) + value.Prefix;
}

std::string formatEngQuantity(double value, std::string_view unit, char decimalSeparator) {
    return joinEngValue(FormatEngValue(value, 0, -3, 1e-15, decimalSeparator), " ") +
           std::string(unit);
}

std::string formatGrouped(double value, int maxDecimals, char decimalSeparator,
                          char groupSeparator) {
    std::string text = trimmedFixed(value, maxDecimals);
    const bool negative = text.front() == '-';
    const std::size_t start = negative ? 1 : 0;
    std::size_t point = text.find('.');
    if (point == std::string::npos)
        point = text.size();
    else
        text[point] = decimalSeparator;
    // Groups are inserted right to left from the point and stop three digits short of the sign:
    // -1234567.5 with ',' becomes -1,234,567.5.
    if (groupSeparator != 0)
        for (std::size_t at = point; at > start + 3; at -= 3)
            text.insert(at - 3, 1, groupSeparator);
    return text;
}

int timeAxisExponent(double maxAbs, int expMin, int expMax) {
    if (!(maxAbs > 0))
        return 0; // nothing visible yet: plain seconds
    // Growing E only makes the mantissa smaller: a value below 1 at expMin stays at expMin.
    int e = expMin;
    // For maxAbs 0.25 and expMin -12: 2.5e11 is above 1000, so E steps up to -3, where 250 is in
    // range.
    while (e + 3 <= expMax && maxAbs * std::pow(10.0, -e) > 1000)
        e += 3;
    return e;
}

int timeAxisDecimals(double span, int exponent, int axisPixels) {
    // c is five pixels' worth of the span in units of 10^E. For a span of 1 s, E 0 and 500 pixels,
    // c is 0.01, above 0.0005, so 3 decimals. Finer spacing gives more decimals, up to 6.
    const double c = 5 * span * std::pow(10.0, -exponent) / (axisPixels > 0 ? axisPixels : 500);
    constexpr double kLimits[] = {0.0005, 0.00005, 0.000005};
    for (int i = 0; i < 3; ++i)
        if (c > kLimits[i])
            return 3 + i;
    return 6;
}

std::string formatTimeLabel(double seconds, int exponent, int decimals, std::string_view unit,
                            char decimalSeparator, char groupSeparator) {
    std::string text = formatGrouped(seconds * std::pow(10.0, -exponent), decimals,
                                     decimalSeparator, groupSeparator);
    if (!unit.empty())
        text += " " + std::string(engPrefix(exponent / 3)) + std::string(unit);
    return text;
}

std::string formatDegreeLabel(double degrees, double period, double span) {
    if (std::isnan(degrees))
        return "-";
    std::string text;
    double angle = std::fabs(degrees);
    // With a period the sign is dropped and cycles count from 1: 800 with period 720 gives "2:"
    // and an angle of 80.
    if (period > 0) {
        const double cycle = std::trunc(angle / period);
        text = std::to_string(static_cast<long long>(cycle) + 1) + ":";
        angle -= cycle * period;
    } else if (degrees < 0) {
        text = "-";
    }
    // Whole units of the finest part shown, rounded once so that 59.99' never shows as 60'.
    const int parts = span < 0.25 ? 3 : span < 15 ? 2 : 1;
    const long long unitsPerDegree = parts == 3 ? 3600 : parts == 2 ? 60 : 1;
    // Rounding happens once, in the finest unit. With minutes shown, 10.9999 x 60 = 659.994 rounds
    // to 660, printed as 11°00'.
    const long long units = roundEvenToInt(angle * static_cast<double>(unitsPerDegree));
    text += std::to_string(units / unitsPerDegree) + "°";
    char buffer[16];
    if (parts >= 2) {
        // unitsPerDegree / 60 is 60 when seconds are shown and 1 when only minutes are, so this
        // gives the minutes within the degree either way.
        std::snprintf(buffer, sizeof buffer, "%02lld'", units / (unitsPerDegree / 60) % 60);
        text += buffer;
    }
    if (parts == 3) {
        std::snprintf(buffer, sizeof buffer, "%02lld\"", units % 60);
        text += buffer;
    }
    return text;
}

} // namespace harvik
