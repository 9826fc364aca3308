/*
 * Tests the in-memory catalogue operations: identifiers, sensor and probe editing, category
 * numbering, lookup by identifier, menu lists, selection lists and name limiting. The sensor tests
 * share a fixture that holds the sample catalogue and an untouched copy of it. A no-op is checked
 * by comparing the two, and each test starts from a fresh sample.
 */
#include "sensors/catalogue.h"

#include "sample_catalogues.h"
#include "sensors/identifier.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace harvik::sensors {
namespace {

TEST(Identifier, ThirtyTwoUpperCaseHexDigitsOfAVersionFourGuid) {
    const std::regex form("[0-9A-F]{32}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = newIdentifier();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        // Memory order: Data3 is little-endian, so its version nibble is in byte 7.
        EXPECT_EQ(id[14], '4') << id;
        // Byte 8 sits at characters 16 and 17. Its high nibble is the variant, one of 8, 9, A or
        // B.
        EXPECT_NE(std::string("89AB").find(id[16]), std::string::npos) << id;
        seen.insert(id);
    }
    // All 200 identifiers must be distinct.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Identifier, BytesAreWrittenInMemoryOrder) {
    std::array<std::uint8_t, 16> guid{};
    for (std::size_t i = 0; i < guid.size(); ++i)
        guid[i] = static_cast<std::uint8_t>(i * 0x11);
    EXPECT_EQ(identifierFromBytes(guid), "00112233445566778899AABBCCDDEEFF");
}

class SensorOperations : public ::testing::Test {
protected:
    SensorCatalogue catalogue = test::sampleSensors();
    // The starting state, compared against the catalogue after operations that must change
    // nothing.
    const SensorCatalogue original = catalogue;
    std::vector<Sensor>& category(std::size_t c) { return catalogue.categories[c].sensors; }
};

TEST_F(SensorOperations, AddAppendsANewSensorWithTheCategoryNumber) {
    catalogue.addSensor(1);
    ASSERT_EQ(category(1).size(), 3u);
    const Sensor& added = category(1).back();
    EXPECT_EQ(added.name, "…");
    EXPECT_EQ(added.id.size(), 32u);
    // The new sensor carries its category's number, not the category's index.
    EXPECT_EQ(added.category, catalogue.categories[1].number);
    EXPECT_TRUE(added.shown);
    EXPECT_EQ(added.kind, ConversionKind::Limits);
    EXPECT_EQ(added.y1, -1000);
    EXPECT_EQ(added.x2, 1000);
}

TEST_F(SensorOperations, CopyTakesANewIdentifierAndThePicture) {
    catalogue.copySensor(1, 1);
    ASSERT_EQ(category(1).size(), 3u);
    Sensor copy = category(1).back();
    EXPECT_NE(copy.id, category(1)[1].id);
    EXPECT_EQ(copy.picture, category(1)[1].picture);
    // With the identifier put back, the copy must equal the original in every other field.
    copy.id = category(1)[1].id;
    EXPECT_EQ(copy, category(1)[1]);
}

TEST_F(SensorOperations, ReorderDeleteAndMove) {
    const Sensor first = category(2)[0];
    const Sensor last = category(2)[2];
    // Moving index 0 down swaps it with index 1, and moving index 1 up brings it back.
    catalogue.moveSensorDown(2, 0);
    EXPECT_EQ(category(2)[1], first);
    catalogue.moveSensorUp(2, 1);
    EXPECT_EQ(category(2)[0], first);
    catalogue.swapSensors(2, 0, 2);
    EXPECT_EQ(category(2)[0], last);
    EXPECT_EQ(category(2)[2], first);

    // After the swap, first sits at index 2. Moving it to category 0 appends it there and sets its
    // category to that category's number.
    catalogue.moveSensorToCategory(2, 2, 0);
    EXPECT_EQ(category(2).size(), 2u);
    ASSERT_EQ(category(0).size(), 2u);
    EXPECT_EQ(category(0)[1].id, first.id);
    EXPECT_EQ(category(0)[1].category, catalogue.categories[0].number);

    catalogue.deleteSensor(0, 1);
    // findSensor finds nothing once the only sensor with that identifier is deleted.
    EXPECT_FALSE(catalogue.findSensor(first.id));
}

TEST_F(SensorOperations, IndicesOutsideTheListsChangeNothing) {
    // Each call names an invalid position. There is no category 3, category 0 holds one sensor and
    // category 1 holds two. The first sensor cannot move up, the last cannot move down, and moving
    // into the same category is refused.
    catalogue.addSensor(3);
    catalogue.copySensor(0, 1);
    catalogue.copySensor(5, 0);
    catalogue.deleteSensor(1, 2);
    catalogue.deleteSensor(9, 0);
    catalogue.swapSensors(1, 0, 2);
    catalogue.moveSensorUp(1, 0);
    catalogue.moveSensorDown(1, 1);
    catalogue.moveSensorToCategory(0, 1, 1);
    catalogue.moveSensorToCategory(0, 0, 3);
    catalogue.moveSensorToCategory(0, 0, 0);
    EXPECT_EQ(catalogue, original);
}

TEST_F(SensorOperations, AFullCategoryDoesNotGrow) {
    category(0).resize(kMaxListSize);
    catalogue.addSensor(0);
    catalogue.copySensor(0, 0);
    // Moving into a full category fails, and the sensor stays in its source category.
    catalogue.moveSensorToCategory(1, 0, 0);
    EXPECT_EQ(category(0).size(), kMaxListSize);
    EXPECT_EQ(category(1).size(), 2u);
}

TEST_F(SensorOperations, NewCategoriesTakeTheLowestFreeNumber) {
    // The sample categories are numbered 0, 2, 4.
    EXPECT_EQ(catalogue.addCategory("A"), 3u);
    EXPECT_EQ(catalogue.categories[3].number, 1);
    catalogue.addCategory("B");
    EXPECT_EQ(catalogue.categories[4].number, 3);
}

TEST_F(SensorOperations, FindAndSelectionFallBackToTheNoSensorEntry) {
    const Sensor& wanted = category(2)[1];
    // find gives the category index and the position within it.
    EXPECT_EQ(catalogue.find(wanted.id), (EntryIndex{2, 1}));
    EXPECT_EQ(&catalogue.sensorForSelection(wanted.id), &wanted);
    // Unknown and empty identifiers get the shared kNoSensor entry rather than a failure.
    EXPECT_EQ(&catalogue.sensorForSelection("0000"), &kNoSensor);
    EXPECT_EQ(&catalogue.sensorForSelection(""), &kNoSensor);

    // Two selectors with the same identifier see one sensor; deleting it gives both no sensor.
    const std::string id = wanted.id;
    // Both lookups return the same catalogue object, so an edit to it shows in every selector.
    EXPECT_EQ(&catalogue.sensorForSelection(id), &catalogue.sensorForSelection(id));
    catalogue.deleteSensor(2, 1);
    EXPECT_EQ(&catalogue.sensorForSelection(id), &kNoSensor);

    // The first in category order wins.
    category(2)[0].id = category(0)[0].id;
    // When two sensors share an identifier, the one in the earlier category is found.
    EXPECT_EQ(catalogue.find(category(0)[0].id), (EntryIndex{0, 0}));
}

TEST_F(SensorOperations, MenuListsShownCategoriesWithTheirShownSensors) {
    // Category 2 is hidden; so is sensor n = 0, the only one of category 0 (n % 3 == 0).
    const std::vector<MenuGroup> expected = {{0, {}}, {1, {0, 1}}};
    // Each MenuGroup names a category index and the indices of its shown sensors. Category 0 is
    // listed even though none of its sensors is shown.
    EXPECT_EQ(catalogue.menu(), expected);
}

TEST(ProbeOperations, AddCopyFindMenu) {
    ProbeCatalogue catalogue = test::sampleProbes();
    catalogue.addProbe();
    ASSERT_EQ(catalogue.probes.size(), 4u);
    EXPECT_EQ(catalogue.probes[3].name, "…");
    EXPECT_EQ(catalogue.probes[3].rangeVolts, 1000);
    EXPECT_EQ(catalogue.probes[3].thresholdVolts, 500);
    EXPECT_FALSE(catalogue.probes[3].pulseDetector);

    catalogue.copyProbe(1);
    EXPECT_NE(catalogue.probes[4].id, catalogue.probes[1].id);
    EXPECT_EQ(catalogue.probes[4].thresholdVolts, catalogue.probes[1].thresholdVolts);

    // Index 9 is past the end and probe 0 cannot move up, so both calls leave the five probes as
    // they are.
    catalogue.copyProbe(9);
    catalogue.moveProbeUp(0);
    EXPECT_EQ(catalogue.probes.size(), 5u);

    EXPECT_EQ(catalogue.find(catalogue.probes[2].id), 2u);
    EXPECT_EQ(&catalogue.probeForSelection("nope"), &kDefaultProbe);
    EXPECT_EQ(catalogue.menu(), (std::vector<std::size_t>{0, 1, 3, 4}));

    catalogue.deleteProbe(0);
    EXPECT_EQ(catalogue.probes.size(), 4u);
}

TEST(OptionCatalogueMenu, ShownCategoriesWithShownOptions) {
    const OptionCatalogue options = test::sampleOptions();
    EXPECT_EQ(options.menu(), (std::vector<MenuGroup>{{0, {0}}}));
}

TEST(Selections, OrderNumbersAndLookup) {
    SelectionList list;
    // An empty list starts order numbers at 0. Otherwise the next number is one above the largest
    // in use, here 4 + 1 = 5.
    EXPECT_EQ(list.nextOrderNumber(), 0);
    list.set(0, "A");
    list.set(4, "B");
    EXPECT_EQ(list.nextOrderNumber(), 5);
    // Setting an existing order number replaces its identifier instead of adding an entry.
    list.set(4, "C");
    EXPECT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.idFor(4), "C");
    // An order number with no entry gives an empty identifier.
    EXPECT_EQ(list.idFor(3), "");

    list.set(std::numeric_limits<std::int32_t>::max(), "D");
    // With INT32_MAX in use, one above the largest would overflow. The list gives 1 instead, a
    // number not yet in use.
    EXPECT_EQ(list.nextOrderNumber(), 1);
}

TEST(LimitedName, CutsToOneHundredCharacters) {
    std::string russian;
    for (int i = 0; i < 120; ++i)
        russian += "ж";
    // "ж" takes two bytes in UTF-8, so 120 of them are 240 bytes. Cutting to 100 characters leaves
    // 200 bytes, 100 whole characters.
    const std::string cut = limitedName(russian);
    EXPECT_EQ(cut.size(), 200u);
    EXPECT_EQ(limitedName("short_"), "short_");
}

} // namespace
} // namespace harvik::sensors
