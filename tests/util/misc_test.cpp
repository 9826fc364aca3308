/*
 * Tests three small helpers. LinearConversion builds y = k x + b from two points. FileLock allows
 * one holder of a lock file at a time. setText and setBits turn a bit mask into a bracketed list
 * of names and back.
 */
#include "util/file_lock.h"
#include "util/linear_conversion.h"
#include "util/set_text.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace harvik {
namespace {

TEST(LinearConversion, TwoPointsGiveSlopeAndIntercept) {
    // 0.5 V -> 0 and 4.5 V -> 400: k = 100, b = -50.
    const auto c = LinearConversion::fromPoints(0.5, 0, 4.5, 400);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->k, 100);
    EXPECT_DOUBLE_EQ(c->b, -50);
    // convertOffset applies both terms: 100 × 0.1 − 50 = −40. convertGain scales by k only: 100 ×
    // 0.002 = 0.2. apply gives 100 × 2.5 − 50 = 200.
    EXPECT_DOUBLE_EQ(c->convertOffset(0.1), -40);
    EXPECT_DOUBLE_EQ(c->convertGain(0.002), 0.2);
    EXPECT_DOUBLE_EQ(c->apply(2.5), 200);
}

TEST(LinearConversion, CoincidentPointsHaveNoLine) {
    EXPECT_FALSE(LinearConversion::fromPoints(1.0, 0, 1.0, 5));
    // Equal x values give no line; in the second pair the slope 1e308 / 1e-320 exceeds the double
    // range, and that pair is refused too.
    EXPECT_FALSE(LinearConversion::fromPoints(0, 0, 1e-320, 1e308));
}

TEST(FileLock, SecondHolderIsRefusedUntilTheFirstReleases) {
    const test::TempDir dir;
    const auto path = dir / "lock";
    {
        auto first = FileLock::tryAcquire(path);
        ASSERT_TRUE(first) << first.error();
        EXPECT_FALSE(FileLock::tryAcquire(path));
        // Moving the lock keeps it held; it is released only when the moved-to object ends with
        // the block.
        FileLock moved = std::move(first.value());
        EXPECT_FALSE(FileLock::tryAcquire(path));
    }
    EXPECT_TRUE(FileLock::tryAcquire(path));
}

TEST(SetText, MembersByNameAndBack) {
    constexpr std::string_view kNames[] = {"akLeft", "akTop", "akRight", "akBottom"};
    // Bit i stands for kNames[i], so 0b0101 sets bits 0 and 2: akLeft and akRight.
    EXPECT_EQ(setText(0b0101, kNames), "[akLeft,akRight]");
    EXPECT_EQ(setText(0, kNames), "[]");
    struct Case {
        const char* text;
        std::optional<std::uint32_t> bits;
    };
    for (const Case& c :
         {Case{"[akLeft,akRight]", 0b0101}, Case{"[]", 0}, Case{"[akTop, akBottom]", 0b1010},
          Case{"akTop,akBottom", 0b1010}, Case{"[akTop,akMiddle]", 0b0010}, Case{"9", 9},
          Case{"", std::nullopt}, Case{"9x", std::nullopt}})
        EXPECT_EQ(setBits(c.text, kNames), c.bits) << c.text;
}

} // namespace
} // namespace harvik
