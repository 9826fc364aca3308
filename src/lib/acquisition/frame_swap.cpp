/*
 * Writes each sweep into the frame swap file as a serialized header followed by its samples, and
 * records the running end offset in the frame table. scanFrames rebuilds such a table from a
 * file's bytes alone. It expects each frame to be kOscAcqSettingsSize header bytes followed by
 * TotalBytes of samples.
 */
#include "acquisition/frame_swap.h"

#include "acquisition/end_messages.h"
#include "acquisition/sidecar.h"
#include "util/byte_io.h"

#include <array>

namespace harvik::acquisition {

Status FrameSwapFile::create(const std::filesystem::path& path) {
    // Reset first, so a reused object starts its table at offset 0.
    frames_.clear();
    end_ = 0;
    if (!file_.create(path) || !file_.openReader())
        return Error::file(swapCreateText(path));
    SidecarRecord side;
    side.kind = RecordingKind::Frames;
    (void)writeSidecar(path, side); // best effort: the frames describe themselves
    return {};
}

Status FrameSwapFile::append(const Sweep& sweep) {
    ByteWriter header;
    sweep.header.serialize(header);
    if (!file_.append(header.data()) || !file_.append(sweep.samples))
        return Error::file(swapWriteText(file_.path()));
    // The end offset advances, and the frame is counted, only after both writes have succeeded.
    end_ += header.size() + sweep.samples.size();
    frames_.append(end_);
    return {};
}

FrameTable scanFrames(ByteSource& source) {
    FrameTable table;
    const std::uint64_t size = source.size();
    std::uint64_t at = 0;
    std::array<std::uint8_t, kOscAcqSettingsSize> bytes{};
    // Stops when fewer bytes remain than one header needs, or when the read fails.
    while (size - at >= bytes.size() && readExactAt(source, at, bytes)) {
        auto header = OscAcqSettings::parse(bytes);
        // An unparsable or invalid header ends the scan; the frames found before it are kept.
        if (!header || !validate(*header))
            break;
        const std::uint64_t end = at + bytes.size() + header->TotalBytes;
        // A frame whose samples would run past the file's end is the cut-short last frame and is
        // left out.
        if (end > size)
            break;
        table.append(end);
        at = end;
    }
    return table;
}

} // namespace harvik::acquisition
