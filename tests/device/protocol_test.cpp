// Frames, setup packets, counters, memory read plans and auxiliary-controller exchanges.
#include "device/aux_commands.h"
#include "device/counters.h"
#include "device/frames.h"
#include "device/memory_plan.h"
#include "device/state_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace harvik::device {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// These are the first bytes of the frames built below, carried in the setup packet right after
// request type 0x40.
TEST(FrameClassTest, WireValues) {
    EXPECT_EQ(static_cast<int>(FrameClass::Command), 4);
    EXPECT_EQ(static_cast<int>(FrameClass::MemoryWrite), 5);
    EXPECT_EQ(static_cast<int>(FrameClass::Query), 7);
    EXPECT_EQ(static_cast<int>(FrameClass::Stream), 8);
}

struct SetupCase {
    const char* name;
    Bytes command;
    SetupPacket setup;
    Bytes data;
};

// The setup packet is 0x40, then the first five frame bytes zero-padded, then the data-stage
// length in two bytes. Frame bytes past the fifth become the data stage.
TEST(SetupPacketTest, CommandBytesFillTheSetupPacketAndTheRestIsTheDataStage) {
    const std::vector<SetupCase> cases = {
        {"three bytes", {4, 2, 31}, {0x40, 4, 2, 31, 0, 0, 0, 0}, {}},
        {"five bytes travel alone", {1, 2, 3, 4, 5}, {0x40, 1, 2, 3, 4, 5, 0, 0}, {}},
        {"six bytes have a 1-byte data stage",
         {1, 2, 3, 4, 5, 6},
         {0x40, 1, 2, 3, 4, 5, 1, 0},
         {6}},
        {"calibration read",
         {7, 0x0A, 0x12, 4, 28, 0x0A, 0x12},
         {0x40, 7, 0x0A, 0x12, 4, 28, 2, 0},
         {0x0A, 0x12}},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setupPacketFor(c.command), c.setup);
        const auto data = dataStageOf(c.command);
        EXPECT_EQ(Bytes(data.begin(), data.end()), c.data);
    }
}

// 300 is 0x012C, so byte 6 holds 0x2C and byte 7 holds 0x01.
TEST(SetupPacketTest, LongDataStageLengthIsLittleEndian) {
    const Bytes command(5 + 300, 0xAA);
    const SetupPacket setup = setupPacketFor(command);
    EXPECT_EQ(setup[6], 0x2C);
    EXPECT_EQ(setup[7], 0x01);
}

// After the class byte, a length byte counts itself and every byte after it: 4, 5, 18 plus three
// arguments. A query first puts the big-endian answer length, so 256 becomes 1, 0.
TEST(FrameTest, BuildersLayOutTheirBytes) {
    const Bytes args = {0x11, 0x22, 0x33};
    EXPECT_THAT(rawFrame(0xB1, args), ElementsAre(0xB1, 0x11, 0x22, 0x33));
    EXPECT_THAT(sendFrame(18, args), ElementsAre(4, 5, 18, 0x11, 0x22, 0x33));
    EXPECT_THAT(queryFrame(23, {}, 3), ElementsAre(7, 0, 3, 2, 23));
    EXPECT_THAT(queryFrame(21, Bytes{0x01, 0x00}, 256), ElementsAre(7, 1, 0, 4, 21, 1, 0));
    EXPECT_THAT(queryBytesFrame(Bytes{28, 0x0A, 0x12}, 2578),
                ElementsAre(7, 0x0A, 0x12, 4, 28, 0x0A, 0x12));
    EXPECT_THAT(setRangesFrame(0x04030201), ElementsAre(4, 6, 4, 0x01, 0x02, 0x03, 0x04));
}

// Length byte 68 counts the 64 data bytes plus itself, the 2 and the two big-endian address bytes.
TEST(FrameTest, MemoryWriteFrameCarriesAddressAndUpToSixtyFourBytes) {
    Bytes chunk(64);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<std::uint8_t>(i);
    const CommandFrame frame = memoryWriteFrame(0xABCD, chunk);
    ASSERT_EQ(frame.size(), 69u);
    EXPECT_THAT(Bytes(frame.begin(), frame.begin() + 5), ElementsAre(5, 68, 2, 0xAB, 0xCD));
    EXPECT_EQ(Bytes(frame.begin() + 5, frame.end()), chunk);
}

// 65536 does not fit two bytes, so it is sent as 0, 0, both as the answer length and in the
// trailing length.
TEST(FrameTest, MemoryReadOfSixtyFourKibibytesSendsLengthZero) {
    EXPECT_THAT(memoryReadFrame(3, 0x1234, 65536), ElementsAre(7, 0, 0, 7, 3, 3, 0x12, 0x34, 0, 0));
    EXPECT_THAT(memoryReadFrame(0, 0, 100), ElementsAre(7, 0, 100, 7, 3, 0, 0, 0, 0, 100));
}

// Nine 3-bit fields fill 27 bits, so all sevens give 0x07FFFFFF.
TEST(RangeWordTest, ThreeBitsPerInputChannelIAtBit3I) {
    const std::array<std::uint8_t, 9> ranges = {1, 2, 3, 4, 5, 6, 7, 0, 5};
    EXPECT_EQ(packRangeWord(ranges), 1u | 2u << 3 | 3u << 6 | 4u << 9 | 5u << 12 | 6u << 15 |
                                         7u << 18 | 0u << 21 | 5u << 24);
    const std::array<std::uint8_t, 9> all7 = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(packRangeWord(all7), 0x07FFFFFFu);
}

// The first byte is the value over 256, rounded up, and the second is the value mod 256: 257 gives
// 2 and 1, while 256 gives 1 and 0.
TEST(CountTest, Count16) {
    struct Case {
        std::uint32_t v;
        std::array<std::uint8_t, 2> bytes;
    };
    for (const Case& c : std::vector<Case>{{0, {0, 0}},
                                           {1, {1, 1}},
                                           {255, {1, 255}},
                                           {256, {1, 0}},
                                           {257, {2, 1}},
                                           {512, {2, 0}},
                                           {32768, {128, 0}}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(Count16(c.v), c.bytes);
    }
}

// The cases fit cascaded stages. The low byte is v mod 256. The middle is ceil(v / 256) mod
// 2^midBits, with 0 written as 2^midBits. The high byte is ceil(ceil(v / 256) / 2^midBits). For
// 0x4001 with 6 bits, that is 65 steps, giving middle 1 and high 2.
TEST(CountTest, Count24) {
    struct Case {
        std::uint32_t v;
        int midBits;
        std::array<std::uint8_t, 3> bytes; // high, mid, low
    };
    for (const Case& c : std::vector<Case>{
             {0x4000, 6, {1, 0x40, 0}},
             {0x4001, 6, {2, 1, 1}},
             {0, 6, {0, 0x40, 0}},
             {0x3FFF, 6, {1, 0x40, 0xFF}}, // the middle stage carries over into the high one
             {0x0100, 6, {1, 1, 0}},
             {0x0080, 7, {1, 1, 0x80}},
             {0x8000, 7, {1, 0x80, 0}},
             {899, 7, {1, 4, 0x83}},
         }) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(Count24(c.v, c.midBits), c.bytes);
    }
}

// The divisor is 25 MHz over the rate, truncated, and the reload is 65536 minus it, or 0 when the
// divisor exceeds 16 bits. 18000 Hz gives 1388, hence 64148 = 0xFA94.
TEST(TimerReloadTest, FrequencyEdges) {
    EXPECT_EQ(TimerReload(300), 0);         // 83333 does not fit 16 bits
    EXPECT_EQ(TimerReload(1000000), 65511); // divisor 25
    EXPECT_EQ(TimerReload(25000000.0 / 65535), 1);
    EXPECT_EQ(TimerReload(25000000.0 / 65536), 0);
    EXPECT_EQ(TimerReload(9000 * 2.0), 0xFA94); // divisor 1388
}

TEST(TimerReloadTest, EveryDivisorGivesItsReloadBackThroughItsOwnRate) {
    for (std::uint32_t d = 1; d < 65536; ++d) {
        ASSERT_EQ(TimerReloadForDivisor(d), 65536 - d) << d;
        ASSERT_EQ(TimebaseDivisor(kTimebaseHz / d), d) << d;
        ASSERT_EQ(TimerReload(kTimebaseHz / d), 65536 - d) << d;
        // The slow reload stretches the divisor by 3/2, truncated, then adds 5 in 16 bits. Divisor
        // 1000 gives 65536 − 1500 + 5 = 64041.
        const std::uint32_t slow = d * 3 / 2;
        ASSERT_EQ(SlowTimerReloadForDivisor(d),
                  static_cast<std::uint16_t>((slow >= 65536 ? 0 : 65536 - slow) + 5))
            << d;
    }
    EXPECT_EQ(TimerReloadForDivisor(65536), 0);
}

// The divisor is never rounded up.
TEST(TimebaseDivisorTest, TruncatesRatesBetweenSteps) {
    EXPECT_EQ(TimebaseDivisor(18000), 1388u); // 1388.9
    EXPECT_EQ(TimebaseDivisor(400000), 62u);  // 62.5
    EXPECT_EQ(TimebaseDivisor(24999999), 1u); // 1.00000004
}

struct PlanCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t length;
    MemoryReadMode mode;
    std::vector<MemoryChunk> chunks;
};

// Chunks are page, offset, length. Ring reads a full 64 KiB, then its remainder on page 1 at the
// same offset, with page 2 at 0x1234 + 0x8000. Capped splits 0x012345 into page 1, offset 0x2345.
// Bounded ends a chunk at 0xFF00 + 0x100 and resumes at offset 0. Zero length plans nothing.
TEST(MemoryPlanTest, ChunksPerMode) {
    const std::vector<PlanCase> cases = {
        {"remainder first",
         0,
         0x28000,
         MemoryReadMode::RemainderFirst,
         {{0, 0, 0x8000}, {1, 0x8000, 0x10000}, {2, 0x8000, 0x10000}}},
        {"remainder first, whole pages",
         0,
         0x20000,
         MemoryReadMode::RemainderFirst,
         {{0, 0, 0x10000}, {1, 0, 0x10000}}},
        {"ring over 64 KiB",
         0x1234,
         0x28000,
         MemoryReadMode::Ring,
         {{0, 0x1234, 0x10000}, {1, 0x1234, 0x8000}, {2, 0x9234, 0x10000}}},
        {"ring at or below 64 KiB reads like remainder first",
         0x0100,
         0x10000,
         MemoryReadMode::Ring,
         {{0, 0x0100, 0x10000}}},
        {"capped",
         0x012345,
         0x18000,
         MemoryReadMode::Capped,
         {{1, 0x2345, 0x10000}, {2, 0x2345, 0x8000}}},
        {"bounded stops at page ends",
         0xFF00,
         0x300,
         MemoryReadMode::Bounded,
         {{0, 0xFF00, 0x100}, {1, 0x0000, 0x200}}},
        {"nothing", 0, 0, MemoryReadMode::Capped, {}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planMemoryRead(c.start, c.length, c.mode), c.chunks);
    }
}

TEST(AuxCommandTest, FramesAndTimings) {
    struct Case {
        const char* name;
        AuxExchange exchange;
        Bytes frame;
        int writeTimeoutMs;
        int pauseMs;
        std::uint32_t answerLength;
        int readTimeoutMs;
    };
    // Loading 300 bytes from memory uses 50 + round(300 / 1.9) = 208 ms as both write timeout and
    // pause. Queries carry their answer length and read timeout, and of these cases only auxQuery
    // has no pause.
    const std::vector<Case> cases = {
        {"put", auxPut(Bytes{1, 2, 3}), {4, 5, 32, 1, 2, 3}, 25, 52, 0, 0},
        {"command", auxCommand(7, Bytes{1, 2}), {4, 6, 32, 4, 7, 1, 2}, 25, 51, 0, 0},
        {"raw query",
         auxQueryRaw(Bytes{9, 9}, 5, 100),
         {7, 0, 5, 6, 34, 0, 5, 9, 9},
         25,
         51,
         5,
         100},
        {"query", auxQuery(7, Bytes{1}, 3, 80), {7, 0, 3, 7, 34, 0, 3, 3, 7, 1}, 25, 0, 3, 80},
        {"load from memory",
         auxLoadFromMemory(300),
         {4, 8, 33, 1, 0x2C, 4, 2, 1, 0x2C},
         208,
         208,
         0,
         0},
        {"read back", auxRead(10), {7, 0, 10, 8, 34, 0, 10, 4, 3, 0, 10}, 50, 52, 10, 53},
        {"generator stop", auxStop(50), {4, 2, 31}, 25, 50, 0, 0},
        {"controller reset", auxReset(20), {4, 2, 16}, 25, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.exchange.frame, c.frame);
        EXPECT_EQ(c.exchange.writeTimeoutMs, c.writeTimeoutMs);
        EXPECT_EQ(c.exchange.pauseMs, c.pauseMs);
        EXPECT_EQ(c.exchange.answerLength, c.answerLength);
        EXPECT_EQ(c.exchange.readTimeoutMs, c.readTimeoutMs);
    }
}

// The pause is 50 + round(n / 1.9): 64 bytes add 33.68, which rounds to 34.
TEST(AuxCommandTest, PauseGrowsWithTheBytesSent) {
    EXPECT_EQ(auxPauseMs(0), 50);
    EXPECT_EQ(auxPauseMs(64), 84);   // 33.68
    EXPECT_EQ(auxPauseMs(253), 183); // 133.16
}

// clear() returns both words to the construction values, the same ones the link restores on
// attach.
TEST(StateCacheTest, StartsAndClearsToTheDeviceDefaults) {
    DeviceStateCache cache;
    EXPECT_EQ(cache.rangeWord(), 0u);
    EXPECT_EQ(cache.logicWord(), 0xC000);
    cache.setRangeWord(0x123);
    cache.setLogicWord(0x0001);
    cache.clear();
    EXPECT_EQ(cache.rangeWord(), 0u);
    EXPECT_EQ(cache.logicWord(), 0xC000);
}

} // namespace
} // namespace harvik::device
