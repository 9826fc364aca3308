#pragma once
// The catalogue files in the data folder: loading at start, saving at exit with the backup of
// the file that was read, and whole-file import and export for the catalogue dialogs.

#include "sensors/catalogue.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace harvik::sensors {

// Catalogue and pack files larger than this are refused unread.
inline constexpr std::uint64_t kMaxCatalogueFileBytes = 64 * 1024 * 1024;

struct CatalogueFileNames {
    const char* data;
    const char* selections; // nullptr: the catalogue keeps no selections file
    const char* factory;
};
inline constexpr CatalogueFileNames kSensorFileNames{"Sensors.sns", "Sensors.cfg", "Sensors.def"};
inline constexpr CatalogueFileNames kProbeFileNames{"Slogics.slg", "Slogics.cfg", "Slogics.def"};
inline constexpr CatalogueFileNames kOptionFileNames{"WorkSpace.opt", nullptr, "WorkSpace.def"};

// What loading found in the data file; it decides the backup made before the next save.
struct DataFileOrigin {
    enum class State { Missing, Read, Unreadable };
    State state = State::Missing;
    std::uint8_t version = 0; // the version byte read, with State::Read
    bool operator==(const DataFileOrigin&) const = default;
};

template <class Catalogue> struct StoredCatalogue {
    Catalogue catalogue;
    SelectionList selections; // stays empty for the option catalogue
    DataFileOrigin origin;
};

// Reads the selections file, then the data file, from the data folder. A file that is missing
// or unreadable leaves its part empty, without a message.
StoredCatalogue<SensorCatalogue> loadSensorCatalogue(const std::filesystem::path& dataDir);
StoredCatalogue<ProbeCatalogue> loadProbeCatalogue(const std::filesystem::path& dataDir);
StoredCatalogue<OptionCatalogue> loadOptionCatalogue(const std::filesystem::path& dataDir);

// Writes the selections file, keeps a backup of the data file that was read (version 2:
// "<name>.bak"; version v otherwise: "<name>_v<v div 16>.<v mod 16>.bak"; a file that could not
// be read: "<name>.bad"), then replaces the data file atomically. Writes are tried up to 10
// times 10 ms apart; after a failure the old data file stays. On success the origin records
// the version now on disk.
Status saveCatalogue(const std::filesystem::path& dataDir, StoredCatalogue<SensorCatalogue>& s);
Status saveCatalogue(const std::filesystem::path& dataDir, StoredCatalogue<ProbeCatalogue>& s);
Status saveCatalogue(const std::filesystem::path& dataDir, StoredCatalogue<OptionCatalogue>& s);

// The backup name for a data file that was read with this origin (empty path: no backup).
std::filesystem::path backupPathFor(const std::filesystem::path& dataFile,
                                    const DataFileOrigin& origin);

// Import and export of whole catalogue files (also the factory files). Errors carry the read
// or write message followed by the file name in double quotation marks.
Result<SensorCatalogue> readSensorFile(const std::filesystem::path& path);
Result<ProbeCatalogue> readProbeFile(const std::filesystem::path& path);
Result<OptionCatalogue> readOptionFile(const std::filesystem::path& path);
Status writeSensorFile(const std::filesystem::path& path, const SensorCatalogue& catalogue);
Status writeProbeFile(const std::filesystem::path& path, const ProbeCatalogue& catalogue);
Status writeOptionFile(const std::filesystem::path& path, const OptionCatalogue& catalogue);

} // namespace harvik::sensors
