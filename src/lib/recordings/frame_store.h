#pragma once
// The frames of a frame run: frame k (from 1) is a sweep header followed by its TotalBytes
// sample bytes, and the end-offset table gives, per frame, the offset just past it counted
// from the start of the frame area. Offsets are 64-bit here; the file stores 32-bit entries.

#include "recordings/byte_source.h"
#include "recordings/sweep.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace harvik {

class FrameTable {
public:
    FrameTable() = default;
    explicit FrameTable(std::vector<std::uint64_t> endOffsets) : ends_(std::move(endOffsets)) {}

    std::size_t count() const { return ends_.size(); }
    bool contains(std::size_t k) const { return k >= 1 && k <= ends_.size(); }
    const std::vector<std::uint64_t>& endOffsets() const { return ends_; }

    void append(std::uint64_t endOffset) { ends_.push_back(endOffset); }
    void clear() { ends_.clear(); }

    // Offsets within the frame area; k must satisfy contains(k). Frame 1 starts at 0.
    std::uint64_t frameStart(std::size_t k) const { return k == 1 ? 0 : ends_[k - 2]; }
    std::uint64_t frameEnd(std::size_t k) const { return ends_[k - 1]; }

    bool operator==(const FrameTable&) const = default;

private:
    std::vector<std::uint64_t> ends_;
};

// Reads frame k of the frame area that begins at dataOffset in source: its header, checked,
// then its samples. The frame must span exactly the header and its TotalBytes. A failed or
// short read, or a frame that does not hold a valid sweep, gives an error and no sweep.
[[nodiscard]] Result<Sweep> readFrame(ByteSource& source, std::uint64_t dataOffset,
                                      const FrameTable& table, std::size_t k);

} // namespace harvik
