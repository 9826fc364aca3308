/*
 * Serializes a pack as a version byte, then the sensor, probe and option catalogues, then a file
 * count and, for each file, a name block and a content block, and deflates the result. Reading
 * inflates with a size cap and then parses the same layout. The file-level functions turn every
 * failure into the quoted read or write message.
 */
#include "sensors/pack.h"

#include "sensors/catalogue_files.h"
#include "sensors/catalogue_format.h"
#include "sensors/messages.h"
#include "sensors/zlib_codec.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/cp1251.h"

namespace harvik::sensors {
namespace {

constexpr std::size_t kMinPackFileBytes = 4; // a missing file is a single zero length

// The span refers to the string's bytes without copying them; a converted temporary passed
// straight to writeBlock lives until the end of that full expression.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

Result<std::vector<std::uint8_t>> serializePack(const Pack& pack) {
    ByteWriter out;
    out.u8(kPackVersion);
    OptionCatalogue options = pack.options;
    // The default settings file is cleared in a copy, so the pack carries no such reference while
    // pack.options itself stays unchanged.
    options.defaultSettingsFile.clear();
    if (auto status = writeSensorCatalogue(out, pack.sensors); !status)
        return status.failure();
    if (auto status = writeProbeCatalogue(out, pack.probes); !status)
        return status.failure();
    if (auto status = writeOptionCatalogue(out, options); !status)
        return status.failure();
    out.u32le(static_cast<std::uint32_t>(pack.files.size()));
    for (const PackFile& file : pack.files) {
        // A nameless file is written as a lone zero length with no content block, and parsePack
        // recognises it by its empty name.
        if (file.name.empty()) {
            out.u32le(0);
            continue;
        }
        writeBlock(out, bytesOf(utf8ToCp1251(file.name)));
        writeBlock(out, file.content);
    }
    return std::move(out).take();
}

Result<Pack> parsePack(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    if (in.u8() != kPackVersion || in.failed())
        return Error::format(kReadErrorMessage);
    auto sensors = readSensorCatalogue(in);
    if (!sensors)
        return sensors.failure();
    auto probes = readProbeCatalogue(in);
    if (!probes)
        return probes.failure();
    auto options = readOptionCatalogue(in);
    if (!options)
        return options.failure();
    const std::uint32_t fileCount = in.u32le();
    // Each file takes at least four bytes, so a count above remaining/4 can't be genuine; for
    // example, 40 bytes left allow at most 10 files. This check bounds the resize below before any
    // entry is read.
    if (in.failed() || fileCount > in.remaining() / kMinPackFileBytes)
        return Error::format(kReadErrorMessage);
    Pack pack{std::move(*sensors), std::move(*probes), std::move(*options), {}};
    pack.files.resize(fileCount);
    for (PackFile& file : pack.files) {
        auto name = readTextBlock(in);
        if (!name)
            return Error::format(kReadErrorMessage);
        file.name = std::move(*name);
        if (file.name.empty())
            continue;
        const auto content = readBlock(in);
        if (!content)
            return Error::format(kReadErrorMessage);
        file.content.assign(content->begin(), content->end());
    }
    return pack;
}

Result<std::vector<std::uint8_t>> encodePack(const Pack& pack) {
    auto plain = serializePack(pack);
    if (!plain)
        return plain;
    return deflateBest(*plain);
}

Result<Pack> decodePack(std::span<const std::uint8_t> compressed) {
    // Inflation stops at kMaxPackBytes, so a small compressed file can't expand without bound.
    const auto plain = inflateLimited(compressed, kMaxPackBytes);
    if (!plain)
        return plain.failure();
    return parsePack(*plain);
}

Result<Pack> readPackFile(const std::filesystem::path& path) {
    const auto bytes = readWholeFile(path, kMaxCatalogueFileBytes);
    if (!bytes)
        return Error::file(readErrorFor(path));
    auto pack = decodePack(*bytes);
    // Both inflate and parse errors are replaced by the read message naming the file.
    if (!pack)
        return Error::file(readErrorFor(path));
    return pack;
}

Status writePackFile(const std::filesystem::path& path, const Pack& pack) {
    const auto bytes = encodePack(pack);
    if (!bytes || !writeFileAtomically(path, *bytes))
        return Error::file(writeErrorFor(path));
    return {};
}

} // namespace harvik::sensors
