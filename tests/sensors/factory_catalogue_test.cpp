/*
 * Checks the built-in factory catalogues and how they are installed into a data folder.
 * installedFiles encodes each built-in catalogue once and lists it under two names: the factory
 * copy ending in .def and the user's working file. Tests can then compare installed bytes with the
 * built-in table. installFactoryCatalogues copies a file from the factory folder when it is there
 * and falls back to the built-ins otherwise. The last test keeps the shipped .def files equal to
 * the table.
 */
#include "sensors/factory_catalogue.h"

#include "sample_catalogues.h"
#include "sensors/catalogue_files.h"
#include "sensors/catalogue_format.h"
#include "sensors/describe.h"
#include "util/cp1251.h"

#include "sensors/messages.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace harvik::sensors {
namespace {

namespace fs = std::filesystem;
using harvik::test::readFile;
using harvik::test::TempDir;
using harvik::test::writeFile;

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

struct Installed {
    const char* name;
    std::string builtIn;
};

std::vector<Installed> installedFiles() {
    const std::string sensors = asText(encodeSensorFile(factorySensors()).value());
    const std::string probes = asText(encodeProbeFile(factoryProbes()).value());
    const std::string options = asText(encodeOptionFile(factoryOptions()).value());
    // The order matters to later tests: [1] is Sensors.sns and [3] is Slogics.slg.
    return {{"Sensors.def", sensors}, {"Sensors.sns", sensors},   {"Slogics.def", probes},
            {"Slogics.slg", probes},  {"WorkSpace.def", options}, {"WorkSpace.opt", options}};
}

TEST(FactoryCatalogue, BuiltInEntriesAreSensible) {
    const SensorCatalogue sensors = factorySensors();
    std::set<std::string> ids;
    for (const SensorCategory& category : sensors.categories) {
        EXPECT_TRUE(category.shown);
        EXPECT_NE(category.number, kTempCategoryNumber);
        for (const Sensor& sensor : category.sensors) {
            // insert returns false as its second member for an identifier already seen.
            EXPECT_TRUE(ids.insert(sensor.id).second) << "identifiers are unique";
            EXPECT_EQ(sensor.category, category.number);
            EXPECT_EQ(sensor.id.size(), 32u);
            EXPECT_TRUE(conversionOf(sensor)) << sensor.name;
            EXPECT_EQ(utf8ToCp1251(sensor.name).find('?'), std::string::npos) << sensor.name;
            EXPECT_EQ(utf8ToCp1251(sensor.hint).find('?'), std::string::npos) << sensor.hint;
        }
    }
    EXPECT_GE(ids.size(), 5u);
    EXPECT_FALSE(factoryProbes().probes.empty());
    EXPECT_TRUE(factoryOptions().categories.empty());

    // The pressure sensor: 0.5 V -> 0 bar, 4.5 V -> 10 bar.
    const Sensor* pressure = sensors.findSensor("5E6F7A8B9C0D4E1F9A2B3C4D5E6F7A8B");
    ASSERT_TRUE(pressure);
    // 2.5 V is halfway between 0.5 V and 4.5 V, so it maps to half of 10 bar.
    EXPECT_DOUBLE_EQ(conversionOf(*pressure)->apply(2.5), 5);
}

TEST(FactoryCatalogue, InstallWritesBuiltInsWhenNoFactoryFolder) {
    TempDir data;
    ASSERT_TRUE(installFactoryCatalogues(data.path(), data / "no-such-folder"));
    for (const Installed& file : installedFiles())
        EXPECT_EQ(readFile(data / file.name), file.builtIn) << file.name;
    // Only the catalogue files are created, so no Sensors.cfg appears.
    EXPECT_FALSE(fs::exists(data / "Sensors.cfg"));
    EXPECT_EQ(loadSensorCatalogue(data.path()).catalogue, factorySensors());
}

TEST(FactoryCatalogue, InstallCopiesFactoryFilesOnlyWhereMissing) {
    TempDir data;
    TempDir factory;
    const std::string shippedSensors = asText(encodeSensorFile(test::sampleSensors()).value());
    writeFile(factory / "Sensors.def", shippedSensors);
    writeFile(data / "Sensors.sns", "the user's own catalogue");
    // These existing data files must survive installing untouched.
    writeFile(data / "Slogics.def", "an older factory file");

    ASSERT_TRUE(installFactoryCatalogues(data.path(), factory.path()));
    EXPECT_EQ(readFile(data / "Sensors.def"), shippedSensors);
    EXPECT_EQ(readFile(data / "Sensors.sns"), "the user's own catalogue");
    EXPECT_EQ(readFile(data / "Slogics.def"), "an older factory file");
    // The factory folder has no Slogics.def, so the missing Slogics.slg gets the built-in probes.
    // It does not copy the old Slogics.def from the data folder.
    EXPECT_EQ(readFile(data / "Slogics.slg"), installedFiles()[3].builtIn);
}

TEST(FactoryCatalogue, DamagedFactoryFileIsReportedAndReplacedByTheBuiltIns) {
    TempDir data;
    TempDir factory;
    writeFile(factory / "Slogics.def", "\x02\x05");
    const Status status = installFactoryCatalogues(data.path(), factory.path());
    ASSERT_FALSE(status);
    // The error names the factory file that could not be read.
    EXPECT_EQ(status.error(), readErrorFor(factory / "Slogics.def"));
    // The probe file falls back to the built-ins, and the other catalogues are still installed.
    EXPECT_EQ(readFile(data / "Slogics.slg"), installedFiles()[3].builtIn);
    EXPECT_EQ(readFile(data / "Sensors.sns"), installedFiles()[1].builtIn);
}

// The factory files shipped in data/factory are the built-in table, byte for byte. With
// HARVIK_UPDATE_FACTORY_FILES=1 in the environment the test rewrites them instead.
TEST(FactoryCatalogue, ShippedFilesMatchTheBuiltInTable) {
    const fs::path shipped = HARVIK_FACTORY_SOURCE_DIR;
    const char* update = std::getenv("HARVIK_UPDATE_FACTORY_FILES");
    for (const Installed& file : installedFiles()) {
        // Only the factory copies are shipped; the user files are made by installing.
        if (std::string_view(file.name).ends_with(".def")) {
            if (update && std::string_view(update) == "1")
                writeFile(shipped / file.name, file.builtIn);
            EXPECT_EQ(readFile(shipped / file.name), file.builtIn) << file.name;
        }
    }
}

} // namespace
} // namespace harvik::sensors
