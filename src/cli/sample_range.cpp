#include "cli/sample_range.h"

namespace harvik::cli {

Result<SampleSpan> sampleSpan(const Args& args, std::uint64_t samples, bool required) {
    const auto from = args.option("from");
    const auto to = args.option("to");
    if (required && (!from || !to))
        return Error{"--from N and --to M are required"};
    SampleSpan span{0, samples};
    if (from) {
        auto n = parseUnsigned(*from, UINT64_MAX, "--from");
        if (!n)
            return Error{n.error()};
        span.from = *n;
    }
    if (to) {
        auto m = parseUnsigned(*to, UINT64_MAX, "--to");
        if (!m)
            return Error{m.error()};
        span.to = *m;
    }
    if (span.from >= span.to || span.to > samples)
        return Error{"--from " + std::to_string(span.from) + " --to " + std::to_string(span.to) +
                     ": the range must hold samples between 0 and " + std::to_string(samples) +
                     " (--to is the sample after the last)"};
    return span;
}

Status applyFrameOption(const Args& args, OpenedRecording& recording) {
    const auto frame = args.option("frame");
    if (!frame)
        return {};
    auto k = parseUnsigned(*frame, UINT64_MAX, "--frame");
    if (!k)
        return Error{k.error()};
    return showFrame(recording, *k);
}

} // namespace harvik::cli
