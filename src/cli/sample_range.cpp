#include "cli/sample_range.h"

namespace harvik::cli {

Result<SampleSpan> sampleSpan(const Args& args, std::uint64_t samples, bool required,
                              bool emptyAllowed) {
    const auto from = args.option("from");
    const auto to = args.option("to");
    if (required && (!from || !to))
        return Error::badInput("--from N and --to M are required");
    SampleSpan span{0, samples};
    if (from) {
        auto n = parseUnsigned(*from, UINT64_MAX, "--from");
        if (!n)
            return n.failure();
        span.from = *n;
    }
    if (to) {
        auto m = parseUnsigned(*to, UINT64_MAX, "--to");
        if (!m)
            return m.failure();
        span.to = *m;
    }
    const bool outOfOrder = emptyAllowed ? span.from > span.to : span.from >= span.to;
    if (outOfOrder || span.to > samples)
        return Error::badInput("--from " + std::to_string(span.from) + " --to " +
                               std::to_string(span.to) +
                               ": the range must hold samples between 0 and " +
                               std::to_string(samples) + " (--to is the sample after the last)");
    return span;
}

Status applyFrameOption(const Args& args, OpenedRecording& recording) {
    const auto frame = args.option("frame");
    if (!frame)
        return {};
    auto k = parseUnsigned(*frame, UINT64_MAX, "--frame");
    if (!k)
        return k.failure();
    return showFrame(recording, *k);
}

Result<RecordingSelection> openSelection(const std::filesystem::path& file, const Args& args,
                                         bool emptyAllowed) {
    auto opened = openRecording(file);
    if (!opened)
        return opened.failure();
    RecordingSelection selection;
    selection.recording = std::make_unique<OpenedRecording>(std::move(*opened));
    if (auto frame = applyFrameOption(args, *selection.recording); !frame)
        return frame.failure();
    auto values = ChannelValues::open(*selection.recording);
    if (!values)
        return values.failure();
    selection.values = std::move(*values);
    auto span = sampleSpan(args, selection.values->samples(), false, emptyAllowed);
    if (!span)
        return span.failure();
    selection.span = *span;
    return selection;
}

} // namespace harvik::cli
