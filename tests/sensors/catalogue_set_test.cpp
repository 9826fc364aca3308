/*
 * Loads, saves and reloads the whole catalogue set in a temporary data folder. CatalogueSet::load
 * takes the data folder and a factory folder and installs factory catalogues where files are
 * missing. It returns the set together with any read-error messages, and save writes every
 * catalogue back. The tests cover a first start, edits surviving a round trip, one damaged
 * catalogue among good ones, and a save that cannot write.
 */
#include "sensors/catalogue_set.h"

#include "sensors/factory_catalogue.h"

#include "sensors/messages.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace harvik::sensors {
namespace {

namespace fs = std::filesystem;
using harvik::test::readFile;
using harvik::test::TempDir;
using harvik::test::writeFile;

TEST(CatalogueSet, FirstStartInstallsAndLoadsTheFactoryEntries) {
    TempDir data;
    // The factory folder does not exist, so the built-in entries are installed and loaded with no
    // messages.
    const CatalogueLoad loaded = CatalogueSet::load(data.path(), data / "no-factory-folder");
    EXPECT_TRUE(loaded.messages.empty());
    EXPECT_EQ(loaded.set.sensors.catalogue, factorySensors());
    EXPECT_EQ(loaded.set.probes.catalogue, factoryProbes());
    EXPECT_EQ(loaded.set.options.catalogue, factoryOptions());
    EXPECT_TRUE(fs::exists(data / "Sensors.def"));
}

TEST(CatalogueSet, SaveThenLoadKeepsEditsAndSelections) {
    TempDir data;
    CatalogueSet set = CatalogueSet::load(data.path(), data / "none").set;
    // addSensor appends to category 0, so back() is the new sensor, and its identifier is the one
    // selected.
    set.sensors.catalogue.addSensor(0);
    set.sensors.selections.set(0, set.sensors.catalogue.categories[0].sensors.back().id);
    set.probes.catalogue.deleteProbe(0);
    set.probes.selections.set(3, "00112233445566778899AABBCCDDEEFF");
    set.options.catalogue.defaultSettingsFile = "Options/WorkSpace/default.ini";
    ASSERT_TRUE(set.save(data.path()));

    const CatalogueLoad again = CatalogueSet::load(data.path(), data / "none");
    EXPECT_TRUE(again.messages.empty());
    EXPECT_EQ(again.set.sensors.catalogue, set.sensors.catalogue);
    EXPECT_EQ(again.set.sensors.selections, set.sensors.selections);
    EXPECT_EQ(again.set.probes.catalogue, set.probes.catalogue);
    EXPECT_EQ(again.set.probes.selections, set.probes.selections);
    EXPECT_EQ(again.set.options.catalogue, set.options.catalogue);
}

TEST(CatalogueSet, DamagedCatalogueIsReportedAndKeptWhileTheOthersLoad) {
    TempDir data;
    ASSERT_TRUE(installFactoryCatalogues(data.path(), data / "none"));
    const std::string damaged("\x02\x05", 2);
    // The probe file is overwritten with two bytes that cannot be read as a catalogue. The other
    // files stay as installed.
    writeFile(data / "Slogics.slg", damaged);

    CatalogueLoad loaded = CatalogueSet::load(data.path(), data / "none");
    ASSERT_EQ(loaded.messages.size(), 1u);
    EXPECT_EQ(loaded.messages[0], readErrorFor(data / "Slogics.slg"));
    // The damaged probe catalogue loads empty, while sensors and options load normally.
    EXPECT_TRUE(loaded.set.probes.catalogue.probes.empty());
    EXPECT_EQ(loaded.set.sensors.catalogue, factorySensors());
    EXPECT_EQ(loaded.set.options.catalogue, factoryOptions());

    ASSERT_TRUE(loaded.set.save(data.path()));
    // Left unedited, the empty probe catalogue does not overwrite the damaged file on save.
    EXPECT_EQ(readFile(data / "Slogics.slg"), damaged);
}

TEST(CatalogueSet, DamagedCatalogueFilledByTheUserIsSavedBesideABackup) {
    TempDir data;
    ASSERT_TRUE(installFactoryCatalogues(data.path(), data / "none"));
    const std::string damaged("\x02\x05", 2);
    writeFile(data / "Slogics.slg", damaged);

    CatalogueSet set = CatalogueSet::load(data.path(), data / "none").set;
    set.probes.catalogue.addProbe();
    ASSERT_TRUE(set.save(data.path()));
    // Once a probe has been added, save writes the new catalogue and keeps the damaged bytes in
    // Slogics.bad.
    EXPECT_EQ(readFile(data / "Slogics.bad"), damaged);
    EXPECT_EQ(loadProbeCatalogue(data.path()).catalogue, set.probes.catalogue);
}

TEST(CatalogueSet, SaveFailureIsReportedForEachCatalogue) {
    TempDir data;
    CatalogueSet set = CatalogueSet::load(data.path(), data / "none").set;
    // The target folder does not exist, so no catalogue can be written.
    const Status status = set.save(data / "missing-folder");
    ASSERT_FALSE(status);
    // A newline in the error shows that several messages are joined, one per line.
    EXPECT_NE(status.error().find("\n"), std::string::npos);
}

} // namespace
} // namespace harvik::sensors
