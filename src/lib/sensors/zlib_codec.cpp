/*
 * Compresses whole buffers in one zlib call and inflates zlib streams 64 KiB at a time, so an
 * oversized stream is refused before its output grows past the caller's cap. Failures come back as
 * Result errors carrying the shared read or write message, not zlib status codes.
 */
#include "sensors/zlib_codec.h"

#include "sensors/catalogue_format.h"
#include "sensors/messages.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace harvik::sensors {
namespace {

// zlib counts in uInt; feed input in slices that fit.
constexpr std::size_t kMaxSlice = std::numeric_limits<uInt>::max();
constexpr std::size_t kOutputChunk = 64 * 1024;

} // namespace

Result<std::vector<std::uint8_t>> deflateBest(std::span<const std::uint8_t> bytes) {
    // compressBound gives the worst-case deflated size, so the one-shot compress2 call cannot run
    // out of room; the buffer is then cut to the size actually written.
    const uLong bound = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(bound);
    uLongf outSize = bound;
    if (compress2(out.data(), &outSize, bytes.data(), static_cast<uLong>(bytes.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return Error::internal(kWriteErrorMessage);
    out.resize(outSize);
    return out;
}

Result<std::vector<std::uint8_t>> inflateLimited(std::span<const std::uint8_t> compressed,
                                                 std::size_t maxBytes) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Error::format(kReadErrorMessage);
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, kOutputChunk> chunk;
    std::size_t fed = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        // Refill only after zlib has consumed the previous slice; fed counts bytes handed over, so
        // each input byte is given exactly once.
        if (stream.avail_in == 0 && fed < compressed.size()) {
            const std::size_t slice = std::min(compressed.size() - fed, kMaxSlice);
            stream.next_in = const_cast<Bytef*>(compressed.data() + fed);
            stream.avail_in = static_cast<uInt>(slice);
            fed += slice;
        }
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        // out.size() never exceeds maxBytes, so this subtraction cannot wrap; e.g. maxBytes 100000
        // with 65536 kept leaves room for 34464, so a second full chunk fails.
        if (produced > maxBytes - out.size()) {
            status = Z_MEM_ERROR; // past the limit: refuse instead of growing further
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
    } // Z_BUF_ERROR ends the loop when the input ends before the stream does
    inflateEnd(&stream);
    // A damaged stream, truncated input and the size cap all end here with the same format error.
    if (status != Z_STREAM_END)
        return Error::format(kReadErrorMessage);
    return out;
}

} // namespace harvik::sensors
