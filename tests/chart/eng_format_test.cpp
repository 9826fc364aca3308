/*
 * Checks the engineering-notation formatting used for values, quantities and axis labels.
 * FormatEngValue splits a value into a number text and a metric prefix, and formatEngQuantity and
 * joinEngValue put the pieces together. The axis helpers format grouped decimals, time labels with
 * their exponent and decimal count, and degree labels.
 */
#include "util/eng_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harvik {
namespace {

struct EngCase {
    double value;
    int baseExp;
    int digits;
    char separator;
    const char* number;
    const char* prefix;
};

TEST(FormatEngValue, NumberAndPrefix) {
    // Positive digits pick a row of a digit table, as the case comments say. -3 gives up to three
    // decimals with trailing zeros dropped. With 1e-15 passed, ±1e-16 print as 0 with no prefix,
    // and NaN prints as "-".
    const EngCase cases[] = {
        {0.05, 0, 5, '.', "50.00", "м"},    {12340, 0, 5, '.', "12.34", "К"},
        {-12340, 0, 5, '.', "-12.34", "К"}, {std::nan(""), 0, 5, '.', "-", ""},
        {1e-16, 0, 5, '.', "0", ""},        {-1e-16, 0, -3, '.', "0", ""},
        {600, 0, -3, '.', "600", ""},       {1.0 / 600, 0, -3, ',', "1,667", "м"},
        {1500, 3, -3, '.', "1.5", "М"},  // kilo-units
        {0.1, 0, -3, '.', "100", "м"},   // 0.1 itself steps down
        {1e15, 0, -3, '.', "1000", "Т"}, // no prefix above tera
        {1.5, 0, 3, '.', "1.50000", ""}, // digit table, |v| < 10
        {150, 0, 6, '.', "150 ", ""},    // left-justified to the table's width
        {5, 0, 7, '.', "5.0", ""},          {25, 0, 4, '.', "25.000", ""},
        {2.5, 0, 0, '.', "2", ""},          // digits 0: whole numbers, ties to even
        {12345, 0, 2, '.', "12.3450", "К"}, // 1 and 2 digits take the table's first row
    };
    for (const EngCase& c : cases) {
        const EngValue v = FormatEngValue(c.value, c.baseExp, c.digits, 1e-15, c.separator);
        EXPECT_EQ(v.Number, c.number) << c.value << " digits " << c.digits;
        EXPECT_EQ(v.Prefix, c.prefix) << c.value << " digits " << c.digits;
    }
}

TEST(FormatEngValue, QuantitiesAndJoins) {
    EXPECT_EQ(formatEngQuantity(0.1, "с"), "100 мс");
    EXPECT_EQ(formatEngQuantity(-0.0025, "с", ','), "-2,5 мс");
    EXPECT_EQ(formatEngQuantity(10, "Гц"), "10 Гц");
    EXPECT_EQ(joinEngValue({"1.5", "К"}, " "), "1.5 К");
}

TEST(AxisNumbers, GroupedDecimals) {
    EXPECT_EQ(formatGrouped(1234567.891, 3, ',', ' '), "1 234 567,891");
    EXPECT_EQ(formatGrouped(-1234.5, 3, '.', ','), "-1,234.5");
    // Rounding to three decimals gives 1000.000, and dropping the trailing zeros leaves 1000.
    EXPECT_EQ(formatGrouped(999.99999, 3), "1000");
    // Rounding to zero also drops the minus sign.
    EXPECT_EQ(formatGrouped(-0.0001, 3), "0");
    EXPECT_EQ(formatGrouped(123, 3, '.', ' '), "123");
}

TEST(AxisNumbers, TimeExponentAndLabels) {
    EXPECT_EQ(timeAxisExponent(0.05), -3);
    EXPECT_EQ(timeAxisExponent(2), 0);
    EXPECT_EQ(timeAxisExponent(5000), 3);
    EXPECT_EQ(timeAxisExponent(0), 0);
    // The last two arguments bound the exponent: a value of 2 stays at 0, and 5e-9 stops at -3.
    EXPECT_EQ(timeAxisExponent(2, -3, 12), 0);
    EXPECT_EQ(timeAxisExponent(5e-9, -3, 12), -3); // stops at the lowest allowed
    EXPECT_EQ(formatTimeLabel(0.0123, -3, 3, "с"), "12.3 мс");
    EXPECT_EQ(formatTimeLabel(-1.5, 0, 3, "", ','), "-1,5");
    // c = 5 x span x 10^-E / pixels picks 3 ... 6 decimals.
    EXPECT_EQ(timeAxisDecimals(1, 0, 500), 3);
    EXPECT_EQ(timeAxisDecimals(0.01, 0, 500), 4);
    EXPECT_EQ(timeAxisDecimals(0.001, 0, 500), 5);
    // Here c = 5 x 0.0001 / 500 = 1e-6, the smallest of the four, which takes the maximum of 6
    // decimals.
    EXPECT_EQ(timeAxisDecimals(0.0001, 0, 500), 6);
}

TEST(AxisNumbers, Degrees) {
    // The third argument sets the precision: 100 gives whole degrees, 10 adds minutes and 0.1 adds
    // seconds, as the cases below show.
    EXPECT_EQ(formatDegreeLabel(725, 720, 100), "2:5°");
    EXPECT_EQ(formatDegreeLabel(-30, 0, 100), "-30°");
    EXPECT_EQ(formatDegreeLabel(30.5, 0, 10), "30°30'");
    // 10.25125° is 10° and 15.075', that is 15' and 4.5", printed as 04.
    EXPECT_EQ(formatDegreeLabel(10.25125, 0, 0.1), "10°15'04\"");
    EXPECT_EQ(formatDegreeLabel(29.9999, 0, 10), "30°00'"); // never 60'
    EXPECT_EQ(formatDegreeLabel(0, 0, 100), "0°");
    EXPECT_EQ(formatDegreeLabel(std::nan(""), 720, 100), "-");
}

} // namespace
} // namespace harvik
