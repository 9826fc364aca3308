/*
 * Holds the three stored catalogues of the data folder, and loads and saves them together. Loading
 * installs the factory files first, then loads each catalogue and adds a message for each
 * unreadable data file. Saving tries each catalogue in turn and joins the errors into one status.
 */
#include "sensors/catalogue_set.h"

#include "sensors/factory_catalogue.h"
#include "sensors/messages.h"

namespace harvik::sensors {

namespace fs = std::filesystem;

namespace {

// Load sets the catalogue only after a full decode, so an unreadable file leaves it equal to a
// default-constructed one until something is added.
template <class Catalogue> bool isDamagedAndEmpty(const StoredCatalogue<Catalogue>& stored) {
    return stored.origin.state == DataFileOrigin::State::Unreadable &&
           stored.catalogue == Catalogue{};
}

template <class Catalogue>
void noteUnreadable(const StoredCatalogue<Catalogue>& stored, const fs::path& dataFile,
                    std::vector<std::string>& messages) {
    if (stored.origin.state == DataFileOrigin::State::Unreadable)
        messages.push_back(readErrorFor(dataFile));
}

template <class Catalogue>
void saveOne(const fs::path& dataDir, StoredCatalogue<Catalogue>& stored, std::string& messages) {
    if (isDamagedAndEmpty(stored))
        return;
    const Status status = saveCatalogue(dataDir, stored);
    if (status.ok())
        return;
    // Messages are separated by newlines, one line per failed catalogue.
    if (!messages.empty())
        messages += "\n";
    messages += status.error();
}

} // namespace

CatalogueLoad CatalogueSet::load(const fs::path& dataDir, const fs::path& factoryDir) {
    CatalogueLoad result;
    const Status installed = installFactoryCatalogues(dataDir, factoryDir);
    if (!installed.ok())
        result.messages.push_back(installed.error());

    CatalogueSet& set = result.set;
    set.sensors = loadSensorCatalogue(dataDir);
    set.probes = loadProbeCatalogue(dataDir);
    set.options = loadOptionCatalogue(dataDir);
    noteUnreadable(set.sensors, dataDir / kSensorFileNames.data, result.messages);
    noteUnreadable(set.probes, dataDir / kProbeFileNames.data, result.messages);
    noteUnreadable(set.options, dataDir / kOptionFileNames.data, result.messages);
    return result;
}

Status CatalogueSet::save(const fs::path& dataDir) {
    std::string messages;
    saveOne(dataDir, sensors, messages);
    saveOne(dataDir, probes, messages);
    saveOne(dataDir, options, messages);
    if (!messages.empty())
        return Error::file(messages);
    return {};
}

} // namespace harvik::sensors
