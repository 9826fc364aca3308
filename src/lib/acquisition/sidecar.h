#pragma once
// The sidecar beside a swap file ("Swap.swp.side"): what a recovery needs to turn the swap
// file into a recording after a crash, a power loss or a disconnect. Written whole and
// atomically when a run starts and again as it grows, so it is never half-written.
//
// Layout (little-endian): 8-byte magic "HKSIDE\r\n", kind (1 frames, 2 recorder), stream bytes
// written so far (64-bit), trigger position in the device stream (64-bit), then the 329-byte
// stream header with the calibration coefficients the run records with.

#include "recordings/recording_kind.h"
#include "recordings/stream_acq_settings.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace harvik::acquisition {

inline constexpr std::size_t kSidecarSize = 8 + 1 + 8 + 8 + kStreamAcqSettingsSize;

struct SidecarRecord {
    RecordingKind kind = RecordingKind::Recorder;
    std::uint64_t writtenBytes = 0; // recorder: stream bytes in the swap file at the last update
    std::uint64_t triggerPos = 0;   // recorder: where the record starts in the device stream
    StreamAcqSettings header;       // recorder: the stream header as it stands

    bool operator==(const SidecarRecord&) const = default;
};

std::filesystem::path sidecarPathFor(const std::filesystem::path& swapFile);

[[nodiscard]] Status writeSidecar(const std::filesystem::path& swapFile,
                                  const SidecarRecord& record);
// Fails for a missing, short or foreign file.
[[nodiscard]] Result<SidecarRecord> readSidecar(const std::filesystem::path& swapFile);
void removeSidecar(const std::filesystem::path& swapFile);

} // namespace harvik::acquisition
