/*
 * Reads a stream file while it is still being written: prepare waits until the first `end` stream
 * bytes reach the file, asking the writer for them and polling, and view reads a window of
 * announced bytes through the read handle, shifted by the data offset.
 */
#include "decoding/growing_file_source.h"

#include "recordings/messages.h"

#include <string>
#include <thread>

namespace harvik {
namespace {

Error notWritten() {
    return Error::format(std::string(kProcessDataMessage));
}

} // namespace

Status GrowingFileSource::prepare(std::uint64_t end) {
    // Bytes past those announced cannot arrive, so this fails without waiting.
    if (end > fileBytes_)
        return notWritten();
    if (file_.writtenBytes() >= end)
        return {};
    file_.setNeeded(end);
    bool written = false;
    // At most 25 polls of 10 ms (about 250 ms); a stop request ends the wait early.
    for (int poll = 0; poll < kGrowingPolls && !written && !stop_.stop_requested(); ++poll) {
        std::this_thread::sleep_for(kGrowingPollInterval);
        written = file_.writtenBytes() >= end;
    }
    // The request is withdrawn whether or not the bytes arrived.
    file_.setNeeded(0);
    if (!written)
        return notWritten();
    return {};
}

Result<std::span<const std::uint8_t>> GrowingFileSource::view(std::uint64_t offset,
                                                              std::size_t length) {
    if (!withinBytes(offset, length, fileBytes_))
        return notWritten();
    return readWindow(file_.readHandle(), dataOffset_ + offset, length, buffer_);
}

} // namespace harvik
