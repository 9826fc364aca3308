/*
 * Checks loading and saving of the sensor, probe and option catalogues in a data folder. Missing
 * files load as empty. A save writes the data file and the selections file, and keeps the file
 * read before the save as a backup named by its version, or as .bad when it could not be read.
 * Writes go through a temporary file, so a failed write leaves the old file. Single-file import
 * and export give the file's path in their errors.
 */
#include "sensors/catalogue_files.h"

#include "sample_catalogues.h"
#include "sensors/catalogue_format.h"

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

// Turns encoded bytes into a string to compare with readFile's text.
std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class CatalogueStore : public ::testing::Test {
protected:
    TempDir dir;
    fs::path sns = dir / "Sensors.sns";
};

TEST_F(CatalogueStore, MissingFilesGiveEmptyCataloguesAndNoBackup) {
    auto stored = loadSensorCatalogue(dir.path());
    EXPECT_TRUE(stored.catalogue.categories.empty());
    EXPECT_TRUE(stored.selections.entries.empty());
    EXPECT_EQ(stored.origin.state, DataFileOrigin::State::Missing);

    stored.catalogue = test::sampleSensors();
    stored.selections.set(0, stored.catalogue.categories[0].sensors[0].id);
    ASSERT_TRUE(saveCatalogue(dir.path(), stored));
    EXPECT_EQ(readFile(sns), asText(encodeSensorFile(test::sampleSensors()).value()));
    EXPECT_EQ(readFile(dir / "Sensors.cfg"), asText(encodeSelections(stored.selections)));
    // The origin was Missing, so the first save has nothing to back up.
    EXPECT_FALSE(fs::exists(dir / "Sensors.bak"));
    // After the save the origin is Read at version 2, the format just written.
    EXPECT_EQ(stored.origin, (DataFileOrigin{DataFileOrigin::State::Read, 2}));
}

TEST_F(CatalogueStore, SaveAndLoadRoundTripEveryCatalogue) {
    auto sensors = loadSensorCatalogue(dir.path());
    auto probes = loadProbeCatalogue(dir.path());
    auto options = loadOptionCatalogue(dir.path());
    sensors.catalogue = test::sampleSensors();
    sensors.selections.set(3, "AB");
    probes.catalogue = test::sampleProbes();
    probes.selections.set(0, "CD");
    options.catalogue = test::sampleOptions();
    ASSERT_TRUE(saveCatalogue(dir.path(), sensors));
    ASSERT_TRUE(saveCatalogue(dir.path(), probes));
    ASSERT_TRUE(saveCatalogue(dir.path(), options));
    // Saving the options, which had no selections set, leaves no WorkSpace.cfg.
    EXPECT_FALSE(fs::exists(dir / "WorkSpace.cfg"));

    const auto sensorsAgain = loadSensorCatalogue(dir.path());
    EXPECT_EQ(sensorsAgain.catalogue, test::sampleSensors());
    EXPECT_EQ(sensorsAgain.selections, sensors.selections);
    EXPECT_EQ(sensorsAgain.origin, (DataFileOrigin{DataFileOrigin::State::Read, 2}));
    const auto probesAgain = loadProbeCatalogue(dir.path());
    EXPECT_EQ(probesAgain.catalogue, test::sampleProbes());
    EXPECT_EQ(probesAgain.selections, probes.selections);
    EXPECT_EQ(loadOptionCatalogue(dir.path()).catalogue, test::sampleOptions());

    // Saving what was loaded reproduces the files byte for byte.
    const std::string before = readFile(dir / "Slogics.slg");
    auto reloaded = loadProbeCatalogue(dir.path());
    ASSERT_TRUE(saveCatalogue(dir.path(), reloaded));
    EXPECT_EQ(readFile(dir / "Slogics.slg"), before);
    // A version 2 file read before the save is copied unchanged to .bak.
    EXPECT_EQ(readFile(dir / "Slogics.bak"), before);
}

TEST_F(CatalogueStore, VersionTwoFileIsBackedUpAsBak) {
    writeFile(sns, asText(encodeSensorFile(test::sampleSensors()).value()));
    auto stored = loadSensorCatalogue(dir.path());
    ASSERT_EQ(stored.origin, (DataFileOrigin{DataFileOrigin::State::Read, 2}));
    // The older backup is replaced by the file read at load time.
    writeFile(dir / "Sensors.bak", "an older backup");
    stored.catalogue.categories.pop_back();
    ASSERT_TRUE(saveCatalogue(dir.path(), stored));
    EXPECT_EQ(readFile(dir / "Sensors.bak"),
              asText(encodeSensorFile(test::sampleSensors()).value()));
    EXPECT_EQ(loadSensorCatalogue(dir.path()).catalogue, stored.catalogue);
}

TEST_F(CatalogueStore, VersionOneFileIsBackedUpWithItsVersionAndWrittenAsVersionTwo) {
    std::vector<std::uint8_t> probes = encodeProbeFile({}).value();
    // The first byte is the format version, as the rewritten file's leading 2 shows below.
    probes[0] = 1;
    writeFile(dir / "Slogics.slg", asText(probes));
    auto stored = loadProbeCatalogue(dir.path());
    ASSERT_EQ(stored.origin, (DataFileOrigin{DataFileOrigin::State::Read, 1}));
    ASSERT_TRUE(saveCatalogue(dir.path(), stored));
    // A version 1 file is backed up under _v0.1.bak and rewritten as version 2; no plain .bak is
    // made.
    EXPECT_EQ(readFile(dir / "Slogics_v0.1.bak"), asText(probes));
    EXPECT_EQ(readFile(dir / "Slogics.slg")[0], '\x02');
    EXPECT_FALSE(fs::exists(dir / "Slogics.bak"));
}

TEST(BackupNames, ByVersion) {
    using State = DataFileOrigin::State;
    const fs::path file = "/data/WorkSpace.opt";
    EXPECT_EQ(backupPathFor(file, {State::Missing, 0}), fs::path());
    EXPECT_EQ(backupPathFor(file, {State::Read, 2}), "/data/WorkSpace.bak");
    EXPECT_EQ(backupPathFor(file, {State::Read, 1}), "/data/WorkSpace_v0.1.bak");
    // The version byte 0x23 is named by its two hex digits, 2.3. A Missing origin has no backup
    // path and an Unreadable one gets .bad.
    EXPECT_EQ(backupPathFor(file, {State::Read, 0x23}), "/data/WorkSpace_v2.3.bak");
    EXPECT_EQ(backupPathFor(file, {State::Unreadable, 0}), "/data/WorkSpace.bad");
}

TEST_F(CatalogueStore, TruncatedDataFileLoadsEmptyAndIsKeptWhenSaving) {
    const std::string good = asText(encodeSensorFile(test::sampleSensors()).value());
    // An empty file, one byte, half the file and all but its last byte each fail to decode.
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{1}, good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(length);
        const std::string damaged = good.substr(0, length);
        writeFile(sns, damaged);
        auto stored = loadSensorCatalogue(dir.path());
        EXPECT_TRUE(stored.catalogue.categories.empty());
        EXPECT_EQ(stored.origin.state, DataFileOrigin::State::Unreadable);
        EXPECT_EQ(readFile(sns), damaged) << "loading changes nothing on disk";

        ASSERT_TRUE(saveCatalogue(dir.path(), stored));
        // The unreadable file is kept as .bad, so saving the empty catalogue does not lose it.
        EXPECT_EQ(readFile(dir / "Sensors.bad"), damaged);
    }
}

TEST_F(CatalogueStore, DamagedSelectionsFileGivesNoSelections) {
    // Forty filler bytes are no valid selections file, while the data file itself is good.
    writeFile(dir / "Sensors.cfg", std::string(40, 'x'));
    writeFile(sns, asText(encodeSensorFile(test::sampleSensors()).value()));
    const auto stored = loadSensorCatalogue(dir.path());
    EXPECT_TRUE(stored.selections.entries.empty());
    EXPECT_EQ(stored.catalogue, test::sampleSensors());
}

TEST_F(CatalogueStore, FailedWriteKeepsTheOldFile) {
    writeFile(sns, asText(encodeSensorFile(test::sampleSensors()).value()));
    auto stored = loadSensorCatalogue(dir.path());
    stored.catalogue.categories.clear();
    // A folder in place of the temporary file makes every attempt fail.
    fs::create_directory(dir / "Sensors.sns.tmp");
    writeFile(dir / "Sensors.sns.tmp" / "keep", "x");
    const Status status = saveCatalogue(dir.path(), stored);
    ASSERT_FALSE(status);
    // The error gives the data file's path in quotes, not the temporary file's, after the shared
    // message.
    EXPECT_EQ(status.error(), std::string(kWriteErrorMessage) + "\"" + sns.string() + "\"");
    EXPECT_EQ(loadSensorCatalogue(dir.path()).catalogue, test::sampleSensors());
}

TEST_F(CatalogueStore, ImportAndExportNameTheFileInErrors) {
    const fs::path file = dir / "Экспорт.slg";
    ASSERT_TRUE(writeProbeFile(file, test::sampleProbes()));
    EXPECT_EQ(readProbeFile(file).value(), test::sampleProbes());

    // Two bytes that begin with version 2 but end before any content.
    writeFile(file, "\x02\x01");
    const auto bad = readProbeFile(file);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), std::string(kReadErrorMessage) + "\"" + file.string() + "\"");
    // Reading a missing file fails, and so does writing into a folder that does not exist.
    EXPECT_FALSE(readSensorFile(dir / "missing.sns"));
    EXPECT_FALSE(writeOptionFile(dir / "no" / "such.opt", {}));
}

} // namespace
} // namespace harvik::sensors
