#pragma once
// Saving what a run acquired as a .hk recording with the recordings writer: a sweep, the frames
// of a frame swap file, or the stream of a recorder swap file with its final header.

#include "recordings/frame_store.h"
#include "recordings/signal_record.h"
#include "recordings/stream_acq_settings.h"
#include "recordings/sweep.h"
#include "util/result.h"

#include <filesystem>

namespace harvik::acquisition {

// The view values of a whole sweep or stream: time range from the trigger point, rate, trigger.
RecordingValues valuesFor(const OscAcqSettings& header);
RecordingValues valuesFor(const StreamAcqSettings& header);

[[nodiscard]] Status saveSweep(const Sweep& sweep, const std::filesystem::path& out);
// The frames lie from offset 0 of swapFile.
[[nodiscard]] Status saveFrames(const std::filesystem::path& swapFile, const FrameTable& frames,
                                const std::filesystem::path& out);
// header.RecordedBytes stream bytes lie from offset 0 of swapFile.
[[nodiscard]] Status saveStream(const std::filesystem::path& swapFile,
                                const StreamAcqSettings& header, const std::filesystem::path& out);

} // namespace harvik::acquisition
