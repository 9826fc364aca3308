/*
 * Builds and serves, per series, a pyramid of outward-rounded float min/max entries that one
 * writer extends while readers query. append runs each series' samples through a level-0
 * accumulator. Each full accumulator becomes an entry, which is stored in a fixed chunk and
 * carried into the accumulator of the level above. The writer keeps its counts and accumulators in
 * Series and copies them, with the sample count, into Published under the exclusive lock only at
 * the end of append. Readers take the shared lock, trust only the Published counts, and read
 * entries below them straight from the chunks.
 */
#include "decoding/minmax_overview.h"

#include "decoding/overview_columns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace harvik {
namespace {

using overview_detail::floatAbove;
using overview_detail::floatBelow;
using overview_detail::kInfinity;

constexpr unsigned kLevels = kOverviewLevels;
// Entries are stored in chunks that never move, so readers can use them while the writer adds.
constexpr std::uint64_t kChunkEntries = 4096;

struct Entry {
    float min, max;
};

// A running minimum and maximum of `count` items (samples at level 0, entries of the level
// below otherwise).
struct Accumulator {
    double min = kInfinity;
    double max = -kInfinity;
    // Items added so far. add() leaves it alone, so the caller increments it and compares it with
    // the entry size.
    std::uint64_t count = 0;

    void add(double lo, double hi) {
        min = std::min(min, lo);
        max = std::max(max, hi);
    }
    // At level 0 a minimum of 0.1 becomes the largest float not above 0.1. At higher levels the
    // inputs are floats already and pass through unchanged.
    Entry rounded() const { return {floatBelow(min), floatAbove(max)}; }
};

// Minimum and maximum of values[0, count), in four independent lanes held in registers, so the
// loop is not one long chain of dependent comparisons.
void minMaxOf(const double* values, std::uint64_t count, Accumulator& into) {
    double lo0 = kInfinity, lo1 = kInfinity, lo2 = kInfinity, lo3 = kInfinity;
    double hi0 = -kInfinity, hi1 = -kInfinity, hi2 = -kInfinity, hi3 = -kInfinity;
    std::uint64_t i = 0;
    // Takes four values per pass, and the next loop feeds the remaining zero to three values one
    // by one. A NaN sample is never taken, since std::min and std::max keep their first argument
    // when the comparison with NaN is false.
    for (; i + 4 <= count; i += 4) {
        lo0 = std::min(lo0, values[i]);
        hi0 = std::max(hi0, values[i]);
        lo1 = std::min(lo1, values[i + 1]);
        hi1 = std::max(hi1, values[i + 1]);
        lo2 = std::min(lo2, values[i + 2]);
        hi2 = std::max(hi2, values[i + 2]);
        lo3 = std::min(lo3, values[i + 3]);
        hi3 = std::max(hi3, values[i + 3]);
    }
    for (; i < count; ++i)
        into.add(values[i], values[i]);
    // Lanes that saw no value stay at +inf and -inf and change nothing, so a count of 0 leaves
    // into as it was.
    into.add(std::min(std::min(lo0, lo1), std::min(lo2, lo3)),
             std::max(std::max(hi0, hi1), std::max(hi2, hi3)));
}

} // namespace

struct MinMaxOverview::Series {
    // Chunk tables change only under the exclusive lock; entries below the published counts
    // never change.
    std::array<std::vector<std::unique_ptr<Entry[]>>, kLevels> chunks;
    std::array<std::uint64_t, kLevels> complete{};
    // One accumulator per level, holding the items that do not yet fill an entry of that level.
    std::array<Accumulator, kLevels> pending{};

    const Entry& entry(unsigned level, std::uint64_t index) const {
        // With 4096-entry chunks, index 5000 is entry 904 of chunk 1.
        return chunks[level][index / kChunkEntries][index % kChunkEntries];
    }
};

struct MinMaxOverview::Published {
    std::uint64_t samples = 0;
    std::vector<std::array<std::uint64_t, kLevels>> complete;
    std::vector<std::array<Accumulator, kLevels>> pending;
};

MinMaxOverview::MinMaxOverview(unsigned seriesCount)
    : seriesCount_(seriesCount), published_(std::make_unique<Published>()) {
    for (unsigned s = 0; s < seriesCount; ++s)
        series_.push_back(std::make_unique<Series>());
    published_->complete.resize(seriesCount);
    published_->pending.resize(seriesCount);
}

MinMaxOverview::~MinMaxOverview() = default;

// Level 2 gives 64 x 16 x 16 = 16384 samples.
std::uint64_t OverviewReader::entrySamples(unsigned level) {
    std::uint64_t samples = kOverviewFirstLevel;
    for (unsigned l = 0; l < level; ++l)
        samples *= kOverviewLevelFactor;
    return samples;
}

std::uint64_t MinMaxOverview::samples() const {
    std::shared_lock lock(mutex_);
    return published_->samples;
}

std::uint64_t MinMaxOverview::memoryBytes() const {
    std::shared_lock lock(mutex_);
    std::uint64_t chunks = 0;
    for (const auto& s : series_)
        for (const auto& level : s->chunks)
            chunks += level.size();
    // Counts whole chunks, full or not, so three chunks give 3 x 4096 x 8 = 98304 bytes.
    return chunks * kChunkEntries * sizeof(Entry);
}

void MinMaxOverview::append(std::span<const double> values, std::uint64_t count) {
    // A count of 0 and a short span both return without changing anything, the sample count
    // included.
    if (count == 0 || values.size() / seriesCount_ < count)
        return;
    // Stores a finished entry of `level` and carries it into the level above.
    auto store = [this](Series& s, unsigned level, Entry e, auto& self) -> void {
        const std::uint64_t index = s.complete[level];
        // A chunk is added only when the index starts one that does not exist yet, so index 4096
        // with one chunk allocates the second. The allocation runs outside the lock. Only the
        // push_back, which may move the chunk table that readers walk, is exclusive.
        if (index % kChunkEntries == 0 && index / kChunkEntries == s.chunks[level].size()) {
            auto chunk = std::make_unique<Entry[]>(kChunkEntries);
            std::unique_lock lock(mutex_);
            s.chunks[level].push_back(std::move(chunk));
        }
        // Written without the lock, since readers do not read this slot until the new count is
        // published at the end of append.
        s.chunks[level][index / kChunkEntries][index % kChunkEntries] = e;
        ++s.complete[level];
        if (level + 1 == kLevels)
            return;
        Accumulator& above = s.pending[level + 1];
        above.add(e.min, e.max);
        // The 16th entry of a level completes one entry of the level above, which may cascade
        // further up. The top level only stores.
        if (++above.count == kOverviewLevelFactor) {
            const Entry full = above.rounded();
            above = {};
            self(s, level + 1, full, self);
        }
    };
    for (unsigned si = 0; si < seriesCount_; ++si) {
        Series& s = *series_[si];
        const double* v = values.data() + si * count;
        Accumulator& first = s.pending[0];
        for (std::uint64_t done = 0; done < count;) {
            // Takes only what fills the current level-0 entry. With 50 samples pending and 100 to
            // add, the first pass takes 14 and stores an entry, the next takes 64, and the last 22
            // stay pending.
            const std::uint64_t take = std::min(kOverviewFirstLevel - first.count, count - done);
            minMaxOf(v + done, take, first);
            first.count += take;
            done += take;
            if (first.count == kOverviewFirstLevel) {
                const Entry full = first.rounded();
                first = {};
                store(s, 0, full, store);
            }
        }
    }
    // One exclusive lock over all series keeps the counts, accumulators and sample count
    // consistent for readers.
    std::unique_lock lock(mutex_);
    published_->samples += count;
    for (unsigned si = 0; si < seriesCount_; ++si) {
        published_->complete[si] = series_[si]->complete;
        published_->pending[si] = series_[si]->pending;
    }
}

bool MinMaxOverview::columns(unsigned series, std::uint64_t first, std::uint64_t last,
                             std::span<MinMax> out) const {
    if (out.empty() || series >= seriesCount_ || first >= last)
        return false;
    const auto level = overview_detail::queryLevel(last - first, out.size());
    if (!level)
        return false;
    std::shared_lock lock(mutex_);
    const Series& s = *series_[series];
    overview_detail::LevelView view;
    view.samples = published_->samples;
    view.width = entrySamples(*level);
    view.complete = published_->complete[series][*level];
    // The samples after the chosen level's last whole entry are the ones held in the pending
    // accumulators of that level and of every level below, so these are merged into one tail
    // piece.
    for (unsigned l = 0; l <= *level; ++l)
        view.tail.add(published_->pending[series][l].min, published_->pending[series][l].max);
    overview_detail::fillColumns(
        view, first, last,
        [&](std::uint64_t e) {
            const Entry& entry = s.entry(*level, e);
            return overview_detail::Range{entry.min, entry.max};
        },
        out);
    return true;
}

std::uint64_t MinMaxOverview::completeEntries(unsigned level) const {
    // Since each append gives every series the same samples, this matches each series' stored
    // count.
    return level < kLevels ? samples() / entrySamples(level) : 0;
}

MinMax MinMaxOverview::tail(unsigned series, unsigned level) const {
    overview_detail::Range tail;
    std::shared_lock lock(mutex_);
    if (series < seriesCount_)
        for (unsigned l = 0; l <= level && l < kLevels; ++l)
            tail.add(published_->pending[series][l].min, published_->pending[series][l].max);
    return {tail.min, tail.max};
}

bool MinMaxOverview::entries(unsigned series, unsigned level, std::uint64_t first,
                             std::span<MinMax> out) const {
    std::shared_lock lock(mutex_);
    // first is checked before the subtraction, so complete - first cannot wrap. An empty out with
    // first equal to the count succeeds.
    if (series >= seriesCount_ || level >= kLevels || first > published_->complete[series][level] ||
        out.size() > published_->complete[series][level] - first)
        return false;
    const Series& s = *series_[series];
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Entry& entry = s.entry(level, first + i);
        out[i] = {entry.min, entry.max};
    }
    return true;
}

MinMax scaledMinMax(MinMax volts, double gain, double offset) {
    const double a = gain * volts.Min + offset;
    const double b = gain * volts.Max + offset;
    // With gain -2, offset 1 and volts {0.5, 1.5}, a = 0 and b = -2, giving {-2, 0}.
    return gain < 0 ? MinMax{b, a} : MinMax{a, b};
}

} // namespace harvik
