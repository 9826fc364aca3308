#pragma once
// Pack files (.pck): chosen options with the sensors, probes and settings files they use, in
// one zlib stream (zlib format, best compression).

#include "sensors/catalogue.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace harvik::sensors {

inline constexpr std::uint8_t kPackVersion = 1;
// A pack never inflates past this size.
inline constexpr std::size_t kMaxPackBytes = 64 * 1024 * 1024;

// A settings file carried by a pack. An empty name stands for a file that did not exist when
// the pack was written; it has no content.
struct PackFile {
    std::string name;
    std::vector<std::uint8_t> content;
    bool operator==(const PackFile&) const = default;
};

struct Pack {
    SensorCatalogue sensors;
    ProbeCatalogue probes;
    OptionCatalogue options; // its default settings file is written empty
    std::vector<PackFile> files;
    bool operator==(const Pack&) const = default;
};

// The uncompressed stream and its compressed form.
Result<std::vector<std::uint8_t>> serializePack(const Pack& pack);
Result<Pack> parsePack(std::span<const std::uint8_t> bytes);
Result<std::vector<std::uint8_t>> encodePack(const Pack& pack);
Result<Pack> decodePack(std::span<const std::uint8_t> compressed);

// File errors carry the read or write message followed by the quoted file name.
Result<Pack> readPackFile(const std::filesystem::path& path);
Status writePackFile(const std::filesystem::path& path, const Pack& pack);

} // namespace harvik::sensors
