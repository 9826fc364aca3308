/*
 * Stores a MinMaxOverview as one little-endian file and serves column queries straight from the
 * mapped bytes. The header holds the magic, five u32 parameters, the sample count, each level's
 * whole-entry count, a min/max tail for every series and level, and a checksum over all of it. The
 * entries follow level by level, series by series within a level, each as two floats.
 * writeOverview streams the header and then the entries in blocks. parse checks every field
 * against what the sample count implies and against the exact file size, so columns only has to
 * compute offsets.
 */
#include "decoding/overview_file.h"

#include "decoding/overview_columns.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/checksum.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace harvik {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'H', 'K', 'O', 'V', 'E', 'R', 'V', 'W'};
constexpr std::uint32_t kVersion = 1;
// A minimum and a maximum, each a 4-byte float.
constexpr std::size_t kEntryBytes = 8;
// Far beyond any recording (2^48 samples per series), so that no size computed from a header
// can overflow.
constexpr std::uint64_t kMaxSamples = std::uint64_t{1} << 48;
// Entries are copied out of the pyramid and written this many at a time.
constexpr std::size_t kWriteBlock = 8192;

std::uint64_t headerBytes(unsigned seriesCount) {
    // Magic, five u32, the sample count, one count per level, two doubles per series and level,
    // and the checksum. That makes 124 + 160 x seriesCount bytes, for example 604 for three
    // series.
    return kMagic.size() + 5 * 4 + 8 + kOverviewLevels * 8 +
           std::uint64_t{seriesCount} * kOverviewLevels * 16 + 8;
}

std::uint64_t completeAt(std::uint64_t samples, unsigned level) {
    // With 10000 samples, level 0 has 156 whole entries and level 1 has 9.
    return samples / OverviewReader::entrySamples(level);
}

std::uint64_t entryBytes(unsigned seriesCount, std::uint64_t samples) {
    std::uint64_t entries = 0;
    for (unsigned l = 0; l < kOverviewLevels; ++l)
        entries += completeAt(samples, l);
    // For 10000 samples and three series, levels 0 and 1 hold 165 entries, giving 165 x 3 x 8 =
    // 3960 bytes. Higher levels hold none.
    return entries * seriesCount * kEntryBytes;
}

Error damaged(const std::string& why) {
    return Error::format("damaged overview file: " + why);
}

float f32At(const std::uint8_t* p) {
    std::uint32_t v = 0;
    // Builds the value from the highest byte down, so the bytes are read as little-endian whatever
    // the host's byte order.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return std::bit_cast<float>(v);
}

} // namespace

std::uint64_t storedOverviewBytes(unsigned seriesCount, std::uint64_t samples) {
    return headerBytes(seriesCount) + entryBytes(seriesCount, samples);
}

Status writeOverview(const MinMaxOverview& overview, AtomicFileWriter& out) {
    const unsigned n = overview.seriesCount();
    const std::uint64_t samples = overview.samples();
    if (n == 0 || n > kStoredOverviewMaxSeries || samples > kMaxSamples)
        return Error::internal("the overview is too large to store");
    ByteWriter header(static_cast<std::size_t>(headerBytes(n)));
    header.bytes(kMagic);
    for (std::uint32_t v :
         {kVersion, n, kOverviewLevels, kOverviewFirstLevel, kOverviewLevelFactor})
        header.u32le(v);
    header.u64le(samples);
    for (unsigned l = 0; l < kOverviewLevels; ++l)
        header.u64le(completeAt(samples, l));
    for (unsigned s = 0; s < n; ++s)
        for (unsigned l = 0; l < kOverviewLevels; ++l) {
            const MinMax tail = overview.tail(s, l);
            header.f64le(tail.Min);
            header.f64le(tail.Max);
        }
    // Covers every header byte written so far, and parse recomputes it over the same range.
    header.u64le(checksum64(header.data()));
    if (Status written = out.write(header.data()); !written)
        return written;

    std::vector<MinMax> block(kWriteBlock);
    // Written level-major, then by series, which is the order levelOffset_ and the series offset
    // in columns assume.
    for (unsigned l = 0; l < kOverviewLevels; ++l)
        for (unsigned s = 0; s < n; ++s)
            for (std::uint64_t first = 0; first < completeAt(samples, l);) {
                const std::size_t count = static_cast<std::size_t>(
                    std::min<std::uint64_t>(kWriteBlock, completeAt(samples, l) - first));
                const std::span<MinMax> part(block.data(), count);
                if (!overview.entries(s, l, first, part))
                    return Error::file("the overview changed while it was stored");
                ByteWriter bytes(count * kEntryBytes);
                for (const MinMax& e : part) {
                    // The entries are floats already; the conversion is exact.
                    bytes.f32le(static_cast<float>(e.Min));
                    bytes.f32le(static_cast<float>(e.Max));
                }
                if (Status written = out.write(bytes.data()); !written)
                    return written;
                first += count;
            }
    return {};
}

Result<StoredOverview> StoredOverview::parse(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    std::array<std::uint8_t, kMagic.size()> magic{};
    in.bytes(magic);
    const std::uint32_t version = in.u32le();
    const std::uint32_t seriesCount = in.u32le();
    const std::uint32_t levels = in.u32le();
    const std::uint32_t firstLevel = in.u32le();
    const std::uint32_t factor = in.u32le();
    const std::uint64_t samples = in.u64le();
    if (in.failed() || magic != kMagic)
        return damaged("not an overview");
    if (version != kVersion || levels != kOverviewLevels || firstLevel != kOverviewFirstLevel ||
        factor != kOverviewLevelFactor)
        return damaged("another version");
    if (seriesCount == 0 || seriesCount > kStoredOverviewMaxSeries || samples > kMaxSamples)
        return damaged("counts out of range");
    const std::uint64_t header = headerBytes(seriesCount);
    if (bytes.size() < header)
        return damaged("short header");
    // The checksum is verified before the level counts and tails are trusted.
    if (checksum64(bytes.first(static_cast<std::size_t>(header - 8))) !=
        ByteReader(bytes.subspan(static_cast<std::size_t>(header - 8), 8)).u64le())
        return damaged("header checksum");

    StoredOverview o;
    o.seriesCount_ = seriesCount;
    o.samples_ = samples;
    std::uint64_t offset = header;
    for (unsigned l = 0; l < kOverviewLevels; ++l) {
        const std::uint64_t complete = in.u64le();
        // Each count must equal samples divided by its level's entry width.
        if (complete != completeAt(samples, l))
            return damaged("level sizes");
        o.complete_.push_back(complete);
        o.levelOffset_.push_back(offset);
        // Levels follow one another, each holding seriesCount runs of its whole entries.
        offset += complete * seriesCount * kEntryBytes;
    }
    // The file must end exactly after the last level, so any extra or missing byte counts as
    // damage.
    if (offset != bytes.size())
        return damaged("size");
    for (std::uint64_t i = 0; i < std::uint64_t{seriesCount} * kOverviewLevels; ++i) {
        const double lo = in.f64le();
        const double hi = in.f64le();
        o.tails_.push_back({lo, hi});
    }
    if (in.failed())
        return damaged("short header");
    // Keeps only a view, so the bytes must outlive the object. open ensures this by keeping the
    // map in file_.
    o.bytes_ = bytes;
    return o;
}

Result<std::unique_ptr<StoredOverview>> StoredOverview::open(const std::filesystem::path& file) {
    auto mapped =
        MappedFile::open(file, storedOverviewBytes(kStoredOverviewMaxSeries, kMaxSamples));
    if (!mapped)
        return mapped.failure();
    auto parsed = parse(mapped->bytes());
    if (!parsed)
        return parsed.failure();
    auto stored = std::unique_ptr<StoredOverview>(new StoredOverview(std::move(*parsed)));
    // Moving the map keeps its address, so the checked view stays valid.
    stored->file_ = std::move(*mapped);
    return stored;
}

bool StoredOverview::columns(unsigned series, std::uint64_t first, std::uint64_t last,
                             std::span<MinMax> out) const {
    if (out.empty() || series >= seriesCount_ || first >= last)
        return false;
    const auto level = overview_detail::queryLevel(last - first, out.size());
    if (!level)
        return false;
    // Tails are series-major and level-minor, the order in which writeOverview wrote them.
    const MinMax tail = tails_[std::size_t{series} * kOverviewLevels + *level];
    overview_detail::LevelView view;
    view.samples = samples_;
    view.width = entrySamples(*level);
    view.complete = complete_[*level];
    view.tail = {tail.Min, tail.Max};
    const std::uint8_t* entries =
        bytes_.data() + levelOffset_[*level] + series * view.complete * kEntryBytes;
    overview_detail::fillColumns(
        view, first, last,
        [entries](std::uint64_t e) {
            const std::uint8_t* p = entries + e * kEntryBytes;
            return overview_detail::Range{f32At(p), f32At(p + 4)};
        },
        out);
    return true;
}

} // namespace harvik
