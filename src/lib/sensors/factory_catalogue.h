#pragma once
// The factory catalogues shipped with the program and their installation into the data folder
// on first run.

#include "sensors/catalogue.h"
#include "util/result.h"

#include <filesystem>

namespace harvik::sensors {

// The built-in factory entries (fixed identifiers, so that every installation agrees).
SensorCatalogue factorySensors();
ProbeCatalogue factoryProbes();
OptionCatalogue factoryOptions();

// For each catalogue, installs the factory file (Sensors.def, Slogics.def, WorkSpace.def) and
// the first data file (Sensors.sns, Slogics.slg, WorkSpace.opt) into dataDir, each only when
// it does not exist there yet. The content is the factory file of factoryDir when that is
// present and readable, otherwise the built-in entries. Fails with the read message of a
// factory file that is present but damaged (the built-in entries are installed instead), or
// with the write message of a file that could not be written; the other files are still
// installed.
Status installFactoryCatalogues(const std::filesystem::path& dataDir,
                                const std::filesystem::path& factoryDir);

} // namespace harvik::sensors
