// harvik-cli cut: a sample range of a recording saved as a new recording, as the application
// saves a selection: the section starts and ends at even samples, so [N, M) becomes
// [N rounded down to even, M rounded down to even).
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/recording_samples.h"
#include "cli/sample_range.h"

#include <cstdio>

namespace harvik::cli {
namespace {

// The selection the writer takes: fractions of the samples, which it turns back into
// Round(samples x fraction); exact for any index a double holds.
WriteOptions selectionOf(SampleSpan span, std::uint64_t samples) {
    WriteOptions options;
    options.extent = Extent::Selection;
    options.selectionStart = static_cast<double>(span.from) / static_cast<double>(samples);
    options.selectionEnd = static_cast<double>(span.to) / static_cast<double>(samples);
    return options;
}

} // namespace

int runCut(const Args& args) {
    const auto out = args.option("o");
    if (!out)
        return fail("cut needs -o OUT.hk");

    auto opened = openRecording(args.positionals().front());
    if (!opened)
        return fail(opened.error());
    if (auto frame = applyFrameOption(args, *opened); !frame)
        return fail(frame.error());
    const std::uint64_t samples = opened->record.sampleCount();
    auto span = sampleSpan(args, samples, true);
    if (!span)
        return fail(span.error());
    if (auto written =
            writeRecording(*out, opened->record, opened->attachments, selectionOf(*span, samples));
        !written)
        return fail(written.error());

    const std::uint64_t first = span->from & ~std::uint64_t{1};
    const std::uint64_t end = span->to & ~std::uint64_t{1};
    if (first != span->from || end != span->to)
        std::fprintf(stderr,
                     "saved samples %llu to %llu: a section starts and ends at even samples\n",
                     static_cast<unsigned long long>(first), static_cast<unsigned long long>(end));
    return 0;
}

} // namespace harvik::cli
