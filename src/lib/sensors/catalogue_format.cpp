/*
 * Encodes and decodes the catalogue byte layouts: a version byte, a 4-byte count and, for each
 * element, a length-prefixed record block followed by a picture block. Sensor and option
 * categories each carry a nested count that comes before the category's own record. Readers bound
 * every count by 255 and by the bytes left before allocating, and any failure discards the whole
 * catalogue with a single read error. Writers check every list size before writing the first byte
 * and always emit the current version. Selections are a flat run of fixed-size records with no
 * header.
 */
#include "sensors/catalogue_format.h"

#include "sensors/identifier.h"
#include "sensors/messages.h"
#include "util/cp1251.h"

namespace harvik::sensors {
namespace {

// Smallest encoding of one list element, used to bound a count by the bytes left:
// a category is an entry count and two block lengths, an entry two block lengths, an option
// three (its record, picture and settings file name).
constexpr std::size_t kMinCategoryBytes = 4 + 4 + 4;
constexpr std::size_t kMinEntryBytes = 4 + 4;
constexpr std::size_t kMinOptionBytes = 4 + 4 + 4;

Error readError() {
    return Error::format(kReadErrorMessage);
}
// A list too long to encode is reported as an internal error carrying the write message, not as a
// format error.
Error tooManyEntries() {
    return Error::internal(kWriteErrorMessage);
}

// A list count: at most 255 and no more elements than the bytes left could hold.
std::optional<std::size_t> readCount(ByteReader& in, std::size_t minElementBytes) {
    const std::uint32_t count = in.u32le();
    // With 100 bytes left and 8-byte minimum entries, at most 100 / 8 = 12 elements fit, so a
    // claimed count of 200 is refused before any vector is sized.
    if (in.failed() || count > kMaxListSize || count > in.remaining() / minElementBytes)
        return std::nullopt;
    return count;
}

bool readVersion(ByteReader& in) {
    const std::uint8_t version = in.u8();
    // Both accepted versions are read with the same layout below; the version itself is not
    // returned to the caller.
    return !in.failed() && (version == kFirstCatalogueVersion || version == kCatalogueVersion);
}

bool readPicture(ByteReader& in, std::vector<std::uint8_t>& picture) {
    const auto block = readBlock(in);
    if (!block)
        return false;
    picture.assign(block->begin(), block->end());
    return true;
}

// Reads a record block with its picture block into `entry`.
template <class T>
bool readEntry(ByteReader& in, T& entry, void (*decode)(std::span<const std::uint8_t>, T&)) {
    const auto block = readBlock(in);
    if (!block)
        return false;
    // The record is decoded from its block alone and the decoder reports no failure, so the stream
    // position depends only on the block lengths.
    decode(*block, entry);
    return readPicture(in, entry.picture);
}

// Writes the record of `entry` as a block, then its picture block.
template <class T>
void writeEntry(ByteWriter& out, const T& entry, void (*encode)(ByteWriter&, const T&)) {
    // The record is built in its own writer so that its length is known before the length prefix
    // is written.
    ByteWriter record;
    encode(record, entry);
    writeBlock(out, record.data());
    writeBlock(out, entry.picture);
}

void writeCount(ByteWriter& out, std::size_t count) {
    // Counts reach this function only after the writers have checked them against 255.
    out.u32le(static_cast<std::uint32_t>(count));
}

template <class Catalogue>
Result<Catalogue> decodeWhole(std::span<const std::uint8_t> bytes,
                              Result<Catalogue> (*read)(ByteReader&)) {
    ByteReader in(bytes);
    // Any bytes after the catalogue stay unread and are not checked.
    return read(in);
}

template <class Catalogue>
Result<std::vector<std::uint8_t>> encodeWhole(const Catalogue& catalogue,
                                              Status (*write)(ByteWriter&, const Catalogue&)) {
    ByteWriter out;
    if (auto status = write(out, catalogue); !status)
        return status.failure();
    return std::move(out).take();
}

} // namespace

void writeBlock(ByteWriter& out, std::span<const std::uint8_t> bytes) {
    out.u32le(static_cast<std::uint32_t>(bytes.size()));
    out.bytes(bytes);
}

void writeTextBlock(ByteWriter& out, std::string_view utf8) {
    // The block length is that of the converted code page 1251 text, not of the UTF-8 input.
    const std::string text = utf8ToCp1251(utf8);
    writeBlock(out, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::span<const std::uint8_t>> readBlock(ByteReader& in) {
    const std::uint32_t length = in.u32le();
    const auto bytes = in.view(length); // fails without reading when fewer bytes are left
    if (in.failed())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> readTextBlock(ByteReader& in) {
    const auto block = readBlock(in);
    if (!block)
        return std::nullopt;
    return cp1251ToUtf8(
        std::string_view(reinterpret_cast<const char*>(block->data()), block->size()));
}

Result<SensorCatalogue> readSensorCatalogue(ByteReader& in) {
    if (!readVersion(in))
        return readError();
    const auto categoryCount = readCount(in, kMinCategoryBytes);
    if (!categoryCount)
        return readError();
    SensorCatalogue catalogue;
    catalogue.categories.reserve(*categoryCount);
    for (std::size_t c = 0; c < *categoryCount; ++c) {
        // The sensor count comes before the category's record, so it is bounded by the bytes left
        // before that record is read.
        const auto sensorCount = readCount(in, kMinEntryBytes);
        SensorCategory category;
        if (!sensorCount || !readEntry(in, category, decodeSensorCategory))
            return readError();
        // The count is checked again after the category's record and picture. For example, a count
        // of 10 with 200 bytes left passes the first check (200 / 8 = 25), but if those blocks
        // used 150 bytes only 50 / 8 = 6 sensors fit, and the file is refused before the resize.
        if (*sensorCount > in.remaining() / kMinEntryBytes)
            return readError();
        category.sensors.resize(*sensorCount);
        for (Sensor& sensor : category.sensors)
            if (!readEntry(in, sensor, decodeSensor))
                return readError();
        catalogue.categories.push_back(std::move(category));
    }
    return catalogue;
}

Status writeSensorCatalogue(ByteWriter& out, const SensorCatalogue& catalogue) {
    if (catalogue.categories.size() > kMaxListSize)
        return tooManyEntries();
    for (const SensorCategory& category : catalogue.categories)
        if (category.sensors.size() > kMaxListSize)
            return tooManyEntries();
    // A catalogue that was read at version 1 is written back at version 2.
    out.u8(kCatalogueVersion);
    writeCount(out, catalogue.categories.size());
    for (const SensorCategory& category : catalogue.categories) {
        writeCount(out, category.sensors.size());
        writeEntry(out, category, encodeSensorCategory);
        for (const Sensor& sensor : category.sensors)
            writeEntry(out, sensor, encodeSensor);
    }
    return {};
}

Result<ProbeCatalogue> readProbeCatalogue(ByteReader& in) {
    if (!readVersion(in))
        return readError();
    const auto count = readCount(in, kMinEntryBytes);
    if (!count)
        return readError();
    ProbeCatalogue catalogue;
    // No bytes are consumed between the count and this resize, so readCount's bound still holds
    // here.
    catalogue.probes.resize(*count);
    for (Probe& probe : catalogue.probes)
        if (!readEntry(in, probe, decodeProbe))
            return readError();
    return catalogue;
}

Status writeProbeCatalogue(ByteWriter& out, const ProbeCatalogue& catalogue) {
    if (catalogue.probes.size() > kMaxListSize)
        return tooManyEntries();
    out.u8(kCatalogueVersion);
    writeCount(out, catalogue.probes.size());
    for (const Probe& probe : catalogue.probes)
        writeEntry(out, probe, encodeProbe);
    return {};
}

Result<OptionCatalogue> readOptionCatalogue(ByteReader& in) {
    if (!readVersion(in))
        return readError();
    const auto categoryCount = readCount(in, kMinCategoryBytes);
    if (!categoryCount)
        return readError();
    OptionCatalogue catalogue;
    catalogue.categories.reserve(*categoryCount);
    for (std::size_t c = 0; c < *categoryCount; ++c) {
        const auto optionCount = readCount(in, kMinOptionBytes);
        OptionCategory category;
        if (!optionCount || !readEntry(in, category, decodeOptionCategory))
            return readError();
        if (*optionCount > in.remaining() / kMinOptionBytes)
            return readError();
        category.options.resize(*optionCount);
        // Each option has three blocks (its record, its picture and its settings file name), which
        // is why kMinOptionBytes counts three lengths.
        for (Option& option : category.options) {
            if (!readEntry(in, option, decodeOption))
                return readError();
            auto settingsFile = readTextBlock(in);
            if (!settingsFile)
                return readError();
            option.settingsFile = std::move(*settingsFile);
        }
        catalogue.categories.push_back(std::move(category));
    }
    // One more text block after the last category holds the default settings file name; a file
    // that ends before it is refused.
    auto defaultFile = readTextBlock(in);
    if (!defaultFile)
        return readError();
    catalogue.defaultSettingsFile = std::move(*defaultFile);
    return catalogue;
}

Status writeOptionCatalogue(ByteWriter& out, const OptionCatalogue& catalogue) {
    if (catalogue.categories.size() > kMaxListSize)
        return tooManyEntries();
    for (const OptionCategory& category : catalogue.categories)
        if (category.options.size() > kMaxListSize)
            return tooManyEntries();
    out.u8(kCatalogueVersion);
    writeCount(out, catalogue.categories.size());
    for (const OptionCategory& category : catalogue.categories) {
        writeCount(out, category.options.size());
        writeEntry(out, category, encodeOptionCategory);
        for (const Option& option : category.options) {
            writeEntry(out, option, encodeOption);
            writeTextBlock(out, option.settingsFile);
        }
    }
    writeTextBlock(out, catalogue.defaultSettingsFile);
    return {};
}

Result<SensorCatalogue> decodeSensorFile(std::span<const std::uint8_t> bytes) {
    return decodeWhole(bytes, readSensorCatalogue);
}
Result<ProbeCatalogue> decodeProbeFile(std::span<const std::uint8_t> bytes) {
    return decodeWhole(bytes, readProbeCatalogue);
}
Result<OptionCatalogue> decodeOptionFile(std::span<const std::uint8_t> bytes) {
    return decodeWhole(bytes, readOptionCatalogue);
}
Result<std::vector<std::uint8_t>> encodeSensorFile(const SensorCatalogue& catalogue) {
    return encodeWhole(catalogue, writeSensorCatalogue);
}
Result<std::vector<std::uint8_t>> encodeProbeFile(const ProbeCatalogue& catalogue) {
    return encodeWhole(catalogue, writeProbeCatalogue);
}
Result<std::vector<std::uint8_t>> encodeOptionFile(const OptionCatalogue& catalogue) {
    return encodeWhole(catalogue, writeOptionCatalogue);
}

Result<SelectionList> decodeSelections(std::span<const std::uint8_t> bytes) {
    // The 37-byte form wins whenever the size allows it: 74 bytes read as two current records, 138
    // bytes (138 % 37 = 27, 138 % 69 = 0) read as two older ones, and an empty input gives an
    // empty list.
    std::size_t recordSize = kSelectionRecordSize;
    if (bytes.size() % kSelectionRecordSize != 0) {
        if (bytes.size() % kOlderSelectionRecordSize != 0)
            return readError();
        recordSize = kOlderSelectionRecordSize;
    }
    SelectionList selections;
    selections.entries.reserve(bytes.size() / recordSize);
    ByteReader in(bytes);
    while (in.remaining() > 0) {
        Selection selection;
        selection.order = in.i32le();
        selection.id = readShortString(in, kIdentifierLength);
        // This skips 69 - 37 = 32 bytes for an older record and nothing for a current one.
        in.skip(recordSize - kSelectionRecordSize);
        selections.entries.push_back(std::move(selection));
    }
    // Failure is checked once after the loop, so a failed read anywhere refuses the whole file.
    if (in.failed())
        return readError();
    return selections;
}

std::vector<std::uint8_t> encodeSelections(const SelectionList& selections) {
    // Records are always written in the 37-byte form, so a file read in the older form is
    // rewritten in the current one on the next save.
    ByteWriter out(selections.entries.size() * kSelectionRecordSize);
    for (const Selection& selection : selections.entries) {
        out.i32le(selection.order);
        writeShortString(out, selection.id, kIdentifierLength);
    }
    return std::move(out).take();
}

} // namespace harvik::sensors
