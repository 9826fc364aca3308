#include "chart/knob_series_data.h"

#include <gtest/gtest.h>

#include <cstring>

namespace harvik::chart {
namespace {

TSeriesValue entry(double value, std::string label, bool major, std::string hint, int x, int y) {
    TSeriesValue e;
    e.Value = value;
    e.Label = std::move(label);
    e.Major = major;
    e.Hint = std::move(hint);
    e.OffsetX = x;
    e.OffsetY = y;
    return e;
}

// Entries that need every integer width, both string forms and awkward values.
const TSeriesValues kRates = {
    entry(600, "600", true, "Fд = 600 Гц", 0, 0),
    entry(0.1, "", false, "", -3, 127),
    entry(1.25e-7, "125н", true, std::string(300, 'x'), -129, 40000),
    entry(-2e6, "-2М", false, "plain", -70000, 2147483647),
};

void expectSame(const TSeriesValues& actual, const TSeriesValues& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].Value, expected[i].Value) << i;
        EXPECT_EQ(actual[i].Label, expected[i].Label) << i;
        EXPECT_EQ(actual[i].Major, expected[i].Major) << i;
        EXPECT_EQ(actual[i].Hint, expected[i].Hint) << i;
        EXPECT_EQ(actual[i].OffsetX, expected[i].OffsetX) << i;
        EXPECT_EQ(actual[i].OffsetY, expected[i].OffsetY) << i;
    }
}

TEST(KnobSeriesData, WritesTheTypedValueStream) {
    const std::vector<std::uint8_t> bytes = writeSeriesData({entry(1, "1", true, "", 2, -300)});
    const std::vector<std::uint8_t> expected = {1, 2,    1, // list, count 1
                                                5, 0,    0,    0,    0,    0,
                                                0, 0,    0x80, 0xFF, 0x3F, // extended 1.0
                                                6, 1,    '1',              // "1"
                                                9,                         // true
                                                6, 0,                      // ""
                                                2, 2,                      // 2
                                                3, 0xD4, 0xFE,             // -300
                                                0};                        // end of list
    EXPECT_EQ(bytes, expected);
}

TEST(KnobSeriesData, RoundTripsEveryField) {
    const Result<TSeriesValues> read = readSeriesData(writeSeriesData(kRates));
    ASSERT_TRUE(read) << read.error();
    expectSame(*read, kRates);
    const Result<TSeriesValues> empty = readSeriesData(writeSeriesData({}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(KnobSeriesData, ReadsTheOtherValueForms) {
    // Count as a 16-bit integer, the value as a double, a code page 1251 label, a UTF-16 hint.
    std::vector<std::uint8_t> bytes = {1, 3, 1, 0, 21};
    const double v = 1500;
    std::uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
    const std::vector<std::uint8_t> rest = {
        12, 2,    0, 0, 0, '1',  0xCA,             // "1К" in code page 1251, long form
        8,                                         // false
        18, 2,    0, 0, 0, 0x1F, 0x04, 0x3D, 0xD8, // "П" and a lone surrogate
        4,  1,    0, 0, 0,                         // 1 as 32 bits
        2,  0xFF,                                  // -1
        0};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    const Result<TSeriesValues> read = readSeriesData(bytes);
    ASSERT_TRUE(read) << read.error();
    expectSame(*read, {entry(1500, "1К", false, "П\xEF\xBF\xBD", 1, -1)});
}

TEST(KnobSeriesData, DamagedStreamsAreRefused) {
    const std::vector<std::uint8_t> good = writeSeriesData(kRates);
    // Every cut short of the end.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(readSeriesData({good.data(), n})) << "cut at " << n;
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bad = good;
        bad[at] = value;
        return bad;
    };
    // Extended values a double cannot hold: infinity or NaN, and one beyond its range.
    std::vector<std::uint8_t> notANumber = writeSeriesData({entry(1, "", false, "", 0, 0)});
    notANumber[12] = 0xFF;
    notANumber[13] = 0x7F;
    std::vector<std::uint8_t> tooLarge = notANumber;
    tooLarge[12] = 0xFE;
    const std::vector<std::vector<std::uint8_t>> cases = {
        changed(0, 2),                     // not a list
        changed(2, 100),                   // more entries than bytes
        changed(2, 0xFF),                  // a negative count
        changed(3, 6),                     // a string where the value belongs
        {1, 4, 0xFF, 0xFF, 0xFF, 0x7F, 0}, // a count of 2^31 - 1
        {1, 2, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 20, 0xFF, 0xFF, 0xFF, 0xFF},
        {1, 2, 1, 2, 1, 20, 2, 0, 0, 0, 0xC3, 0x28, 8, 6, 0, 2, 0, 2, 0, 0},       // bad UTF-8
        {1, 2, 1, 2, 1, 18, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // huge UTF-16
        notANumber,
        tooLarge,
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(readSeriesData(cases[i])) << "case " << i;
}

} // namespace
} // namespace harvik::chart
