// harvik-cli export: the values of a recording's channels in sensor units as a table.
//
// Columns: "t" (seconds from the trigger), one per recorded channel named by its number 1-8,
// then "L" for a recorder recording. csv and text are that table with a header row (comma- or
// tab-separated), each value in the shortest text that reads back as the same double or with
// --digits N significant digits; f64 is the same rows as little-endian doubles without a header,
// the values of one sample in column order; wav has one float sound channel per column except t.
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/recording_samples.h"
#include "cli/sample_range.h"
#include "export/doubles_writer.h"
#include "export/text_table_writer.h"
#include "export/wav_writer.h"
#include "recordings/hk_format.h"
#include "recordings/messages.h"
#include "util/rounding.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace harvik::cli {
namespace {

using namespace harvik::exporting;

// Samples decoded and written at a time.
constexpr std::uint64_t kBlockSamples = 131072;

enum class Format { Csv, Text, Doubles, Wav };

struct FormatName {
    std::string_view name;
    Format format;
    bool binary; // never written to a terminal, and written at full precision
};

constexpr FormatName kFormats[] = {
    {"csv", Format::Csv, false},
    {"text", Format::Text, false},
    {"f64", Format::Doubles, true},
    {"wav", Format::Wav, true},
};

// --digits N, or none for the shortest exact text.
Result<std::optional<int>> significantDigits(const Args& args, const FormatName& format) {
    const auto text = args.option("digits");
    if (!text)
        return std::optional<int>();
    if (format.binary)
        return Error::badInput("--digits applies to --format csv and text");
    auto digits = parseBounded(*text, 1, kMaxSignificantDigits, "--digits");
    if (!digits)
        return digits.failure();
    return std::optional<int>(static_cast<int>(*digits));
}

class StdoutSink final : public ByteSink {
public:
    Status write(std::span<const std::uint8_t> bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
            return Error::file("cannot write to standard output");
        return {};
    }
    Status finish() override {
        if (std::fflush(stdout) != 0)
            return Error::file("cannot write to standard output");
        return {};
    }
};

Result<std::unique_ptr<ByteSink>> sinkFor(const std::optional<std::string>& out) {
    if (!out)
        return std::unique_ptr<ByteSink>(std::make_unique<StdoutSink>());
    auto file = FileSink::create(*out);
    if (!file)
        return Error::file(createFailedMessage(*out));
    return std::unique_ptr<ByteSink>(std::move(*file));
}

Result<std::unique_ptr<TableWriter>> writerFor(Format format, const std::optional<std::string>& out,
                                               std::vector<std::string> names, double rate,
                                               std::optional<int> digits) {
    if (format == Format::Wav) {
        auto wav = makeWavWriter(*out, names.size() - 1, roundEvenToInt(rate));
        if (!wav)
            return Error::file(createFailedMessage(*out) + "\n" + wav.error());
        return std::move(*wav);
    }
    auto sink = sinkFor(out);
    if (!sink)
        return sink.failure();
    if (format == Format::Doubles)
        return makeDoublesWriter(std::move(*sink), names.size());
    return makeTextTableWriter(std::move(*sink), std::move(names),
                               format == Format::Csv ? kCommaSeparator : kTabSeparator, digits);
}

} // namespace

int runExport(const Args& args) {
    const std::string formatName = args.option("format", "csv");
    const auto* chosen = std::find_if(std::begin(kFormats), std::end(kFormats),
                                      [&](const FormatName& f) { return f.name == formatName; });
    if (chosen == std::end(kFormats))
        return fail("--format takes csv, text, f64 or wav");
    const std::optional<std::string> out = args.option("o");
    if (chosen->binary && !out)
        return fail("--format " + formatName + " needs -o FILE");
    const auto digits = significantDigits(args, *chosen);
    if (!digits)
        return fail(digits.error());

    auto selected = openSelection(args.positionals().front(), args);
    if (!selected)
        return fail(selected.error());
    ChannelValues& source = *selected->values;
    const SampleSpan span = selected->span;

    std::vector<std::string> names{"t"};
    for (std::uint8_t c : source.channels())
        names.push_back(channelName(c));
    const std::size_t columns = names.size();
    auto writer = writerFor(chosen->format, out, std::move(names),
                            sampleRate(selected->recording->record), *digits);
    if (!writer)
        return fail(writer.error());
    const auto writeFailed = [&](const std::string& why) {
        return fail(out ? writeFailedMessage(*out) : why);
    };

    std::vector<double> block(columns * std::min(kBlockSamples, span.to - span.from));
    for (std::uint64_t first = span.from; first < span.to;) {
        const std::uint64_t rows = std::min(kBlockSamples, span.to - first);
        const std::span<double> table(block.data(), columns * rows);
        for (std::uint64_t i = 0; i < rows; ++i)
            table[i] = source.timeOf(first + i);
        const std::span<double> channels = table.subspan(rows);
        if (auto read = source.read(first, rows, channels); !read)
            return fail(read.error());
        const TableBlock written{chosen->format == Format::Wav ? channels : table, rows};
        if (auto put = (*writer)->write(written); !put)
            return writeFailed(put.error());
        first += rows;
    }
    if (auto done = (*writer)->finish(); !done)
        return writeFailed(done.error());
    return 0;
}

} // namespace harvik::cli
