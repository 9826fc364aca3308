/*
 * Tests how a sensor or probe definition stored in a recording is matched against the catalogue.
 * mergeRecordedSensor and mergeRecordedProbe take the catalogue, the recording's entries and the
 * selected identifier, and return the identifier to use. They add an entry only when no catalogued
 * entry has the recorded parameters. For a differing entry with a known identifier, the conflict
 * mode picks the hidden Temp category or a renamed copy after the catalogued one; probes instead
 * get a hidden tmp_ probe at the end. sameParameters is the equality both paths rely on.
 */
#include "sensors/merge.h"

#include "sample_catalogues.h"

#include <gtest/gtest.h>

namespace harvik::sensors {
namespace {

class SensorMerge : public ::testing::Test {
protected:
    SensorCatalogue catalogue = test::sampleSensors();
    const SensorCatalogue original = catalogue;
    // Refers to the first sensor of category 1 in the fixture's own catalogue, so edits made
    // through the catalogue show through it.
    const Sensor& catalogued = catalogue.categories[1].sensors[0];

    // A recorded definition: the catalogued sensor as it came out of a recording (no picture).
    Sensor recordedCopy(const Sensor& s) const {
        Sensor r = s;
        // The copy is compared without a picture, matching an entry taken from a recording.
        r.picture.clear();
        return r;
    }
    std::string merge(const Sensor& recorded, IdConflict conflict) {
        const std::vector<Sensor> entries{recorded};
        return mergeRecordedSensor(catalogue, entries, recorded.id, conflict);
    }
};

TEST_F(SensorMerge, NothingHappensWithoutARecordedEntry) {
    const std::vector<Sensor> entries{recordedCopy(catalogued)};
    // An empty identifier selects nothing and comes back empty.
    EXPECT_EQ(mergeRecordedSensor(catalogue, entries, "", IdConflict::AddToTemp), "");
    // An identifier missing from the recording's entries comes back unchanged.
    EXPECT_EQ(mergeRecordedSensor(catalogue, entries, "ABC", IdConflict::AddToTemp), "ABC");
    EXPECT_EQ(mergeRecordedSensor(catalogue, {}, catalogued.id, IdConflict::AddToTemp),
              catalogued.id);
    // None of these calls changes the catalogue.
    EXPECT_EQ(catalogue, original);
}

TEST_F(SensorMerge, EqualParametersKeepOrFindTheIdentifier) {
    for (const IdConflict conflict : {IdConflict::AddToTemp, IdConflict::InsertRenamedCopy}) {
        // Same identifier, same parameters (name and hint do not count).
        Sensor same = recordedCopy(catalogued);
        // Name and hint are not parameters, so a renamed copy still matches.
        same.name = "Другое имя";
        EXPECT_EQ(merge(same, conflict), catalogued.id);

        // Unknown identifier, but the parameters of a catalogued sensor.
        Sensor unknown = same;
        unknown.id = "11111111111111111111111111111111";
        EXPECT_EQ(merge(unknown, conflict), catalogued.id);

        // Known identifier with other parameters, while another sensor has them.
        Sensor other = recordedCopy(catalogue.categories[2].sensors[1]);
        other.id = catalogued.id;
        // The recorded parameters belong to another catalogued sensor, so that sensor's identifier
        // is returned instead of the recorded one.
        EXPECT_EQ(merge(other, conflict), catalogue.categories[2].sensors[1].id);
        EXPECT_EQ(catalogue, original);
    }
}

TEST_F(SensorMerge, PointsCountOnlyForLinearSensors) {
    Sensor limits = recordedCopy(catalogued);
    catalogue.categories[1].sensors[0].kind = ConversionKind::Limits;
    limits.kind = ConversionKind::Limits;
    limits.x1 = 123;
    // x1 differs, but limits sensors ignore their points, so the two still match.
    EXPECT_EQ(merge(limits, IdConflict::AddToTemp), catalogued.id);

    catalogue.categories[1].sensors[0].kind = ConversionKind::Linear;
    limits.kind = ConversionKind::Linear;
    // As linear sensors, the differing x1 makes them unequal, so a different identifier comes
    // back.
    EXPECT_NE(merge(limits, IdConflict::AddToTemp), catalogued.id);
}

TEST_F(SensorMerge, EveryParameterCounts) {
    using Change = void (*)(Sensor&);
    const Change changes[] = {
        [](Sensor& s) { s.kind = ConversionKind::Limits; },
        [](Sensor& s) { s.y1 += 1; },
        [](Sensor& s) { s.y2 += 1; },
        [](Sensor& s) { s.x1 += 1; },
        [](Sensor& s) { s.x2 += 1; },
        [](Sensor& s) { s.exponent += 3; },
        [](Sensor& s) { s.unit = "кПа"; },
        [](Sensor& s) { s.needsPower = !s.needsPower; },
        [](Sensor& s) { s.timeShiftMs += 1; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        Sensor changed = recordedCopy(catalogued);
        changes[i](changed);
        // Each single change must break the match on its own.
        EXPECT_FALSE(sameParameters(changed, catalogued)) << "change " << i;
    }
}

TEST_F(SensorMerge, ConflictWithoutRenameGoesToTempWithANewIdentifier) {
    Sensor recorded = recordedCopy(catalogued);
    recorded.unit = "кПа";
    const std::string id = merge(recorded, IdConflict::AddToTemp);
    EXPECT_NE(id, catalogued.id);
    // The sample has three categories, and Temp is appended as a fourth.
    ASSERT_EQ(catalogue.categories.size(), 4u);
    const SensorCategory& temp = catalogue.categories.back();
    EXPECT_EQ(temp.name, "Temp");
    // Temp is hidden and numbered 255, and its sensor carries that number too.
    EXPECT_EQ(temp.number, 255);
    EXPECT_FALSE(temp.shown);
    ASSERT_EQ(temp.sensors.size(), 1u);
    EXPECT_EQ(temp.sensors[0].id, id);
    EXPECT_EQ(temp.sensors[0].category, 255);
    EXPECT_EQ(temp.sensors[0].unit, "кПа");
    EXPECT_EQ(temp.sensors[0].name, recorded.name);

    // Opening the same recording again finds the copy (step 2) instead of adding another.
    EXPECT_EQ(merge(recorded, IdConflict::AddToTemp), id);
    EXPECT_EQ(catalogue.categories.back().sensors.size(), 1u);

    // A further unknown sensor joins the same Temp category and keeps its identifier.
    Sensor stranger = recorded;
    stranger.id = "22222222222222222222222222222222";
    stranger.y2 = 77;
    // An unknown identifier whose parameters match nothing keeps its identifier in Temp.
    EXPECT_EQ(merge(stranger, IdConflict::AddToTemp), stranger.id);
    EXPECT_EQ(catalogue.categories.size(), 4u);
    EXPECT_EQ(catalogue.categories.back().sensors.size(), 2u);
}

TEST_F(SensorMerge, ConflictWithRenameInsertsACopyAfterTheCatalogueSensor) {
    Sensor recorded = recordedCopy(catalogued);
    recorded.name = "Из записи";
    recorded.unit = "кПа";
    recorded.y2 = 99;
    // The copy is taken before merging, because the merge inserts into the same vector that
    // catalogued refers to.
    const Sensor before = catalogued;
    const std::string id = merge(recorded, IdConflict::InsertRenamedCopy);
    const auto& sensors = catalogue.categories[1].sensors;
    ASSERT_EQ(sensors.size(), 3u);
    EXPECT_EQ(sensors[0], before);
    const Sensor& copy = sensors[1];
    EXPECT_EQ(copy.id, id);
    EXPECT_NE(id, before.id);
    // The copy takes the catalogued name with "_" appended, plus its hint, picture and category.
    // Its parameters come from the recording.
    EXPECT_EQ(copy.name, before.name + "_");
    EXPECT_EQ(copy.hint, before.hint);
    EXPECT_EQ(copy.picture, before.picture);
    EXPECT_EQ(copy.category, before.category);
    EXPECT_TRUE(sameParameters(copy, recorded));
    EXPECT_EQ(catalogue.categories.size(), 3u) << "no Temp category";

    // Merging the same recording again finds the inserted copy by parameters and adds nothing.
    EXPECT_EQ(merge(recorded, IdConflict::InsertRenamedCopy), id);
    EXPECT_EQ(catalogue.categories[1].sensors.size(), 3u);
}

TEST_F(SensorMerge, UnknownSensorGoesToTempEvenWithRename) {
    Sensor stranger = recordedCopy(catalogued);
    stranger.id = "33333333333333333333333333333333";
    stranger.y1 = -5;
    // No catalogued sensor has this identifier, so there is nothing to insert after, and the
    // rename mode also uses Temp.
    EXPECT_EQ(merge(stranger, IdConflict::InsertRenamedCopy), stranger.id);
    EXPECT_EQ(catalogue.categories.back().number, kTempCategoryNumber);
}

TEST_F(SensorMerge, FullTempCategoryLeavesTheIdentifier) {
    Sensor first;
    first.id = "44444444444444444444444444444444";
    first.y2 = 5;
    // The first merge creates Temp, which is then filled to kMaxListSize.
    merge(first, IdConflict::AddToTemp);
    catalogue.categories.back().sensors.resize(kMaxListSize);
    Sensor extra;
    extra.id = "55555555555555555555555555555555";
    extra.y2 = 6;
    // A full Temp cannot take the sensor, so the recorded identifier is returned and nothing is
    // added.
    EXPECT_EQ(merge(extra, IdConflict::AddToTemp), extra.id);
    EXPECT_EQ(catalogue.categories.back().sensors.size(), kMaxListSize);
}

class ProbeMerge : public ::testing::Test {
protected:
    ProbeCatalogue catalogue = test::sampleProbes();
    std::string merge(const Probe& recorded, IdConflict conflict) {
        const std::vector<Probe> entries{recorded};
        return mergeRecordedProbe(catalogue, entries, recorded.id, conflict);
    }
};

TEST_F(ProbeMerge, EqualParametersKeepOrFindTheIdentifier) {
    Probe recorded = catalogue.probes[1];
    recorded.picture.clear();
    EXPECT_EQ(merge(recorded, IdConflict::AddToTemp), recorded.id);
    recorded.id = "66666666666666666666666666666666";
    // The identifier is unknown but the parameters are catalogued, so the catalogued probe's
    // identifier is returned.
    EXPECT_EQ(merge(recorded, IdConflict::AddToTemp), catalogue.probes[1].id);
    EXPECT_EQ(catalogue, test::sampleProbes());
}

TEST_F(ProbeMerge, ConflictWithoutRenameAppendsAHiddenTmpProbe) {
    Probe recorded = catalogue.probes[0];
    recorded.thresholdVolts = 7;
    const std::string id = merge(recorded, IdConflict::AddToTemp);
    ASSERT_EQ(catalogue.probes.size(), 4u);
    const Probe& added = catalogue.probes.back();
    EXPECT_EQ(added.id, id);
    EXPECT_NE(id, recorded.id);
    // Probes have no Temp category. The copy is appended, hidden, with "tmp_" before its name.
    EXPECT_EQ(added.name, "tmp_" + recorded.name);
    EXPECT_FALSE(added.shown);
    EXPECT_EQ(added.thresholdVolts, 7);
    EXPECT_EQ(merge(recorded, IdConflict::AddToTemp), id);
    EXPECT_EQ(catalogue.probes.size(), 4u);
}

TEST_F(ProbeMerge, ConflictWithRenameInsertsACopyAfterTheCatalogueProbe) {
    Probe recorded = catalogue.probes[0];
    recorded.rangeVolts = 80;
    recorded.pulseDetector = !recorded.pulseDetector;
    const std::string id = merge(recorded, IdConflict::InsertRenamedCopy);
    ASSERT_EQ(catalogue.probes.size(), 4u);
    EXPECT_EQ(catalogue.probes[1].id, id);
    EXPECT_EQ(catalogue.probes[1].name, catalogue.probes[0].name + "_");
    EXPECT_TRUE(sameParameters(catalogue.probes[1], recorded));
    // The copy is inserted at index 1, right after probe 0, so the old probe 1 moves to index 2.
    EXPECT_EQ(catalogue.probes[2], test::sampleProbes().probes[1]);
}

TEST_F(ProbeMerge, LongNamesAreCutToOneHundredCharacters) {
    Probe recorded = catalogue.probes[0];
    recorded.id = "77777777777777777777777777777777";
    recorded.name = std::string(100, 'x');
    recorded.thresholdVolts = 9;
    merge(recorded, IdConflict::AddToTemp);
    // "tmp_" plus 100 characters would make 104, so the name is cut to 100 and keeps 96 of the
    // x's.
    EXPECT_EQ(catalogue.probes.back().name, "tmp_" + std::string(96, 'x'));
}

} // namespace
} // namespace harvik::sensors
