#pragma once
// Copying a large byte range (a frame area, a stream) from a source into the file being
// written, a block at a time, with progress and cancel.

#include "recordings/byte_source.h"
#include "recordings/hk_recording.h"
#include "util/atomic_file.h"
#include "util/result.h"

#include <cstdint>

namespace harvik {

// Copies `length` bytes from `offset` of source in kCopyBlockBytes blocks, calling progress
// (when set) after each. A read that fails or comes short fails with the data-access message,
// a write with the write message for `shownName`; a cancel fails with an empty message.
[[nodiscard]] Status copyBlocks(ByteSource& source, std::uint64_t offset, std::uint64_t length,
                                AtomicFileWriter& out, const std::filesystem::path& shownName,
                                const CopyProgress& progress);

} // namespace harvik
