#include "cli/sample_range.h"

#include <charconv>

namespace harvik::cli {

Result<std::uint64_t> parseCount(const std::string& text, const std::string& name) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || stop != end)
        return Error{"--" + name + " takes a whole number, not '" + text + "'"};
    return value;
}

Result<SampleSpan> sampleSpan(const Args& args, std::uint64_t samples, bool required) {
    const auto from = args.option("from");
    const auto to = args.option("to");
    if (required && (!from || !to))
        return Error{"--from N and --to M are required"};
    SampleSpan span{0, samples};
    if (from) {
        auto n = parseCount(*from, "from");
        if (!n)
            return Error{n.error()};
        span.from = *n;
    }
    if (to) {
        auto m = parseCount(*to, "to");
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
    auto k = parseCount(*frame, "frame");
    if (!k)
        return Error{k.error()};
    return showFrame(recording, *k);
}

} // namespace harvik::cli
