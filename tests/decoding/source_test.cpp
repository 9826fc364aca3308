// The sources the decoder reads from: a ring in memory, a closed file read window by window,
// and the file an acquisition is still writing.

#include "decode_helpers.h"
#include "decoding/growing_file_source.h"
#include "stream_headers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stop_token>
#include <unistd.h>
#include <vector>

namespace harvik {
namespace {

using testing::calibratedHeader;
using testing::decodeRange;

// Seeds the generator so the source under test and the reference decode see identical bytes.
std::vector<std::uint8_t> randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> s(size);
    for (auto& b : s)
        b = static_cast<std::uint8_t>(random());
    return s;
}

// RangeMode is left at its default, so From and To are sample indices, as in the Indices cases of
// request_test.
Status decodeFrom(StreamSource& source, const StreamAcqSettings& h, std::int64_t from,
                  std::int64_t to, DecodedSamples& out) {
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.From = from;
    r.To = to;
    return DecodeSamples(r, out);
}

TEST(MemorySource, RangeAcrossTheEndOfTheRingReadsOnFromItsStart) {
    const StreamAcqSettings h = calibratedHeader(3);
    const auto stream = randomBytes(30'000, 1);
    // The ring holds the last 9000 bytes of the stream, each at its offset modulo 9000.
    constexpr std::size_t kWrap = 9000;
    std::vector<std::uint8_t> ring(kWrap);
    for (std::size_t x = stream.size() - kWrap; x < stream.size(); ++x)
        ring[x % kWrap] = stream[x];
    // Arguments: the ring's memory, the 30000 bytes the stream has reached, and the wrap size.
    // Stream byte x therefore sits at ring[x % 9000], and only stream bytes 21000 to 29999 are
    // present.
    MemoryStreamSource source(ring, stream.size(), kWrap);
    // Samples 5000-6600 lie in stream bytes 22500-29700; the ring wraps at offset 27000.
    DecodedSamples out;
    ASSERT_TRUE(decodeFrom(source, h, 5000, 6600, out).ok());
    // The reference decodes the same samples from the whole stream held contiguously, so matching
    // values show the wrap was stitched correctly.
    EXPECT_EQ(out.Values, decodeRange(stream, h, 5000, 6600).out.Values);
}

TEST(MemorySource, RingLargerThanItsMemoryHoldsNothing) {
    const StreamAcqSettings h = calibratedHeader(1);
    const auto memory = randomBytes(100, 2);
    // A wrap size of 200 over 100 bytes of memory leaves the source unable to serve any range.
    MemoryStreamSource source(memory, 100, 200);
    DecodedSamples out;
    EXPECT_FALSE(decodeFrom(source, h, 0, 10, out).ok());
}

// Counts what a file source reads, to show that a decode reads windows, not the file.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(ByteSource& inner) : inner_(inner) {}
    // Records the largest single request and the running byte total, then forwards the read
    // unchanged.
    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        largestRead = std::max(largestRead, out.size());
        totalRead += out.size();
        return inner_.readAt(offset, out);
    }
    std::uint64_t size() override { return inner_.size(); }

    std::size_t largestRead = 0;
    std::uint64_t totalRead = 0;

private:
    ByteSource& inner_;
};

class FileSource : public test::TempDirTest {
protected:
    // A sparse file: `size` bytes of zeros with `bytes` written at `offset`.
    void writeSparse(std::uint64_t size, std::uint64_t offset,
                     const std::vector<std::uint8_t>& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // ftruncate sets the full length without writing the zeros. fseeko takes an off_t, so
        // offsets past 4 GiB reach the patch.
        ASSERT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(size)), 0);
        ASSERT_EQ(::fseeko(f, static_cast<off_t>(offset), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }

    // dir comes from TempDirTest, so each test writes into its own temporary directory.
    const std::filesystem::path path = dir / "sparse.hk";
};

TEST_F(FileSource, RangePastFourGibibytesReadsOnlyItsWindows) {
    constexpr unsigned n = 4;
    const StreamAcqSettings h = calibratedHeader(n);
    constexpr std::uint64_t kDataOffset = 1234;
    // The stream is announced as 6 GiB, though only the patch holds non-zero bytes.
    constexpr std::uint64_t kStreamBytes = std::uint64_t{6} << 30;
    // A patch of stream at a frame boundary beyond 4 GiB; sample index 2 x frame.
    constexpr std::uint64_t kFrame = (std::uint64_t{9} << 29) / (3 * n);
    const auto patch = randomBytes(3 * n * 50'000 + 2, 3);
    writeSparse(kDataOffset + kStreamBytes, kDataOffset + 3 * n * kFrame, patch);

    auto file = FileByteSource::open(path);
    ASSERT_TRUE(file.ok()) << file.error();
    CountingSource counting(**file);
    FileStreamSource source(counting, kDataOffset, kStreamBytes);
    // Sample 1001 of the patch, reached through a 64-bit index past 4 GiB of stream.
    const auto first = static_cast<std::int64_t>(2 * kFrame + 1001);
    DecodedSamples out;
    ASSERT_TRUE(decodeFrom(source, h, first, first + 90'000, out).ok());
    EXPECT_EQ(out.Values, decodeRange(patch, h, 1001, 91'001).out.Values);
    EXPECT_EQ(out.LStates, decodeRange(patch, h, 1001, 91'001).out.LStates);
    // Bounding the largest read and the total read shows the decode fetched windows around the
    // patch instead of scanning the 6 GiB file.
    EXPECT_LE(counting.largestRead, 70'000u);
    EXPECT_LT(counting.totalRead, patch.size() + 70'000);
}

TEST_F(FileSource, FileShorterThanAnnouncedGivesWhatItHolds) {
    const StreamAcqSettings h = calibratedHeader(2);
    const auto stream = randomBytes(6 * 100 + 2, 4);
    writeSparse(10 + stream.size(), 10, stream);
    auto file = FileByteSource::open(path);
    ASSERT_TRUE(file.ok());
    // Announces 1000000 stream bytes, while the file holds only 602 after offset 10.
    FileStreamSource source(**file, 10, 1'000'000);
    SampleRequest r;
    r.Settings = &h;
    r.Source = &source;
    r.RangeMode = SampleRangeMode::LastCount;
    r.To = 10;
    DecodedSamples out;
    ASSERT_TRUE(DecodeSamples(r, out).ok());
    // 602 bytes are 3 × 200 + 2, so the bytes hold 200 samples of two channels, and LastCount 10
    // resolves to 190..200.
    EXPECT_EQ(r.Last, 200u);
    EXPECT_EQ(out.Values, decodeRange(stream, h, 190, 200).out.Values);
}

// The engine's side, as a test drives it: bytes become written as the reader polls.
class FakeGrowingFile final : public GrowingFile {
public:
    explicit FakeGrowingFile(std::vector<std::uint8_t> bytes) : file_(std::move(bytes)) {}
    ByteSource& readHandle() override { return file_; }
    // Returns the count as it stood, then advances it by perPoll, capped at the file's size. With
    // written 1000 and perPoll 3000 over 6002 bytes, successive calls return 1000, 4000 and 6002.
    std::uint64_t writtenBytes() override {
        const std::uint64_t now = written;
        written = std::min<std::uint64_t>(written + perPoll, file_.size());
        return now;
    }
    // Logs every need the reader announces, so tests can check both the request and its
    // withdrawal, which is a value of 0.
    void setNeeded(std::uint64_t needed) override { neededLog.push_back(needed); }

    std::uint64_t written = 0;
    std::uint64_t perPoll = 0;
    std::vector<std::uint64_t> neededLog;

private:
    MemoryByteSource file_;
};

TEST(GrowingSource, WaitsForTheWriterAndWithdrawsTheRequest) {
    const StreamAcqSettings h = calibratedHeader(2);
    const auto stream = randomBytes(6 * 1000 + 2, 5);
    FakeGrowingFile file(stream);
    file.written = 1000;
    file.perPoll = 3000;
    // The source starts at offset 0 of the file and spans the whole 6002-byte stream.
    GrowingFileSource source(file, 0, stream.size());
    DecodedSamples out;
    ASSERT_TRUE(decodeFrom(source, h, 1500, 1600, out).ok());
    // Sample 1599 ends with pair 1599 and its low bits at byte 4801.
    EXPECT_EQ(file.neededLog, (std::vector<std::uint64_t>{4802, 0}));
    EXPECT_EQ(out.Values, decodeRange(stream, h, 1500, 1600).out.Values);
}

TEST(GrowingSource, WrittenBytesAreReadAtOnce) {
    const StreamAcqSettings h = calibratedHeader(2);
    const auto stream = randomBytes(6 * 1000 + 2, 6);
    FakeGrowingFile file(stream);
    file.written = stream.size();
    GrowingFileSource source(file, 0, stream.size());
    DecodedSamples out;
    ASSERT_TRUE(decodeFrom(source, h, 0, 2000, out).ok());
    // When the bytes are already written, the source never announces a need.
    EXPECT_TRUE(file.neededLog.empty());
}

TEST(GrowingSource, WriterThatNeverCatchesUpFailsAfterTheWait) {
    const StreamAcqSettings h = calibratedHeader(2);
    const auto stream = randomBytes(6 * 1000 + 2, 7);
    FakeGrowingFile file(stream);
    // written and perPoll both stay 0, so every poll sees nothing written.
    GrowingFileSource source(file, 0, stream.size());
    DecodedSamples out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(decodeFrom(source, h, 0, 10, out).ok());
    // The failure comes only after the full wait of kGrowingPolls polls at kGrowingPollInterval.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kGrowingPollInterval * kGrowingPolls);
    // The need is withdrawn with 0 even when the wait ends in failure.
    EXPECT_EQ(file.neededLog.back(), 0u);
    EXPECT_TRUE(out.Values.empty());
}

TEST(GrowingSource, StopEndsTheWait) {
    const StreamAcqSettings h = calibratedHeader(2);
    const auto stream = randomBytes(6 * 1000 + 2, 8);
    FakeGrowingFile file(stream);
    std::stop_source stop;
    // Stop is requested before the decode starts, so the decode must fail sooner than the full
    // poll wait.
    stop.request_stop();
    GrowingFileSource source(file, 0, stream.size(), stop.get_token());
    DecodedSamples out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(decodeFrom(source, h, 0, 10, out).ok());
    EXPECT_LT(std::chrono::steady_clock::now() - start, kGrowingPollInterval * kGrowingPolls);
}

} // namespace
} // namespace harvik
