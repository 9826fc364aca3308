#pragma once
// The sample range and frame options of the recording commands: "--from N --to M" is half-open
// (samples N to M - 1), "--frame K" picks frame K (from 1) of a frame recording.

#include "cli/args.h"
#include "cli/recording_samples.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace harvik::cli {

struct SampleSpan {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
};

// --from and --to within a recording of `samples` samples; when not required, a missing end is
// 0 or `samples`. The range must hold at least one sample unless `emptyAllowed`.
Result<SampleSpan> sampleSpan(const Args& args, std::uint64_t samples, bool required,
                              bool emptyAllowed = false);

// With --frame K, shows frame K of a frame recording; without it, the frame shown stays.
[[nodiscard]] Status applyFrameOption(const Args& args, OpenedRecording& recording);

// A recording opened for its values: the frame --frame picks, its channel values, and the
// samples of them --from and --to ask for (all of them by default).
struct RecordingSelection {
    std::unique_ptr<OpenedRecording> recording; // held in place: the values read from it
    std::unique_ptr<ChannelValues> values;
    SampleSpan span;
};

Result<RecordingSelection> openSelection(const std::filesystem::path& file, const Args& args,
                                         bool emptyAllowed = false);

// One channel's values and input L's states over a span, read in blocks (the analyses of a
// recorder recording); the read failure carries the analyses' read-failure text.
struct SignalAndMarks {
    std::vector<double> signal;
    std::vector<std::uint8_t> sync;
};
Result<SignalAndMarks> readSignalAndMarks(ChannelValues& values, std::uint8_t signalChannel,
                                          SampleSpan span);

} // namespace harvik::cli
