/*
 * Builds sample sensor, probe and option catalogues whose values are derived from an index, so
 * that entries differ from each other. Pictures, shown flags and window sets vary by index parity
 * or position, and names use Cyrillic text to exercise non-ASCII strings.
 */
#pragma once
// Catalogues with every field set to something other than its default, for round trips.

#include "sensors/catalogue.h"

#include <cstdint>
#include <vector>

namespace harvik::sensors::test {

inline std::vector<std::uint8_t> picture(std::uint8_t seed, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Odd n gets a 54 + n byte picture, a multiple of 3 is hidden, and even n needs power. The
// exponent cycles through −3, 0 and 3 for n % 3 = 0, 1 and 2, and the id is 30 characters plus 10
// + n, so 32 characters for n below 90.
inline Sensor sampleSensor(std::uint8_t category, int n) {
    Sensor s;
    s.name = "Датчик давления №" + std::to_string(n);
    s.hint = "Подсказка: 0,5 В = 0 бар";
    s.picture = n % 2 ? picture(static_cast<std::uint8_t>(n), 54 + n) : std::vector<std::uint8_t>{};
    s.id = "0123456789ABCDEF0123456789ABCD" + std::to_string(10 + n);
    s.shown = n % 3 != 0;
    s.category = category;
    s.kind = ConversionKind::Linear;
    s.y1 = -1.25 * n;
    s.y2 = 10.5 + n;
    s.x1 = 0.5;
    s.x2 = 4.5;
    s.exponent = 3 * (n % 3) - 3;
    s.unit = "бар";
    s.needsPower = n % 2 == 0;
    s.timeShiftMs = 0.125 * n;
    return s;
}

// Categories get numbers 0, 2 and 4, and category c holds c + 1 sensors numbered c × 10 + n. Each
// sensor's category byte is its category's number, only category 1 has a picture, and category 2
// is hidden.
inline SensorCatalogue sampleSensors() {
    SensorCatalogue catalogue;
    for (std::uint8_t c = 0; c < 3; ++c) {
        SensorCategory category;
        category.name = "Категория " + std::to_string(c);
        category.hint = "Подсказка категории";
        category.picture = c == 1 ? picture(c, 70) : std::vector<std::uint8_t>{};
        category.number = static_cast<std::uint8_t>(c * 2);
        category.shown = c != 2;
        for (int n = 0; n < c + 1; ++n)
            category.sensors.push_back(sampleSensor(category.number, c * 10 + n));
        catalogue.categories.push_back(category);
    }
    return catalogue;
}

// Only n = 1 gets a picture, odd n turns on the pulse detector, n = 2 is hidden, and the threshold
// is 2.5 + n.
inline Probe sampleProbe(int n) {
    Probe p;
    p.name = "Щуп " + std::to_string(n);
    p.hint = "Логический вход";
    p.picture = n == 1 ? picture(9, 40) : std::vector<std::uint8_t>{};
    p.id = "FEDCBA9876543210FEDCBA98765432" + std::to_string(10 + n);
    p.shown = n != 2;
    p.rangeVolts = 16;
    p.thresholdVolts = 2.5 + n;
    p.pulseDetector = n % 2 == 1;
    return p;
}

inline ProbeCatalogue sampleProbes() {
    ProbeCatalogue catalogue;
    for (int n = 0; n < 3; ++n)
        catalogue.probes.push_back(sampleProbe(n));
    return catalogue;
}

// Two categories of two options each, so the settings files run from Окружение0 to Окружение3 (c ×
// 2 + n). Option n has active window n + 1 and window bits 0, n + 2 and 255. The default settings
// file is filled here and cleared by samplePack.
inline OptionCatalogue sampleOptions() {
    OptionCatalogue catalogue;
    for (int c = 0; c < 2; ++c) {
        OptionCategory category;
        category.name = "Двигатель " + std::to_string(c);
        category.hint = "Рабочие окружения";
        category.picture = c == 0 ? picture(3, 20) : std::vector<std::uint8_t>{};
        category.shown = c == 0;
        for (int n = 0; n < 2; ++n) {
            Option option;
            option.name = "Настройка " + std::to_string(n);
            option.hint = "Подсказка";
            option.picture = n == 1 ? picture(5, 33) : std::vector<std::uint8_t>{};
            option.shown = n == 0;
            option.settingsFile =
                "Options\\WorkSpace\\Окружение" + std::to_string(c * 2 + n) + ".ini";
            option.activeWindow = static_cast<std::uint8_t>(n + 1);
            option.windows.set(0);
            option.windows.set(static_cast<std::size_t>(n + 2));
            option.windows.set(255);
            category.options.push_back(option);
        }
        catalogue.categories.push_back(category);
    }
    catalogue.defaultSettingsFile = "Options\\Default.ini";
    return catalogue;
}

} // namespace harvik::sensors::test
