/*
 * Checks that ByteWriter output read back through ByteReader gives the same values in both byte
 * orders. It also checks that a read past the end fails, keeps failing and returns zero, and that
 * roundEvenToInt rounds exact halves to the even neighbour.
 */
#include "util/byte_io.h"
#include "util/rounding.h"

#include <gtest/gtest.h>

namespace harvik {
namespace {

TEST(ByteIo, RoundTripsEveryFieldKind) {
    ByteWriter w;
    w.u8(0xAB);
    w.u16le(0x1234);
    w.u32le(0xDEADBEEF);
    w.i32le(-5);
    w.f64le(-1.25);
    w.u16be(0x1234);
    w.u32be(0x01020304);
    const auto& b = w.data();
    ASSERT_EQ(b.size(), 1u + 2 + 4 + 4 + 8 + 2 + 4);
    // The u16le field starts at offset 1 and puts its low byte first.
    EXPECT_EQ(b[1], 0x34);
    EXPECT_EQ(b[2], 0x12);
    // The u16be field starts at offset 1 + 2 + 4 + 4 + 8 = 19 and puts its high byte first.
    EXPECT_EQ(b[19], 0x12);
    EXPECT_EQ(b[20], 0x34);

    ByteReader r(b);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.u16le(), 0x1234);
    EXPECT_EQ(r.u32le(), 0xDEADBEEFu);
    EXPECT_EQ(r.i32le(), -5);
    EXPECT_EQ(r.f64le(), -1.25);
    EXPECT_EQ(r.u16be(), 0x1234);
    EXPECT_EQ(r.u32be(), 0x01020304u);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteIo, ReadPastEndFailsAndYieldsZero) {
    const std::uint8_t data[3] = {1, 2, 3};
    ByteReader r(data);
    // The two-byte read fits, so it succeeds. The four-byte read that follows needs more than the
    // one byte left, so it fails and returns 0.
    EXPECT_EQ(r.u16le(), 0x0201);
    EXPECT_EQ(r.u32le(), 0u);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.u8(), 0u); // stays failed even though one byte is left
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Rounding, TiesGoToEven) {
    struct Case {
        double in;
        std::int64_t out;
    };
    for (auto c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0}, Case{-1.5, -2},
                   Case{2.4999, 2}, Case{2.5001, 3}}) {
        // 2.5 rounds to 2 and -1.5 rounds to -2, because a half goes to the even integer; 2.4999
        // and 2.5001 are not halves and round normally.
        EXPECT_EQ(roundEvenToInt(c.in), c.out) << c.in;
    }
}

} // namespace
} // namespace harvik
