// The overview cache: a stored entry answers every query exactly as the pyramid it was made
// from; it is found only for the same version of the recording; damaged, mismatched and
// surplus entries go; entries are replaced whole while readers map them.

#include "decoding/overview_cache.h"

#include "support/files.h"
#include "support/temp_dir.h"
#include "util/byte_io.h"
#include "util/checksum.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace harvik {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr unsigned kSeries = 3;
// Two level-2 entries, a few level-0 entries more and a partial entry of 21 samples.
constexpr std::uint64_t kSamples = 2 * 64 * 16 * 16 + 7 * 64 + 21;
// Where the stored header's checksum and the level sizes lie.
constexpr std::size_t kSamplesOffset = 8 + 5 * 4;
// After kSamplesOffset come the 8-byte sample count, 10 * 8 bytes of level sizes, kSeries * 10 *
// 16 bytes, and the 8-byte checksum that forged rewrites. With three series the header is 28 + 8 +
// 80 + 480 + 8 = 604 bytes.
constexpr std::size_t kHeaderBytes = kSamplesOffset + 8 + 10 * 8 + kSeries * 10 * 16 + 8;

// Fills kSeries series with values in [-5, 5) fixed by the seed. Equal seeds give equal overviews,
// and seed 9 gives a different one for the replacement tests.
std::unique_ptr<MinMaxOverview> randomOverview(std::uint64_t samples, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-5.0, 5.0);
    std::vector<double> values(kSeries * samples);
    for (auto& v : values)
        v = noise(random);
    auto o = std::make_unique<MinMaxOverview>(kSeries);
    o->append(values, samples);
    return o;
}

// Every column of a set of views, NaNs (no samples yet) compared as equal.
void expectSameColumns(const OverviewReader& got, const OverviewReader& want) {
    ASSERT_EQ(got.samples(), want.samples());
    ASSERT_EQ(got.seriesCount(), want.seriesCount());
    struct View {
        std::uint64_t first, last, columns;
    };
    const std::uint64_t n = want.samples();
    // The views are a start-free inner range, the last 1000 samples, and 0 to 4n, which runs past
    // the end so that its later columns have no samples. These views need n of at least 5640,
    // which kSamples gives.
    const View views[] = {
        {0, n, 7},     {0, n, 500}, {100, n - 3, 33}, {n - 1000, n, 3}, {5000, 5000 + 640, 10},
        {0, 4 * n, 12}};
    for (unsigned s = 0; s < want.seriesCount(); ++s)
        for (const View& v : views) {
            std::vector<MinMax> a(v.columns), b(v.columns);
            // The bool results must match as well, so any view one side refuses must be refused by
            // the other.
            ASSERT_EQ(got.columns(s, v.first, v.last, a), want.columns(s, v.first, v.last, b));
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (std::isnan(b[i].Min)) {
                    EXPECT_TRUE(std::isnan(a[i].Min) && std::isnan(a[i].Max));
                    continue;
                }
                EXPECT_EQ(a[i].Min, b[i].Min) << s << " " << v.first << " column " << i;
                EXPECT_EQ(a[i].Max, b[i].Max) << s << " " << v.first << " column " << i;
            }
        }
}

class OverviewCacheTest : public ::testing::Test {
protected:
    // The file is 4000 header bytes followed by 10000 data bytes, matching kHeaders. The tests
    // below show that its identity follows the size, the header bytes and the modification time.
    OverviewCacheTest() {
        test::writeFile(recording, std::string(4000, 'h') + std::string(10000, 'd'));
    }

    RecordingIdentity identity() const {
        auto id = identityOf(recording, kHeaders);
        EXPECT_TRUE(id);
        // A failed identity is reported through EXPECT but still returns a default identity, so
        // the test keeps running.
        return id ? *id : RecordingIdentity{};
    }

    // Read and write the raw entry file so that tests can damage it byte by byte.
    std::vector<std::uint8_t> entryBytes(const RecordingIdentity& id) const {
        const std::string text = test::readFile(cache.entryPath(id));
        return {text.begin(), text.end()};
    }
    void writeEntry(const RecordingIdentity& id, const std::vector<std::uint8_t>& bytes) const {
        test::writeFile(
            cache.entryPath(id),
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    static constexpr std::uint64_t kHeaders = 4000;
    TempDir dir;
    fs::path recording = dir / "run.hk";
    OverviewCache cache{dir / "cache/overviews", kDefaultOverviewCacheBytes};
    std::unique_ptr<MinMaxOverview> overview = randomOverview(kSamples, 1);
};

TEST_F(OverviewCacheTest, StoredEntryAnswersAsThePyramid) {
    const RecordingIdentity id = identity();
    // A find before any store must miss. After the store, the file size must be exactly
    // storedOverviewBytes.
    EXPECT_EQ(cache.find(id, kSeries, kSamples), nullptr);
    ASSERT_TRUE(cache.store(id, *overview));
    const auto stored = cache.find(id, kSeries, kSamples);
    ASSERT_NE(stored, nullptr);
    expectSameColumns(*stored, *overview);
    EXPECT_EQ(fs::file_size(cache.entryPath(id)), storedOverviewBytes(kSeries, kSamples));
}

TEST_F(OverviewCacheTest, EmptyAndShortOverviewsRoundTrip) {
    // No whole entry at all, and a single whole level-0 entry.
    for (std::uint64_t samples : {std::uint64_t{5}, std::uint64_t{64}}) {
        const auto small = randomOverview(samples, 2);
        // The identity fields are set directly, so store and find need no recording file here.
        const RecordingIdentity id{samples, 1, 2};
        ASSERT_TRUE(cache.store(id, *small));
        const auto stored = cache.find(id, kSeries, samples);
        ASSERT_NE(stored, nullptr);
        std::vector<MinMax> a(1), b(1);
        // One column over samples 0 to 640 covers the whole short overview and the range past its
        // end.
        EXPECT_EQ(stored->columns(0, 0, 640, a), small->columns(0, 0, 640, b));
        EXPECT_EQ(a[0].Min, b[0].Min);
        EXPECT_EQ(a[0].Max, b[0].Max);
    }
}

TEST_F(OverviewCacheTest, AChangedRecordingFindsNoEntry) {
    const RecordingIdentity before = identity();
    ASSERT_TRUE(cache.store(before, *overview));
    struct stat st {};
    ASSERT_EQ(::stat(recording.c_str(), &st), 0);
    // Puts back the original access and modification times, so that a change of contents is the
    // only difference.
    const auto restoreTime = [&] {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, recording.c_str(), times, 0), 0);
    };
    struct Change {
        const char* what;
        std::string contents;
        bool keepTime;
    };
    const Change changes[] = {
        {"size", std::string(4000, 'h') + std::string(10001, 'd'), true},
        {"header byte", "H" + std::string(3999, 'h') + std::string(10000, 'd'), true},
        {"time only", std::string(4000, 'h') + std::string(10000, 'd'), false},
    };
    for (const Change& c : changes) {
        test::writeFile(recording, c.contents);
        if (c.keepTime)
            restoreTime();
        else {
            // Same contents, but a modification time 5 seconds later.
            const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 5, st.st_mtim.tv_nsec}};
            ASSERT_EQ(::utimensat(AT_FDCWD, recording.c_str(), later, 0), 0);
        }
        const RecordingIdentity now = identity();
        EXPECT_NE(now, before) << c.what;
        EXPECT_EQ(cache.find(now, kSeries, kSamples), nullptr) << c.what;
    }
    // Bytes after the headers do not take part in the checksum, only in the size.
    test::writeFile(recording, std::string(4000, 'h') + std::string(10000, 'x'));
    restoreTime();
    // Same size, same header bytes and restored time give the old identity back, so the old entry
    // is found again.
    EXPECT_EQ(identity(), before);
    EXPECT_NE(cache.find(before, kSeries, kSamples), nullptr);
}

TEST_F(OverviewCacheTest, DamagedEntryIsRemovedAndBuiltAgain) {
    const RecordingIdentity id = identity();
    ASSERT_TRUE(cache.store(id, *overview));
    const std::vector<std::uint8_t> good = entryBytes(id);
    // A header field changed with its checksum made to match: only the bounds checks see it.
    const auto forged = [&](std::size_t at, std::uint64_t value) {
        std::vector<std::uint8_t> b = good;
        // Writes value as 8 little-endian bytes at offset at.
        for (int i = 0; i < 8; ++i)
            b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        // The checksum covers the whole header before the checksum field and is stored
        // little-endian in the last 8 header bytes.
        const std::uint64_t sum = checksum64(std::span(b).first(kHeaderBytes - 8));
        for (int i = 0; i < 8; ++i)
            b[kHeaderBytes - 8 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
        return b;
    };
    struct Damage {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Damage> damages = {
        {"empty", {}},
        {"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
        {"truncated entries", std::vector<std::uint8_t>(good.begin(), good.end() - 8)},
        {"one byte more", good},
        {"header byte flipped", good},
        {"another magic", good},
        {"more samples than entries", forged(kSamplesOffset, kSamples * 4)},
        {"level size", forged(kSamplesOffset + 8, kSamples)},
        {"absurd samples", forged(kSamplesOffset, ~std::uint64_t{0})},
    };
    // Entries 3 to 5 start as copies of good and are altered here by index, so the order of
    // damages must stay as it is.
    damages[3].bytes.push_back(0);
    // Flips a bit inside the sample count without fixing the checksum, so this damage is caught by
    // the checksum.
    damages[4].bytes[kSamplesOffset + 1] ^= 0x40;
    damages[5].bytes[0] = 'X';
    // For each damage, find must miss and delete the file, and a new store must then give a
    // correct entry again.
    for (const Damage& d : damages) {
        writeEntry(id, d.bytes);
        EXPECT_EQ(cache.find(id, kSeries, kSamples), nullptr) << d.what;
        EXPECT_FALSE(fs::exists(cache.entryPath(id))) << d.what;
        ASSERT_TRUE(cache.store(id, *overview));
        const auto rebuilt = cache.find(id, kSeries, kSamples);
        ASSERT_NE(rebuilt, nullptr) << d.what;
        expectSameColumns(*rebuilt, *overview);
    }
}

TEST_F(OverviewCacheTest, EntryOfOtherSeriesOrSamplesIsRemoved) {
    const RecordingIdentity id = identity();
    for (auto [series, samples] : {std::pair{kSeries + 1, kSamples}, {kSeries, kSamples - 1}}) {
        // A matching identity with another series or sample count makes find miss and delete the
        // entry, so each round stores it again first.
        ASSERT_TRUE(cache.store(id, *overview));
        EXPECT_EQ(cache.find(id, series, samples), nullptr);
        EXPECT_FALSE(fs::exists(cache.entryPath(id)));
    }
}

TEST_F(OverviewCacheTest, LeastRecentlyUsedEntriesGoFirstUnderTheLimit) {
    const std::uint64_t entry = storedOverviewBytes(kSeries, kSamples);
    // A limit of three and a half entries holds three entries, so storing a fourth must evict one.
    const OverviewCache small(cache.folder(), entry * 3 + entry / 2);
    // Sets both access and modification time to secondsAgo, which makes a the oldest of the three
    // and c the newest.
    const auto setAge = [&](const RecordingIdentity& id, int secondsAgo) {
        const timespec t = {std::time(nullptr) - secondsAgo, 0};
        const timespec times[2] = {t, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, small.entryPath(id).c_str(), times, 0), 0);
    };
    const RecordingIdentity a{1, 1, 1}, b{2, 2, 2}, c{3, 3, 3}, d{4, 4, 4}, e{5, 5, 5};
    for (const auto& [id, age] : {std::pair{a, 400}, {b, 300}, {c, 200}}) {
        ASSERT_TRUE(small.store(id, *overview));
        setAge(id, age);
    }
    // A hit makes a the most recent one; d pushes the oldest (b) out.
    EXPECT_NE(small.find(a, kSeries, kSamples), nullptr);
    ASSERT_TRUE(small.store(d, *overview));
    EXPECT_TRUE(fs::exists(small.entryPath(a)));
    // b goes and a stays, which shows that the find on a counted as a use.
    EXPECT_FALSE(fs::exists(small.entryPath(b)));
    EXPECT_TRUE(fs::exists(small.entryPath(c)));
    EXPECT_TRUE(fs::exists(small.entryPath(d)));
    // An overview larger than the whole limit is not stored, and removes nothing.
    const OverviewCache tiny(cache.folder(), entry - 1);
    EXPECT_FALSE(tiny.store(e, *overview));
    EXPECT_FALSE(fs::exists(tiny.entryPath(e)));
    // c still existing shows that the failed store evicted nothing.
    EXPECT_TRUE(fs::exists(small.entryPath(c)));
}

TEST_F(OverviewCacheTest, ReplacedWholeWhileMappedAndNothingLeftBehind) {
    const RecordingIdentity id = identity();
    ASSERT_TRUE(cache.store(id, *overview));
    const auto old = cache.find(id, kSeries, kSamples);
    ASSERT_NE(old, nullptr);
    const auto other = randomOverview(kSamples, 9);
    ASSERT_TRUE(cache.store(id, *other));
    // The old map still reads the old entry; a new lookup reads the new one.
    expectSameColumns(*old, *overview);
    const auto fresh = cache.find(id, kSeries, kSamples);
    ASSERT_NE(fresh, nullptr);
    expectSameColumns(*fresh, *other);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(cache.folder()))
        files.push_back(e.path());
    // Only the entry file remains in the folder, so storing leaves no temporary files behind.
    EXPECT_EQ(files, std::vector<fs::path>{cache.entryPath(id)});
    // A folder that cannot be made fails the store and leaves no entry.
    test::writeFile(dir / "plain", "x");
    const OverviewCache broken(dir / "plain/overviews", kDefaultOverviewCacheBytes);
    EXPECT_FALSE(broken.store(id, *overview));
}

TEST_F(OverviewCacheTest, ConcurrentReadersWhileTheEntryIsReplaced) {
    const RecordingIdentity id = identity();
    ASSERT_TRUE(cache.store(id, *overview));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    // The reference is 40 columns of series 1 over all samples, taken before any reader starts.
    std::vector<MinMax> expected(40);
    ASSERT_TRUE(overview->columns(1, 0, kSamples, expected));
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            std::vector<MinMax> got(expected.size());
            while (!stop) {
                const auto stored = cache.find(id, kSeries, kSamples);
                // A replacement appears whole, by rename: a reader never sees part of one.
                if (!stored || !stored->columns(1, 0, kSamples, got)) {
                    ++wrong;
                    continue;
                }
                for (std::size_t i = 0; i < got.size(); ++i)
                    if (got[i].Min != expected[i].Min || got[i].Max != expected[i].Max)
                        ++wrong;
                ++reads;
            }
        });
    // Each replacement stores the same overview, so the readers' expected columns stay correct
    // across every replacement.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(cache.store(id, *overview));
    // Stops the readers only after they have completed 50 good reads between them.
    while (reads < 50)
        std::this_thread::yield();
    stop = true;
    for (auto& t : readers)
        t.join();
    // Any missing entry, refused view or differing column in any reader counts as wrong.
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace harvik
