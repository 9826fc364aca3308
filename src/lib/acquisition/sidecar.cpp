/*
 * Packs a SidecarRecord into one fixed-size buffer: magic, kind byte, two little-endian 64-bit
 * counts, then the stream header. It is written with writeFileAtomically. Reading takes the fields
 * back in the same order and rejects anything that does not match.
 */
#include "acquisition/sidecar.h"

#include "util/atomic_file.h"
#include "util/byte_io.h"

#include <array>
#include <system_error>

namespace harvik::acquisition {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'H', 'K', 'S', 'I', 'D', 'E', '\r', '\n'};

} // namespace

std::filesystem::path sidecarPathFor(const std::filesystem::path& swapFile) {
    std::filesystem::path side = swapFile;
    // Appends to the whole file name rather than replacing its extension, so "Swap.swp" becomes
    // "Swap.swp.side".
    side += ".side";
    return side;
}

Status writeSidecar(const std::filesystem::path& swapFile, const SidecarRecord& record) {
    ByteWriter out;
    for (std::uint8_t byte : kMagic)
        out.u8(byte);
    out.u8(static_cast<std::uint8_t>(record.kind));
    out.u64le(record.writtenBytes);
    out.u64le(record.triggerPos);
    record.header.serialize(out);
    return writeFileAtomically(sidecarPathFor(swapFile), out.data());
}

Result<SidecarRecord> readSidecar(const std::filesystem::path& swapFile) {
    const auto path = sidecarPathFor(swapFile);
    auto bytes = readWholeFile(path, kSidecarSize);
    if (!bytes)
        return bytes.failure();
    const Error foreign = Error::format(path.string() + ": not a swap file sidecar");
    // Any length other than exactly kSidecarSize is rejected before parsing.
    if (bytes->size() != kSidecarSize)
        return foreign;
    ByteReader in(*bytes);
    std::array<std::uint8_t, 8> magic{};
    in.bytes(magic);
    const auto kind = toRecordingKind(in.u8());
    SidecarRecord record;
    record.writtenBytes = in.u64le();
    record.triggerPos = in.u64le();
    record.header = StreamAcqSettings::parse(in);
    // Every field is parsed before any check, so one test covers a truncated read, a wrong magic,
    // an unknown kind byte, and the oscilloscope kind, which this reader refuses.
    if (in.failed() || magic != kMagic || !kind || *kind == RecordingKind::Oscilloscope)
        return foreign;
    record.kind = *kind;
    return record;
}

void removeSidecar(const std::filesystem::path& swapFile) {
    std::error_code ignored; // nothing to remove is fine
    std::filesystem::remove(sidecarPathFor(swapFile), ignored);
}

} // namespace harvik::acquisition
