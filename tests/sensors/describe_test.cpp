/*
 * Checks the text forms of sensors and probes. These are the unit prefix picked from the
 * power-of-ten exponent, the two-point linear conversion from volts to the sensor's unit, the
 * one-line descriptions, and the general number format with a comma as decimal separator.
 */
#include "sensors/describe.h"

#include <gtest/gtest.h>

namespace harvik::sensors {
namespace {

TEST(UnitPrefix, ExponentDivThreeClampedToTheTable) {
    const struct {
        std::int32_t exponent;
        const char* prefix;
    } cases[] = {
        {-15, "п"}, {-12, "п"}, {-9, "н"}, {-6, "мк"},
        {-3, "м"},  {-2, ""},   {-1, ""},  {0, ""},
        {2, ""},    {3, "К"},   {5, "К"},  {6, "М"},
        {9, "Г"},   {12, "Т"},  {30, "Т"}, {std::numeric_limits<std::int32_t>::min(), "п"},
    };
    // The exponent is divided by three, truncating toward zero, so -2, -1 and 2 give no prefix.
    // Results beyond the table clamp to its ends: -15 and INT32_MIN give "п", and 30 gives "Т".
    for (const auto& c : cases)
        EXPECT_EQ(unitPrefix(c.exponent), c.prefix) << c.exponent;
}

TEST(TwoPointConversion, LinearSensorMapsVoltsToItsUnit) {
    Sensor s;
    s.kind = ConversionKind::Linear;
    s.x1 = 0.5, s.y1 = 0;
    s.x2 = 4.5, s.y2 = 10;
    const auto c = conversionOf(s);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->apply(0.5), 0);
    EXPECT_DOUBLE_EQ(c->apply(4.5), 10);
    EXPECT_DOUBLE_EQ(c->apply(2.5), 5);
    // The line through (0.5 V, 0) and (4.5 V, 10) has slope 10 / 4 = 2.5. So 0 V gives 2.5 × (0 −
    // 0.5) = −1.25, which lies outside the two points.
    EXPECT_DOUBLE_EQ(c->apply(0), -1.25);

    s.x2 = s.x1; // no line through one voltage
    EXPECT_FALSE(conversionOf(s));
    s.kind = ConversionKind::Limits;
    s.x2 = 4.5;
    EXPECT_FALSE(conversionOf(s)) << "a limits sensor converts nothing";
}

TEST(Describe, SensorsAndProbes) {
    Sensor s;
    s.kind = ConversionKind::Linear;
    s.y1 = 0, s.y2 = 10, s.x1 = 0.5, s.x2 = 4.5;
    s.exponent = 3;
    s.unit = "Па";
    EXPECT_EQ(describeSensor(s), "Линейное, вх: 0 / 10 КПа, вых: 0,5 / 4,5 В");
    s.kind = ConversionKind::Limits;
    s.y1 = -1000, s.y2 = 1000;
    s.exponent = 0;
    s.unit = "В";
    EXPECT_EQ(describeSensor(s), "Ограничение, вх: -1000 / 1000 В");

    Probe p;
    EXPECT_EQ(describeProbe(p), "Диапазон: 1000, порог: 500, детектор: выкл");
    p.pulseDetector = true;
    p.thresholdVolts = 2.5;
    EXPECT_EQ(describeProbe(p), "Диапазон: 1000, порог: 2,5, детектор: вкл");
}

TEST(Describe, GeneralNumberFormat) {
    EXPECT_EQ(formatGeneral(0.1), "0,1");
    // Numbers keep fifteen significant digits. Large and small values switch to an "E" exponent
    // with no plus sign and no leading zeros.
    EXPECT_EQ(formatGeneral(1.0 / 3), "0,333333333333333");
    EXPECT_EQ(formatGeneral(-2), "-2");
    EXPECT_EQ(formatGeneral(1e20), "1E20");
    EXPECT_EQ(formatGeneral(1.5e-7), "1,5E-7");
}

} // namespace
} // namespace harvik::sensors
