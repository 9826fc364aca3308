// Frames are found through the end-offset table and read through a byte source; a read that
// fails or comes short leaves no sweep.

#include "frame_data.h"
#include "recordings/byte_source.h"
#include "recordings/frame_store.h"
#include "recordings/messages.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace harvik {
namespace {

using testing::appendFrame;
using testing::sampleFrame;

// Both header and samples are checked with EXPECT rather than ASSERT, so a mismatch reports which
// part differs and still checks the other.
void expectSameSweep(const Sweep& actual, const Sweep& expected) {
    EXPECT_EQ(actual.header, expected.header);
    EXPECT_EQ(actual.samples, expected.samples);
}

// Table entries are end offsets relative to the frame area, and frames are numbered from 1: frame
// k spans [entry k-1, entry k), with frame 1 starting at 0. For {400, 1000, 5000}, frame 2 is
// bytes 400 to 1000 (600 bytes), and only numbers 1 to 3 are contained.
TEST(FrameTable, FrameOneStartsAtZeroAndFrameKAtEntryKMinusOne) {
    const FrameTable table({400, 1000, 5000});
    EXPECT_EQ(table.count(), 3u);
    EXPECT_EQ(table.frameStart(1), 0u);
    EXPECT_EQ(table.frameEnd(1), 400u);
    EXPECT_EQ(table.frameStart(2), 400u);
    EXPECT_EQ(table.frameEnd(2), 1000u);
    EXPECT_EQ(table.frameStart(3), 1000u);
    EXPECT_FALSE(table.contains(0));
    EXPECT_TRUE(table.contains(3));
    EXPECT_FALSE(table.contains(4));
}

// Three frames of different shapes behind a file header of `offset` bytes.
class FrameArea : public ::testing::Test {
protected:
    // The frame area starts this far into the file, and table offsets do not include it, so
    // readFrame must add it to every entry.
    static constexpr std::uint64_t kDataOffset = 77;

    void SetUp() override {
        // The frames differ in channel count and length, so their sizes differ. With the 315-byte
        // sweep header that the layout test requires, frame 1 (3 channels padded to group 4, 10
        // steps, 80 sample bytes) ends at 395.
        frames = {sampleFrame(3, 10, 1), sampleFrame(1, 25, 2), sampleFrame(8, 4, 3)};
        std::vector<std::uint8_t> area;
        for (const Sweep& f : frames)
            appendFrame(area, table, f);
        file.assign(kDataOffset, 0xEE);
        file.insert(file.end(), area.begin(), area.end());
    }

    // The original sweeps are kept so that reads can be compared against them. The table records
    // each frame's end as it is appended.
    std::vector<Sweep> frames;
    FrameTable table;
    std::vector<std::uint8_t> file;
};

TEST_F(FrameArea, EveryFrameReadsBackFromTheDataOffset) {
    MemoryByteSource source(file);
    // Frame numbers run from 1, hence frames[k - 1]. SCOPED_TRACE tags each failure with k.
    for (std::size_t k = 1; k <= frames.size(); ++k) {
        SCOPED_TRACE(k);
        auto frame = readFrame(source, kDataOffset, table, k);
        ASSERT_TRUE(frame) << frame.error();
        expectSameSweep(*frame, frames[k - 1]);
    }
}

TEST_F(FrameArea, FrameNumbersOutsideTheTableFail) {
    MemoryByteSource source(file);
    // 0 and 4 lie just outside the three numbered frames.
    EXPECT_FALSE(readFrame(source, kDataOffset, table, 0));
    EXPECT_FALSE(readFrame(source, kDataOffset, table, 4));
}

TEST_F(FrameArea, ShortReadFails) {
    file.resize(file.size() - 1); // the last frame's samples come short
    MemoryByteSource source(file);
    // The cut lies inside frame 3, so frame 2, which ends earlier, must still read in full.
    EXPECT_TRUE(readFrame(source, kDataOffset, table, 2));
    auto last = readFrame(source, kDataOffset, table, 3);
    ASSERT_FALSE(last);
    // A short read yields the process-data message and no partial sweep.
    EXPECT_EQ(last.error(), kProcessDataMessage);
}

// Each table gives frame 1 (or frame 2 in the last case) a span that is not header size plus
// TotalBytes. Either direction, a span below header size, and a negative span must all be refused.
TEST_F(FrameArea, FrameWhoseTableEntryDisagreesWithItsHeaderFails) {
    MemoryByteSource source(file);
    const struct {
        const char* fault;
        std::vector<std::uint64_t> ends;
    } cases[] = {
        {"one byte longer", {table.frameEnd(1) + 1, table.frameEnd(2), table.frameEnd(3)}},
        {"one byte shorter", {table.frameEnd(1) - 1, table.frameEnd(2), table.frameEnd(3)}},
        {"shorter than a header", {100, table.frameEnd(2), table.frameEnd(3)}},
        {"ends before it starts", {table.frameEnd(2), table.frameEnd(1), table.frameEnd(3)}},
    };
    for (const auto& c : cases) {
        const FrameTable bad(c.ends);
        // Only the swapped case has ends[1] < ends[0], and there frame 2 is the one whose start
        // exceeds its end.
        EXPECT_FALSE(readFrame(source, kDataOffset, bad, c.ends[1] < c.ends[0] ? 2 : 1)) << c.fault;
    }
}

TEST_F(FrameArea, FrameWithAnInvalidHeaderFails) {
    // Byte 1 of a sweep header is GroupSize, and 3 is never a valid group size. Frame 2 still
    // reading shows that the fault stays confined to its own frame.
    file[kDataOffset + 1] = 3; // group size of frame 1
    MemoryByteSource source(file);
    EXPECT_FALSE(readFrame(source, kDataOffset, table, 1));
    EXPECT_TRUE(readFrame(source, kDataOffset, table, 2));
}

// A source that holds bytes only at one place far into a huge file, zeros elsewhere.
class SparseSource : public ByteSource {
public:
    // Simulates a file far larger than memory: bytes_ sits at absolute offset base_, every other
    // byte up to size_ reads as zero, and reads past size_ come short.
    SparseSource(std::uint64_t base, std::vector<std::uint8_t> bytes, std::uint64_t size)
        : base_(base), bytes_(std::move(bytes)), size_(size) {}

    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        std::size_t n = 0;
        // The loop stops at size_, so a read at or past the end returns 0 rather than failing.
        for (; n < out.size() && offset + n < size_; ++n) {
            const std::uint64_t at = offset + n;
            // at >= base_ is tested first, so at - base_ cannot wrap.
            const bool inside = at >= base_ && at - base_ < bytes_.size();
            out[n] = inside ? bytes_[at - base_] : 0;
        }
        return n;
    }
    std::uint64_t size() override { return size_; }

private:
    std::uint64_t base_;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t size_;
};

// Frame 2 sits at absolute offset 0x80000000 + 0x100000100 = 0x180000100. Any 32-bit truncation on
// the way would read at 0x80000100, where the source holds only zeros. Frame 1 is a dummy span
// that is never read.
TEST(FrameLookup, OffsetsBeyondFourGibibytes) {
    const Sweep frame = sampleFrame(2, 50, 9);
    std::vector<std::uint8_t> bytes;
    FrameTable single;
    appendFrame(bytes, single, frame);

    constexpr std::uint64_t kDataOffset = 0x80000000;  // 2 GiB of file header
    constexpr std::uint64_t kFrameStart = 0x100000100; // 4 GiB + 256 into the frame area
    const FrameTable table({kFrameStart, kFrameStart + bytes.size()});
    // The source ends exactly at the frame's last byte, so reading even one byte too many comes
    // short.
    SparseSource source(kDataOffset + kFrameStart, bytes, kDataOffset + kFrameStart + bytes.size());
    auto read = readFrame(source, kDataOffset, table, 2);
    ASSERT_TRUE(read) << read.error();
    expectSameSweep(*read, frame);
}

TEST(FrameLookup, DataOffsetThatWouldOverflowFails) {
    MemoryByteSource source({});
    const FrameTable table({1000});
    // Adding the frame end of 1000 to 2^64 - 11 wraps to 989, and readFrame must fail instead.
    EXPECT_FALSE(readFrame(source, ~std::uint64_t{0} - 10, table, 1));
}

class TempFile : public test::TempDirTest {
protected:
    // Ten ASCII digits make each byte equal to '0' plus its offset, so read results show where
    // they came from.
    void SetUp() override { test::writeFile(path, "0123456789"); }
    const std::filesystem::path path = dir / "bytes.bin";
};

TEST_F(TempFile, FileSourceReadsAtAnyOffsetAndStopsAtTheEnd) {
    auto opened = FileByteSource::open(path);
    ASSERT_TRUE(opened) << opened.error();
    ByteSource& source = **opened;
    EXPECT_EQ(source.size(), 10u);
    std::array<std::uint8_t, 4> out{};
    // From offset 3, four bytes are available ("3456"). From 8, only two remain, which is a short
    // count and not an error. Near the top of the offset range the count is 0 without a fault.
    auto n = source.readAt(3, out);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 4u);
    EXPECT_EQ(std::string(out.begin(), out.end()), "3456");
    n = source.readAt(8, out);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 2u);
    n = source.readAt(~std::uint64_t{0} - 1, out);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 0u);
    // readExactAt requires every byte of out: at 8 only 2 of 4 exist, while at 6 exactly 4 remain.
    EXPECT_FALSE(readExactAt(source, 8, out));
    EXPECT_TRUE(readExactAt(source, 6, out));
}

TEST_F(TempFile, FileThatShrinksGivesShortReadsNotFaults) {
    auto opened = FileByteSource::open(path);
    ASSERT_TRUE(opened);
    std::filesystem::resize_file(path, 2);
    // size() reflects the file as it is now, not as it was when opened.
    EXPECT_EQ((*opened)->size(), 2u);
    std::array<std::uint8_t, 4> out{};
    EXPECT_FALSE(readExactAt(**opened, 0, out));
}

TEST(FileByteSource, MissingFileGivesTheOpenMessage) {
    // The path has a non-ASCII name, and the message must carry it unchanged after the first line.
    const std::filesystem::path missing = "/nonexistent-harvik/Запись.hk";
    auto opened = FileByteSource::open(missing);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "Не удалось открыть выбранный файл:\n/nonexistent-harvik/Запись.hk"
                              "\nВозможно, файл занят другим приложением.\n"
                              "Пожалуйста, закройте другие приложения и повторите попытку.");
}

TEST(Messages, DataAccessCarriesTheCodeInHex) {
    const std::string text = dataAccessMessage(0x1F);
    // rfind at position 0 tests for a prefix. The code appears as eight uppercase hex digits.
    EXPECT_EQ(text.rfind("Не удалось получить доступ к данным (код ошибки 0000001F).\n", 0), 0u);
}

} // namespace
} // namespace harvik
