#pragma once
// Byte layouts of the catalogue files: Sensors.sns, Slogics.slg, WorkSpace.opt (also the three
// parts of a pack) and the selections files Sensors.cfg / Slogics.cfg.
//
// Every count is checked against 255 and against the bytes left, and every block length
// against the bytes left, before anything is allocated or read. Readers return the read-error
// text without a file name; the file functions add it.

#include "sensors/catalogue.h"
#include "util/byte_io.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace harvik::sensors {

inline constexpr std::uint8_t kCatalogueVersion = 2;
inline constexpr std::uint8_t kFirstCatalogueVersion = 1;
inline constexpr std::size_t kSelectionRecordSize = 37;
inline constexpr std::size_t kOlderSelectionRecordSize = 69;

// Each reader consumes exactly its catalogue from `in`, starting at the version byte.
Result<SensorCatalogue> readSensorCatalogue(ByteReader& in);
Result<ProbeCatalogue> readProbeCatalogue(ByteReader& in);
Result<OptionCatalogue> readOptionCatalogue(ByteReader& in);

// Writers produce the current version; they refuse a list longer than 255 entries.
Status writeSensorCatalogue(ByteWriter& out, const SensorCatalogue& catalogue);
Status writeProbeCatalogue(ByteWriter& out, const ProbeCatalogue& catalogue);
Status writeOptionCatalogue(ByteWriter& out, const OptionCatalogue& catalogue);

// Whole files (bytes after the catalogue are ignored).
Result<SensorCatalogue> decodeSensorFile(std::span<const std::uint8_t> bytes);
Result<ProbeCatalogue> decodeProbeFile(std::span<const std::uint8_t> bytes);
Result<OptionCatalogue> decodeOptionFile(std::span<const std::uint8_t> bytes);
Result<std::vector<std::uint8_t>> encodeSensorFile(const SensorCatalogue& catalogue);
Result<std::vector<std::uint8_t>> encodeProbeFile(const ProbeCatalogue& catalogue);
Result<std::vector<std::uint8_t>> encodeOptionFile(const OptionCatalogue& catalogue);

// Selections: 37-byte records (order number, identifier). A file made of older 69-byte records
// (32 more bytes after the identifier, skipped) is read when its size is a multiple of 69 but
// not of 37. Any other size is refused.
Result<SelectionList> decodeSelections(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encodeSelections(const SelectionList& selections);

// Blocks: a 4-byte length and that many bytes. Text blocks hold code page 1251 characters.
void writeBlock(ByteWriter& out, std::span<const std::uint8_t> bytes);
void writeTextBlock(ByteWriter& out, std::string_view utf8);
// Empty on a short length field or a length beyond the bytes left (and `in` then fails).
std::optional<std::span<const std::uint8_t>> readBlock(ByteReader& in);
std::optional<std::string> readTextBlock(ByteReader& in);

} // namespace harvik::sensors
