#pragma once
// Recovery of an interrupted recording: a swap file in the data folder that no running instance
// holds and that still carries data is what a crash, a power loss or a disconnect left behind.
// Its sidecar tells what it holds; the recording is rebuilt from the bytes that reached the disk.
//
//     if (auto found = findInterruptedRecording(dataDir))
//         if (askUser()) recoverInterruptedRecording(*found, outPath), discard...(*found);

#include "recordings/frame_store.h"
#include "recordings/recording_kind.h"
#include "recordings/stream_acq_settings.h"
#include "util/result.h"

#include <filesystem>
#include <optional>

namespace harvik::acquisition {

struct InterruptedRecording {
    std::filesystem::path swapFile;
    RecordingKind kind = RecordingKind::Recorder;
    StreamAcqSettings header; // recorder: RecordedBytes and RecordedSamples from the file
    FrameTable frames;        // frames: the complete frames in the file
};

// The first orphaned swap file with a readable sidecar and at least one whole sample or frame.
std::optional<InterruptedRecording> findInterruptedRecording(const std::filesystem::path& dataDir);

// Writes it as a .hk file (replacing outPath only when complete). The swap file stays.
[[nodiscard]] Status recoverInterruptedRecording(const InterruptedRecording& found,
                                                 const std::filesystem::path& outPath);

// Deletes the swap file and its sidecar, once recovered or declined.
void discardInterruptedRecording(const InterruptedRecording& found);

} // namespace harvik::acquisition
