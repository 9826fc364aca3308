/*
 * Builds display text for sensors and probes. This covers unit labels with a decimal prefix chosen
 * from the exponent, numbers in a general format with a decimal comma and a short exponent, and
 * one-line descriptions.
 */
#include "sensors/describe.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace harvik::sensors {
namespace {

constexpr std::array<std::string_view, 9> kPrefixes = {"п", "н", "мк", "м", "", "К", "М", "Г", "Т"};
constexpr std::int32_t kLowestPrefixStep = -4;
constexpr std::int32_t kHighestPrefixStep = 4;

} // namespace

std::string_view unitPrefix(std::int32_t exponent) {
    // Division truncates toward zero, so exponent -6 gives step -2 and index 2, while exponent -1
    // gives step 0 and the empty prefix. Steps beyond ±4, from exponents below -14 or above 14,
    // are clamped to the ends of the table.
    const std::int32_t step = std::clamp(exponent / 3, kLowestPrefixStep, kHighestPrefixStep);
    return kPrefixes[static_cast<std::size_t>(step - kLowestPrefixStep)];
}

std::string unitLabel(const Sensor& sensor) {
    return std::string(unitPrefix(sensor.exponent)) + sensor.unit;
}

std::optional<LinearConversion> conversionOf(const Sensor& sensor) {
    if (sensor.kind != ConversionKind::Linear)
        return std::nullopt;
    return LinearConversion::fromPoints(sensor.x1, sensor.y1, sensor.x2, sensor.y2);
}

std::string formatGeneral(double value) {
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.15G", value);
    std::string raw(buffer.data());
    // "1.5E+020"-style exponents become "1,5E20"; "E-05" becomes "E-5".
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '.') {
            text.push_back(',');
        } else if (c == 'E') {
            text.push_back('E');
            std::size_t j = i + 1;
            if (j < raw.size() && (raw[j] == '+' || raw[j] == '-')) {
                if (raw[j] == '-')
                    text.push_back('-');
                ++j;
            }
            // Leading exponent zeros are dropped, but the last digit is kept, so a zero exponent
            // still shows one digit.
            while (j + 1 < raw.size() && raw[j] == '0')
                ++j;
            text.append(raw, j, std::string::npos);
            break;
        } else {
            text.push_back(c);
        }
    }
    return text;
}

std::string describeSensor(const Sensor& sensor) {
    const std::string input =
        formatGeneral(sensor.y1) + " / " + formatGeneral(sensor.y2) + " " + unitLabel(sensor);
    // The y pair is shown as the input with the sensor's unit label; for a linear sensor, the x
    // pair follows as the output.
    if (sensor.kind == ConversionKind::Linear)
        return "Линейное, вх: " + input + ", вых: " + formatGeneral(sensor.x1) + " / " +
               formatGeneral(sensor.x2) + " В";
    return "Ограничение, вх: " + input;
}

std::string describeProbe(const Probe& probe) {
    return "Диапазон: " + formatGeneral(probe.rangeVolts) +
           ", порог: " + formatGeneral(probe.thresholdVolts) +
           ", детектор: " + (probe.pulseDetector ? "вкл" : "выкл");
}

} // namespace harvik::sensors
