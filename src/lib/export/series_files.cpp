/*
 * Writes chart series over an X range in three export formats: raw little-endian doubles with one
 * file per series, a BIFF worksheet, and a 16-bit PCM WAV file. Each public function first pairs
 * every series in range with its index span through seriesInRange. When no series is in range it
 * returns success without writing anything. Otherwise it streams its bytes through a BufferedFile,
 * which passes each megabyte to an AtomicFileWriter and commits only after all content is written.
 * Any earlier failure returns before commit is reached.
 */
#include "export/series_files.h"

#include "export/messages.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/cp1251.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace harvik::exporting {
namespace {

namespace fs = std::filesystem;

// The buffer goes to the file once it reaches 1 MiB (1,048,576 bytes). This is checked after each
// value or frame, so memory stays bounded whatever the length of the series.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// Bytes collected in memory and handed to the file a megabyte at a time.
class BufferedFile {
public:
    // If the writer for the target cannot be created, its own failure is returned unchanged.
    static Result<BufferedFile> create(const fs::path& target) {
        auto file = AtomicFileWriter::create(target);
        if (!file)
            return file.failure();
        return BufferedFile(std::move(*file));
    }
    ByteWriter& out() { return out_; }
    [[nodiscard]] Status flushIfFull() { return out_.size() >= kFlushBytes ? flush() : Status{}; }
    // Whatever is still buffered is written before committing, and a failed flush returns without
    // commit.
    [[nodiscard]] Status commit() {
        if (Status flushed = flush(); !flushed)
            return flushed;
        return file_.commit();
    }

private:
    explicit BufferedFile(AtomicFileWriter file) : file_(std::move(file)) {}
    // The buffer is emptied even when the write fails, so a later call does not send the same
    // bytes again.
    Status flush() {
        Status written = file_.write(out_.data());
        out_ = ByteWriter();
        return written;
    }
    AtomicFileWriter file_;
    ByteWriter out_;
};

// Pairs a series in range with its index span. The pointer refers into the caller's span, which
// must outlive the result.
struct InRange {
    const PlainSeries* series;
    chart::IndexSpan span;
};

// Keeps the order in which chart::SeriesInRange yields the indices, and pairs each with
// chart::IndexRange of that series.
std::vector<InRange> seriesInRange(std::span<const PlainSeries> series, double xFrom, double xTo) {
    std::vector<InRange> out;
    for (std::size_t i : chart::SeriesInRange(series, xFrom, xTo))
        out.push_back({&series[i], chart::IndexRange(series[i], xFrom, xTo)});
    return out;
}

// Values [first, last) of a list, clamped to it.
template <class Write>
Status writeValues(BufferedFile& file, const std::vector<double>& values, std::int64_t first,
                   std::int64_t last, Write write) {
    // Example: first -3 and last 5 over 4 values writes indices 0 to 3. A flush failure stops the
    // loop at once and is returned.
    const auto size = static_cast<std::int64_t>(values.size());
    for (std::int64_t i = std::max<std::int64_t>(first, 0); i < std::min(last, size); ++i) {
        write(file.out(), values[static_cast<std::size_t>(i)]);
        if (Status flushed = file.flushIfFull(); !flushed)
            return flushed;
    }
    return {};
}

// Writes one file of 8-byte doubles, from span.Start up to but not including span.End.
Status saveDoubleFile(const fs::path& target, const std::vector<double>& values,
                      chart::IndexSpan span) {
    auto file = BufferedFile::create(target);
    if (!file)
        return file.failure();
    if (Status s = writeValues(*file, values, span.Start, span.End,
                               [](ByteWriter& out, double v) { out.f64le(v); });
        !s)
        return s;
    return file->commit();
}

// BIFF records: identifier, length, data; all little-endian.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kEof = 0x000A;
// A NUMBER record's data is row, column and a zero word (2 bytes each), plus the 8-byte double.
constexpr std::size_t kNumberBytes = 14;
// The row limit of the sheet. Counting the caption row, numberColumn keeps the values to at most
// 65534 rows.
constexpr std::int64_t kSheetRows = 65535;

void text8(ByteWriter& out, std::string_view text) {
    out.bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Writes a LABEL record in row 0. The text is converted with utf8ToCp1251 and cut so that its 8
// bytes of fields plus the text still fit the 16-bit record length.
void label(ByteWriter& out, std::uint16_t column, std::string_view utf8) {
    std::string text = utf8ToCp1251(utf8);
    if (text.size() > std::numeric_limits<std::uint16_t>::max() - 8)
        text.resize(std::numeric_limits<std::uint16_t>::max() - 8);
    out.u16le(kLabel);
    out.u16le(static_cast<std::uint16_t>(8 + text.size()));
    out.u16le(0);
    out.u16le(column);
    out.u16le(0);
    out.u16le(static_cast<std::uint16_t>(text.size()));
    text8(out, text);
}

Status numberColumn(BufferedFile& file, std::uint16_t column, const std::vector<double>& values,
                    chart::IndexSpan span) {
    // The end is inclusive and capped so the values take at most 65534 rows. Example: Start 10 and
    // End 20 give last 21, which is eleven values in rows 1 to 11. Rows count from 1 whatever
    // index the values start at after clamping.
    const std::int64_t last = std::min(span.End + 1, span.Start + kSheetRows - 1);
    std::uint16_t row = 1;
    return writeValues(file, values, span.Start, last, [&](ByteWriter& out, double v) {
        out.u16le(kNumber);
        out.u16le(kNumberBytes);
        out.u16le(row++);
        out.u16le(column);
        out.u16le(0);
        out.f64le(v);
    });
}

// Per-series scale of a sound channel: 32000 over the largest of |max|, |min| and max - min.
double soundScale(const PlainSeries& s, chart::IndexSpan span) {
    // Only finite values inside both the span and Y count. Example: values from -2 to 6 give a
    // peak of max(6, 2, 8) = 8 and a scale of 4000, so 6 maps to 24000. No scaled value can exceed
    // 32000 in magnitude.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (std::int64_t i = std::max<std::int64_t>(span.Start, 0);
         i <= span.End && i < static_cast<std::int64_t>(s.Y.size()); ++i) {
        const double y = s.Y[static_cast<std::size_t>(i)];
        if (std::isfinite(y)) {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
    // With no finite value the scale is 0, so the channel stays silent.
    if (lo > hi)
        return 0;
    const double peak = std::max({std::fabs(hi), std::fabs(lo), hi - lo});
    return peak > 0 ? 32000 / peak : 0;
}

std::int16_t soundSample(const PlainSeries& s, chart::IndexSpan span, double scale,
                         std::int64_t frame) {
    // Frames outside this series' own span, or past its Y values, are silence. This lets channels
    // with different spans share one frame range.
    if (frame < span.Start || frame > span.End || frame >= static_cast<std::int64_t>(s.Y.size()))
        return 0;
    // A NaN or infinite product becomes 0, and every other value is clamped to the 16-bit range.
    const double v = roundEven(scale * s.Y[static_cast<std::size_t>(frame)]);
    return std::isfinite(v) ? static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)) : 0;
}

} // namespace

// Only '/' and NUL are replaced. Example: fileName data/run.bin with caption a/b gives
// data/run_a_b.bin.
fs::path seriesFileName(const fs::path& fileName, std::string_view caption) {
    std::string safe(caption);
    std::replace(safe.begin(), safe.end(), '/', '_');
    std::replace(safe.begin(), safe.end(), '\0', '_');
    fs::path name = fileName;
    name.replace_filename(fileName.stem().string() + "_" + safe + fileName.extension().string());
    return name;
}

Status SaveDoubles(const fs::path& fileName, std::span<const PlainSeries> series,
                   std::string_view xTitle, bool xFile, double xFrom, double xTo) {
    const auto ranged = seriesInRange(series, xFrom, xTo);
    if (ranged.empty())
        return {};
    // The X file holds the first series' X values over that series' own span, and is named after
    // xTitle.
    if (xFile) {
        const InRange& first = ranged.front();
        if (Status s =
                saveDoubleFile(seriesFileName(fileName, xTitle), first.series->X, first.span);
            !s)
            return s;
    }
    // The files are written one after another. A failure stops the remaining ones, and files
    // already committed stay.
    for (const InRange& r : ranged)
        if (Status s =
                saveDoubleFile(seriesFileName(fileName, r.series->caption()), r.series->Y, r.span);
            !s)
            return s;
    return {};
}

Status SaveExcel(const fs::path& fileName, std::span<const PlainSeries> series,
                 std::string_view xTitle, bool xColumn, double xFrom, double xTo) {
    const auto ranged = seriesInRange(series, xFrom, xTo);
    if (ranged.empty())
        return {};
    auto file = BufferedFile::create(fileName);
    if (!file)
        return file.failure();
    ByteWriter& out = file->out();
    // The BOF record carries 8 bytes of data, which are the fixed words below.
    out.u16le(kBof);
    out.u16le(8);
    for (std::uint16_t word : {0x0000, 0x0010, 0x0000, 0x0000})
        out.u16le(word);
    // The row count is the widest span's value count plus the caption row. Example: Start 0 and
    // End 9 give 11. The result is clamped to 65535.
    std::int64_t rows = 0;
    for (const InRange& r : ranged)
        rows = std::max(rows, r.span.End - r.span.Start + 2);
    out.u16le(kDimensions);
    out.u16le(10);
    out.u16le(0);
    out.u16le(static_cast<std::uint16_t>(std::clamp<std::int64_t>(rows, 0, kSheetRows)));
    out.u16le(0);
    // There is one column per series, plus one more for X.
    out.u16le(static_cast<std::uint16_t>(ranged.size() + (xColumn ? 1 : 0)));
    out.u16le(0);
    // All captions come first in row 0, then each column's numbers in turn, so the records are
    // grouped by column rather than by row.
    std::uint16_t column = 0;
    if (xColumn)
        label(out, column++, xTitle);
    for (const InRange& r : ranged)
        label(out, column++, r.series->caption());
    column = 0;
    if (xColumn)
        if (Status s = numberColumn(*file, column++, ranged.front().series->X, ranged.front().span);
            !s)
            return s;
    for (const InRange& r : ranged)
        if (Status s = numberColumn(*file, column++, r.series->Y, r.span); !s)
            return s;
    // An EOF record with no data ends the sheet before commit.
    file->out().u16le(kEof);
    file->out().u16le(0);
    return file->commit();
}

Status SaveWave(const fs::path& fileName, std::span<const PlainSeries> series, double xFrom,
                double xTo) {
    const auto ranged = seriesInRange(series, xFrom, xTo);
    if (ranged.empty())
        return {};
    // The frame range is the union of all spans, from the lowest Start to the highest End. widest,
    // the largest End - Start, is only used to decide whether a rate can be derived.
    std::int64_t firstFrame = std::numeric_limits<std::int64_t>::max();
    std::int64_t lastFrame = std::numeric_limits<std::int64_t>::min();
    std::int64_t widest = 0;
    for (const InRange& r : ranged) {
        firstFrame = std::min(firstFrame, r.span.Start);
        lastFrame = std::max(lastFrame, r.span.End);
        widest = std::max(widest, r.span.End - r.span.Start);
    }
    const auto channels = static_cast<std::uint64_t>(ranged.size());
    const auto frames =
        static_cast<std::uint64_t>(std::max<std::int64_t>(lastFrame - firstFrame + 1, 0));
    // Each frame holds one 16-bit sample per channel.
    const std::uint64_t dataBytes = frames * 2 * channels;
    // These limits keep the header fields in range: 2 x channels must fit the 16-bit block align,
    // and 36 + dataBytes must fit the 32-bit RIFF size.
    if (channels > std::numeric_limits<std::uint16_t>::max() / 2 ||
        dataBytes > std::numeric_limits<std::uint32_t>::max() - 36)
        return Error::badInput(soundTooLargeText(fileName));
    const PlainSeries& first = *ranged.front().series;
    // The rate comes from the first series' first X step, so a step of 0.001 gives 1000 samples
    // per second. The rate is 0 when the step is not positive or when no span is wider than 1.
    const double step = first.count() > 1 ? first.X[1] - first.X[0] : 0;
    const double rate = widest > 1 && step > 0 ? roundEven(1 / step) : 0;
    // Clamped so that sampleRate x blockAlign, the byte rate, fits in 32 bits.
    const auto sampleRate = static_cast<std::uint32_t>(
        std::clamp(rate, 0.0, double(std::numeric_limits<std::uint32_t>::max() / 2 / channels)));

    auto file = BufferedFile::create(fileName);
    if (!file)
        return file.failure();
    ByteWriter& out = file->out();
    const auto blockAlign = static_cast<std::uint16_t>(2 * channels);
    text8(out, "RIFF");
    // The RIFF size counts the 36 header bytes after this field plus the samples. Next come a
    // 16-byte fmt chunk with format 1 (PCM) and 16 bits per sample, then the data chunk.
    out.u32le(static_cast<std::uint32_t>(36 + dataBytes));
    text8(out, "WAVEfmt ");
    out.u32le(16);
    out.u16le(1);
    out.u16le(static_cast<std::uint16_t>(channels));
    out.u32le(sampleRate);
    out.u32le(sampleRate * blockAlign);
    out.u16le(blockAlign);
    out.u16le(16);
    text8(out, "data");
    out.u32le(static_cast<std::uint32_t>(dataBytes));

    // Each channel's scale is computed once over its span, before any sample is written.
    std::vector<double> scales;
    for (const InRange& r : ranged)
        scales.push_back(soundScale(*r.series, r.span));
    // Samples are interleaved channel by channel within each frame. The loop writes exactly frames
    // x channels samples, which matches dataBytes in the header.
    for (std::int64_t frame = firstFrame; frame <= lastFrame; ++frame) {
        for (std::size_t c = 0; c < ranged.size(); ++c)
            file->out().i16le(soundSample(*ranged[c].series, ranged[c].span, scales[c], frame));
        if (Status flushed = file->flushIfFull(); !flushed)
            return flushed;
    }
    return file->commit();
}

} // namespace harvik::exporting
