#pragma once
// The swap file of a frame run: every completed sweep is appended as its 315-byte header and its
// samples, and the frame table records where each frame ends. The sidecar marks the file as
// frames, so that a recovery can walk it frame by frame.

#include "acquisition/stream_file.h"
#include "recordings/frame_store.h"
#include "recordings/sweep.h"
#include "util/result.h"

#include <filesystem>

namespace harvik::acquisition {

class FrameSwapFile {
public:
    // Creates the swap file empty (one retry after 100 ms) with its sidecar; the failure
    // carries the file-creation message.
    [[nodiscard]] Status create(const std::filesystem::path& path);
    // Appends one frame; the failure carries the swap-file write message, and the frame does
    // not count.
    [[nodiscard]] Status append(const Sweep& sweep);

    const FrameTable& frames() const { return frames_; }
    ByteSource& reader() { return file_.reader(); }
    const std::filesystem::path& path() const { return file_.path(); }

private:
    StreamFile file_;
    FrameTable frames_;
    std::uint64_t end_ = 0;
};

// The frames of a frame swap file, read one header at a time; a last frame cut short (the run
// was interrupted while writing it) is left out.
FrameTable scanFrames(ByteSource& source);

} // namespace harvik::acquisition
