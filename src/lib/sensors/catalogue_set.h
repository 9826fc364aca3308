#pragma once
// The three catalogues of the data folder as one set: loaded once at start (after the factory
// files are installed where missing) and saved once at exit. The selectors attach to the
// catalogues held here.

#include "sensors/catalogue.h"
#include "sensors/catalogue_files.h"
#include "util/result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace harvik::sensors {

struct CatalogueLoad;

struct CatalogueSet {
    StoredCatalogue<SensorCatalogue> sensors;
    StoredCatalogue<ProbeCatalogue> probes;
    StoredCatalogue<OptionCatalogue> options;

    // Installs the missing factory files into dataDir, then loads the three catalogues. A file
    // that fails to install or a data file that cannot be read adds its message; the other
    // catalogues still load.
    static CatalogueLoad load(const std::filesystem::path& dataDir,
                              const std::filesystem::path& factoryDir);

    // Saves the three catalogues. A catalogue whose data file could not be read and that is
    // still empty is left alone, so the damaged file is not replaced by an empty one. Every
    // catalogue is tried; the failures' messages are joined line by line.
    [[nodiscard]] Status save(const std::filesystem::path& dataDir);
};

struct CatalogueLoad {
    CatalogueSet set;
    std::vector<std::string> messages;
};

} // namespace harvik::sensors
