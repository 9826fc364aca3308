/*
 * Tests the number text used in ini values and the letter case folding used for names.
 * formatIniDouble writes up to 15 significant digits with a point in any locale. parseIniDouble
 * takes a point or a comma and rejects anything else, and parseIniInt takes only decimal text that
 * fits in 64 bits. foldCase lowers Latin and Cyrillic capitals and leaves other bytes as they are.
 */
#include "util/case_fold.h"
#include "util/ini_numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace harvik {
namespace {

struct FormatCase {
    double value;
    const char* text;
};

class FormatIniDouble : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatIniDouble, GeneralFormatWith15Digits) {
    // With 15 significant digits, 0.1 + 0.2 prints as 0.3 and 1/3 as fifteen threes.
    // 123456789012345 has 15 digits and stays plain, while 1e15 needs 16 and switches to an
    // exponent.
    EXPECT_EQ(formatIniDouble(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatIniDouble,
    ::testing::Values(FormatCase{0.1, "0.1"}, FormatCase{1e-07, "1e-07"},
                      FormatCase{12345.678, "12345.678"}, FormatCase{0, "0"},
                      FormatCase{-2.5, "-2.5"}, FormatCase{1e15, "1e+15"},
                      FormatCase{123456789012345, "123456789012345"}, FormatCase{0.1 + 0.2, "0.3"},
                      FormatCase{1.0 / 3, "0.333333333333333"}, FormatCase{0.0001, "0.0001"},
                      FormatCase{2.5e-300, "2.5e-300"},
                      FormatCase{std::numeric_limits<double>::infinity(), "inf"}));

TEST(FormatIniDouble, IgnoresTheProcessLocale) {
    // A GUI process takes the user's locale, whose separator may be a comma.
    const char* ruRu = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    const std::string text = formatIniDouble(0.5);
    // The "C" locale is restored before a possible skip, so a changed locale cannot leak into
    // later tests.
    std::setlocale(LC_NUMERIC, "C");
    if (ruRu == nullptr)
        GTEST_SKIP() << "no ru_RU.UTF-8 locale";
    EXPECT_EQ(text, "0.5");
}

struct ParseCase {
    const char* text;
    std::optional<double> value;
};

class ParseIniDouble : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseIniDouble, AcceptsEitherSeparator) {
    // Surrounding whitespace and one leading sign are allowed. Group separators, inner spaces,
    // inf, nan, hex and values beyond the double range are rejected.
    EXPECT_EQ(parseIniDouble(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ParseIniDouble,
    ::testing::Values(ParseCase{"0.1", 0.1}, ParseCase{"0,1", 0.1}, ParseCase{" 2,5 ", 2.5},
                      ParseCase{"\t-3.75", -3.75}, ParseCase{"+4", 4.0}, ParseCase{"1e-07", 1e-07},
                      ParseCase{"1,5E3", 1500.0}, ParseCase{"12345.678", 12345.678},
                      ParseCase{"", std::nullopt}, ParseCase{"  ", std::nullopt},
                      ParseCase{"1.5x", std::nullopt}, ParseCase{"1,234.5", std::nullopt},
                      ParseCase{"1 5", std::nullopt}, ParseCase{"inf", std::nullopt},
                      ParseCase{"nan", std::nullopt}, ParseCase{"1e400", std::nullopt},
                      ParseCase{"+-1", std::nullopt}, ParseCase{"++1", std::nullopt},
                      ParseCase{"0x10", std::nullopt}, ParseCase{"abc", std::nullopt}));

TEST(ParseIniDouble, ReadsBackEveryFormattedValue) {
    for (const double v : {0.1, -1e-300, 6.02214076e23, 1.0 / 7, 65536.0, -0.0})
        EXPECT_NEAR(*parseIniDouble(formatIniDouble(v)), v, std::abs(v) * 1e-14);
}

TEST(ParseIniInt, DecimalOnly) {
    EXPECT_EQ(parseIniInt("65536"), 65536);
    EXPECT_EQ(parseIniInt(" -1 "), -1);
    EXPECT_EQ(parseIniInt("+7"), 7);
    // The 64-bit minimum is accepted, while 9223372036854775808, one past the maximum, is
    // rejected.
    EXPECT_EQ(parseIniInt("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    for (const char* bad :
         {"", "+", "-", "9223372036854775808", "0x1F", "1.0", "1,0", "12a", "+-3"})
        EXPECT_FALSE(parseIniInt(bad)) << bad;
}

TEST(FoldCase, LatinAndCyrillicCapitals) {
    EXPECT_EQ(foldCase("ShowHint"), "showhint");
    EXPECT_EQ(foldCase("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"), "абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    // Capitals outside the main А to Я block must fold too.
    EXPECT_EQ(foldCase("ЂЃЄЅІЇЈЉЊЋЌЍЎЏЀ"), "ђѓєѕіїјљњћќѝўџѐ");
    EXPECT_EQ(foldCase("уже малые: ё, я, z"), "уже малые: ё, я, z");
    EXPECT_EQ(foldCase("Ω Ä"), "Ω Ä"); // other scripts are compared as spelled
}

TEST(FoldCase, MalformedTextIsHarmless) {
    EXPECT_EQ(foldCase("\xD0"), "\xD0");
    EXPECT_EQ(foldCase("\xD0"
                       "A"),
              "\xD0"
              "a");
    // A stray lead byte is copied through and scanning resumes at the next byte, so a valid pair
    // after it is still folded.
    EXPECT_EQ(foldCase("\xD0\xD0\x90"), "\xD0\xD0\xB0");
}

} // namespace
} // namespace harvik
