/*
 * Turns the recording commands' options into what they read: openSelection opens the file, applies
 * --frame, opens the channel values and only then checks --from and --to against their sample
 * count. readSignalAndMarks then walks a span in blocks and keeps two columns: one channel's
 * values and input L's states. Frame, values and span must come in that order, because the sweep
 * values are built from the frame shown when they are opened.
 */
#include "cli/sample_range.h"

#include "analysis/messages.h"
#include "recordings/channels.h"

#include <algorithm>
#include <iterator>

namespace harvik::cli {

Result<SampleSpan> sampleSpan(const Args& args, std::uint64_t samples, bool required,
                              bool emptyAllowed) {
    const auto from = args.option("from");
    const auto to = args.option("to");
    // When required, each end must be given; otherwise a missing end keeps the default set just
    // below.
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
    // Without emptyAllowed at least one sample is needed. With 1000 samples, "--from 10 --to 10"
    // passes only when emptyAllowed, "--from 10 --to 1000" always passes, and "--to 1001" always
    // fails, because --to is the sample after the last.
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
    // The recording sits on the heap so its address stays put when the selection is moved or
    // returned, since the values opened from it must not outlive it.
    selection.recording = std::make_unique<OpenedRecording>(std::move(*opened));
    // The frame must be shown before ChannelValues::open, which reads the sweep shown at that
    // moment.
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

Result<SignalAndMarks> readSignalAndMarks(ChannelValues& values, std::uint8_t signalChannel,
                                          SampleSpan span) {
    // With 2^20 samples per read, the block holds at most channels().size() × 2^20 doubles,
    // whatever the span's length.
    constexpr std::uint64_t kReadBlock = 1 << 20;
    const auto& channels = values.channels();
    // A channel's place in channels() is its column in every block that read fills.
    const auto columnOf = [&](std::uint8_t channel) {
        return static_cast<std::size_t>(std::find(channels.begin(), channels.end(), channel) -
                                        channels.begin());
    };
    const std::size_t signalColumn = columnOf(signalChannel);
    const std::size_t syncColumn = columnOf(kInputLChannel);
    SignalAndMarks out;
    std::vector<double> block;
    for (std::uint64_t first = span.from; first < span.to; first += kReadBlock) {
        const std::uint64_t count = std::min(kReadBlock, span.to - first);
        // The last block may be shorter: a span of 2^20 + 5 samples is read as 2^20 and then 5.
        block.resize(channels.size() * count);
        if (!values.read(first, count, block))
            return Error::file(std::string(analysis::efficacy_text::kReadFailed));
        const auto column = [&](std::size_t c) {
            return block.begin() + static_cast<std::ptrdiff_t>(c * count);
        };
        const auto n = static_cast<std::ptrdiff_t>(count);
        out.signal.insert(out.signal.end(), column(signalColumn), column(signalColumn) + n);
        // Input L comes as doubles; converting to uint8_t keeps the 0 / 1 states and 8-bit codes
        // as they are.
        std::transform(column(syncColumn), column(syncColumn) + n, std::back_inserter(out.sync),
                       [](double v) { return static_cast<std::uint8_t>(v); });
    }
    return out;
}

} // namespace harvik::cli
