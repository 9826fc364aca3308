/*
 * Finds a swap file left behind by an earlier run, decides from its sidecar and contents whether
 * anything can be recovered, and then saves or deletes it. findInterruptedRecording checks
 * orphaned swap files in turn and returns the first one that examine accepts.
 * recoverInterruptedRecording hands frame files to the frame saver and all other kinds to the
 * stream saver.
 */
#include "acquisition/recovery.h"

#include "acquisition/end_messages.h"
#include "acquisition/frame_swap.h"
#include "acquisition/run_saving.h"
#include "acquisition/sidecar.h"
#include "decoding/stream_layout.h"
#include "recordings/byte_source.h"
#include "recordings/swap_file.h"

#include <algorithm>
#include <system_error>

namespace harvik::acquisition {
namespace {

std::optional<InterruptedRecording> examine(const std::filesystem::path& swapFile) {
    auto side = readSidecar(swapFile);
    // A swap file without a readable sidecar, or one that cannot be opened, is skipped.
    if (!side)
        return std::nullopt;
    InterruptedRecording found;
    found.swapFile = swapFile;
    found.kind = side->kind;
    auto source = FileByteSource::open(swapFile);
    if (!source)
        return std::nullopt;
    if (found.kind == RecordingKind::Frames) {
        // For frames the sidecar's header is not used; the frame table scanned from the file
        // decides alone.
        found.frames = scanFrames(**source);
        if (found.frames.count() == 0)
            return std::nullopt;
        return found;
    }
    // The file holds at least what the sidecar last saw; trust the file for the rest.
    found.header = side->header;
    if (!validate(found.header))
        return std::nullopt;
    // Capped at kStreamSizeCap so that the byte count fits the 32-bit RecordedBytes below.
    const std::uint64_t bytes = std::min((*source)->size(), kStreamSizeCap);
    const std::uint64_t samples = RecordedSamples(found.header, bytes);
    // A file too short to hold one whole sample is skipped.
    if (samples == 0)
        return std::nullopt;
    found.header.RecordedBytes = static_cast<std::uint32_t>(bytes);
    found.header.RecordedSamples = static_cast<std::uint32_t>(samples);
    return found;
}

} // namespace

std::optional<InterruptedRecording> findInterruptedRecording(const std::filesystem::path& dataDir) {
    // A file that examine rejects is left where it is; the search moves on to the next one.
    for (const auto& swapFile : SwapFileSlot::orphanedSwapFiles(dataDir)) {
        if (auto found = examine(swapFile))
            return found;
    }
    return std::nullopt;
}

Status recoverInterruptedRecording(const InterruptedRecording& found,
                                   const std::filesystem::path& outPath) {
    if (found.kind == RecordingKind::Frames)
        return saveFrames(found.swapFile, found.frames, outPath);
    return saveStream(found.swapFile, found.header, outPath);
}

void discardInterruptedRecording(const InterruptedRecording& found) {
    std::error_code ignored; // already gone is fine
    // The error_code overload does not throw, so a file that is already gone does not stop the
    // sidecar removal.
    std::filesystem::remove(found.swapFile, ignored);
    removeSidecar(found.swapFile);
}

} // namespace harvik::acquisition
