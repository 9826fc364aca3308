/*
 * Loads, saves, imports and exports the three catalogue files through one template per operation.
 * FileCodec supplies each catalogue's file names and format functions. Loading reads the optional
 * selections file and then the data file, recording in the origin whether that file was missing,
 * unreadable or read, and with which version byte. Saving writes the selections, copies the
 * existing data file to a backup named from that origin, writes the new data file with retries,
 * and then marks the origin as read at the current version. Import and export encode or decode one
 * file in a single attempt with no backup.
 */
#include "sensors/catalogue_files.h"

#include "sensors/catalogue_format.h"
#include "sensors/messages.h"
#include "util/atomic_file.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace harvik::sensors {
namespace {

namespace fs = std::filesystem;

constexpr int kWriteAttempts = 10;
constexpr auto kWriteRetryPause = std::chrono::milliseconds(10);

// The file codec of each catalogue, so that loading and saving are written once.
template <class Catalogue> struct FileCodec;

// Each specialization binds a catalogue type to its name table and codec functions; a type without
// one cannot be used by load, save, readFile or writeFile.
template <> struct FileCodec<SensorCatalogue> {
    static constexpr const CatalogueFileNames& names = kSensorFileNames;
    static constexpr auto decode = decodeSensorFile;
    static constexpr auto encode = encodeSensorFile;
};

template <> struct FileCodec<ProbeCatalogue> {
    static constexpr const CatalogueFileNames& names = kProbeFileNames;
    static constexpr auto decode = decodeProbeFile;
    static constexpr auto encode = encodeProbeFile;
};

template <> struct FileCodec<OptionCatalogue> {
    static constexpr const CatalogueFileNames& names = kOptionFileNames;
    static constexpr auto decode = decodeOptionFile;
    static constexpr auto encode = encodeOptionFile;
};

Status writeWithRetries(const fs::path& path, std::span<const std::uint8_t> bytes) {
    for (int attempt = 1;; ++attempt) {
        if (writeFileAtomically(path, bytes))
            return {};
        // The pause comes only between attempts, so 10 attempts wait 9 times, about 90 ms in all,
        // before the write error is returned.
        if (attempt == kWriteAttempts)
            return Error::file(writeErrorFor(path));
        std::this_thread::sleep_for(kWriteRetryPause);
    }
}

// Copies source over target through a temporary name, so a failed copy leaves the old target.
Status copyReplacing(const fs::path& source, const fs::path& target) {
    // The copy goes to a temporary path first and is renamed over the target only once it is
    // complete; overwrite_existing replaces any file already at that temporary path.
    const fs::path temp = temporaryPathFor(target);
    std::error_code error;
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(temp, target, error);
    if (error) {
        fs::remove(temp, error);
        return Error::file(writeErrorFor(target));
    }
    return {};
}

template <class Catalogue> StoredCatalogue<Catalogue> load(const fs::path& dataDir) {
    using Codec = FileCodec<Catalogue>;
    StoredCatalogue<Catalogue> stored;
    if (Codec::names.selections) {
        const auto bytes = readWholeFile(dataDir / Codec::names.selections, kMaxCatalogueFileBytes);
        // An unreadable or undecodable selections file leaves the list empty and does not affect
        // how the data file is loaded or what its origin becomes.
        if (bytes) {
            auto selections = decodeSelections(*bytes);
            if (selections)
                stored.selections = std::move(*selections);
        }
    }
    const fs::path dataFile = dataDir / Codec::names.data;
    std::error_code error;
    // A data file that is absent, or whose existence cannot be checked, keeps the origin Missing,
    // so the next save makes no backup.
    if (!fs::exists(dataFile, error))
        return stored;
    // The origin is marked unreadable before reading, so each early return below keeps that state;
    // only a full decode turns it into Read.
    stored.origin.state = DataFileOrigin::State::Unreadable;
    const auto bytes = readWholeFile(dataFile, kMaxCatalogueFileBytes);
    if (!bytes)
        return stored;
    auto catalogue = Codec::decode(*bytes);
    if (!catalogue)
        return stored;
    stored.catalogue = std::move(*catalogue);
    // The decoder accepted the first byte as the version, so front() is that byte, either 1 or 2.
    stored.origin = {DataFileOrigin::State::Read, bytes->front()};
    return stored;
}

template <class Catalogue>
Status save(const fs::path& dataDir, StoredCatalogue<Catalogue>& stored) {
    using Codec = FileCodec<Catalogue>;
    // A selections failure does not stop the data file from being saved; it is returned only when
    // the data file itself is written successfully.
    Status selectionsStatus;
    if (Codec::names.selections)
        selectionsStatus = writeWithRetries(dataDir / Codec::names.selections,
                                            encodeSelections(stored.selections));

    const fs::path dataFile = dataDir / Codec::names.data;
    const auto bytes = Codec::encode(stored.catalogue);
    if (!bytes)
        return Error::file(writeErrorFor(dataFile));
    const fs::path backup = backupPathFor(dataFile, stored.origin);
    std::error_code error;
    if (!backup.empty() && fs::exists(dataFile, error))
        if (auto copied = copyReplacing(dataFile, backup); !copied)
            return copied; // without its backup the file that was read is not replaced
    if (auto written = writeWithRetries(dataFile, *bytes); !written)
        return written;
    // After a successful write the file on disk has the current version, so the next save backs it
    // up under the plain .bak name.
    stored.origin = {DataFileOrigin::State::Read, kCatalogueVersion};
    return selectionsStatus;
}

template <class Catalogue> Result<Catalogue> readFile(const fs::path& path) {
    const auto bytes = readWholeFile(path, kMaxCatalogueFileBytes);
    if (!bytes)
        return Error::file(readErrorFor(path));
    auto catalogue = FileCodec<Catalogue>::decode(*bytes);
    if (!catalogue)
        return Error::file(readErrorFor(path));
    return catalogue;
}

template <class Catalogue> Status writeFile(const fs::path& path, const Catalogue& catalogue) {
    const auto bytes = FileCodec<Catalogue>::encode(catalogue);
    if (!bytes || !writeFileAtomically(path, *bytes))
        return Error::file(writeErrorFor(path));
    return {};
}

} // namespace

// A Missing origin gives no backup, and an Unreadable one gives the .bad extension. A file read at
// the current version gets .bak. Any other version is split into version / 16 and version % 16, so
// Sensors.sns read at version 1 backs up to Sensors_v0.1.bak, and version 18 would give
// Sensors_v1.2.bak.
fs::path backupPathFor(const fs::path& dataFile, const DataFileOrigin& origin) {
    fs::path backup = dataFile;
    switch (origin.state) {
    case DataFileOrigin::State::Missing:
        return {};
    case DataFileOrigin::State::Unreadable:
        return backup.replace_extension(".bad");
    case DataFileOrigin::State::Read:
        break;
    }
    if (origin.version == kCatalogueVersion)
        return backup.replace_extension(".bak");
    backup.replace_filename(dataFile.stem().string() + "_v" + std::to_string(origin.version / 16) +
                            "." + std::to_string(origin.version % 16) + ".bak");
    return backup;
}

StoredCatalogue<SensorCatalogue> loadSensorCatalogue(const fs::path& dataDir) {
    return load<SensorCatalogue>(dataDir);
}
StoredCatalogue<ProbeCatalogue> loadProbeCatalogue(const fs::path& dataDir) {
    return load<ProbeCatalogue>(dataDir);
}
StoredCatalogue<OptionCatalogue> loadOptionCatalogue(const fs::path& dataDir) {
    return load<OptionCatalogue>(dataDir);
}

Status saveCatalogue(const fs::path& dataDir, StoredCatalogue<SensorCatalogue>& s) {
    return save(dataDir, s);
}
Status saveCatalogue(const fs::path& dataDir, StoredCatalogue<ProbeCatalogue>& s) {
    return save(dataDir, s);
}
Status saveCatalogue(const fs::path& dataDir, StoredCatalogue<OptionCatalogue>& s) {
    return save(dataDir, s);
}

Result<SensorCatalogue> readSensorFile(const fs::path& path) {
    return readFile<SensorCatalogue>(path);
}
Result<ProbeCatalogue> readProbeFile(const fs::path& path) {
    return readFile<ProbeCatalogue>(path);
}
Result<OptionCatalogue> readOptionFile(const fs::path& path) {
    return readFile<OptionCatalogue>(path);
}
Status writeSensorFile(const fs::path& path, const SensorCatalogue& catalogue) {
    return writeFile(path, catalogue);
}
Status writeProbeFile(const fs::path& path, const ProbeCatalogue& catalogue) {
    return writeFile(path, catalogue);
}
Status writeOptionFile(const fs::path& path, const OptionCatalogue& catalogue) {
    return writeFile(path, catalogue);
}

} // namespace harvik::sensors
