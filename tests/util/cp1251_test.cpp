/*
 * Checks the code page 1251 to UTF-8 conversions in both directions and the UTF-8 validator. It
 * also checks the fixed-width short string field, which is a length byte followed by a zero-padded
 * area of the given size, written through ByteWriter and read through ByteReader.
 */
#include "util/cp1251.h"

#include <gtest/gtest.h>

namespace harvik {
namespace {

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // Every nonzero byte must map to valid UTF-8 and come back unchanged.
    const std::string utf8 = cp1251ToUtf8(all);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(utf8ToCp1251(utf8), all);
}

TEST(Cp1251, KnownLetters) {
    EXPECT_EQ(cp1251ToUtf8("\xCE\xF8\xE8\xE1\xEA\xE0"), "Ошибка");
    EXPECT_EQ(cp1251ToUtf8("\xA8\xB8\xB9"), "Ёё№");
    EXPECT_EQ(utf8ToCp1251("Датчик"), "\xC4\xE0\xF2\xF7\xE8\xEA");
}

TEST(Cp1251, UnmappableAndMalformedBecomeQuestionMarks) {
    // A character the code page cannot hold becomes one '?', whatever its UTF-8 length; a
    // truncated sequence at the end also becomes one '?'.
    EXPECT_EQ(utf8ToCp1251("a\xE4\xB8\xAD" "b"), "a?b"); // a CJK character
    EXPECT_EQ(utf8ToCp1251("a\xC3"), "a?");              // cut sequence
    EXPECT_FALSE(isValidUtf8("\xC0\x80"));               // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));           // surrogate
}

TEST(ShortString, WritesFixedFieldAndReadsBack) {
    ByteWriter w;
    writeShortString(w, "Канал", 10);
    // The field is 1 length byte plus 10 bytes of area. The stored length is 5 for five Cyrillic
    // letters, so the text is stored one byte per letter, and byte 6 is the first zero of the
    // padding.
    ASSERT_EQ(w.size(), 11u);
    EXPECT_EQ(w.data()[0], 5);
    EXPECT_EQ(w.data()[6], 0);
    ByteReader r(w.data());
    EXPECT_EQ(readShortString(r, 10), "Канал");
    // The reader moves past the whole area, not just past the text.
    EXPECT_EQ(r.position(), 11u);
}

TEST(ShortString, LongTextIsCutAndStoredLengthClamped) {
    ByteWriter w;
    // Text longer than the area is cut to the area size, 4 here.
    writeShortString(w, "0123456789", 4);
    EXPECT_EQ(w.size(), 5u);
    ByteReader r(w.data());
    EXPECT_EQ(readShortString(r, 4), "0123");

    const std::uint8_t bad[] = {200, 'a', 'b', 'c'};
    ByteReader r2(bad);
    // A stored length of 200 is larger than the area of 3, so it is clamped to 3 and the read does
    // not fail.
    EXPECT_EQ(readShortString(r2, 3), "abc");
    EXPECT_FALSE(r2.failed());
}

} // namespace
} // namespace harvik
