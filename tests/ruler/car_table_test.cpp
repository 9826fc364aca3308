/*
 * Tests the car table: turning a list of car records into INI sections and back, loading and
 * saving through a directory, and keeping the default-car index right when the window toggles,
 * removes or moves entries. It also covers clamping and checking each field when a car is edited,
 * and applying a car to the ruler state. Each car becomes one INI section named by its
 * description, and values that are not given read back as not given. Per these tests, the file
 * helpers take Car.ini in preference to Ruler.ini.
 */
#include "ruler/car_table.h"
#include "ruler/messages.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace harvik::ruler {
namespace {

// Gives every field a value, so a test can tell a changed or cleared field from an untouched one.
CarRecord fullCar() {
    CarRecord car;
    car.description = "ВАЗ | 2110 | 1.6 8V | 2005";
    car.idleRpm = 850;
    car.idleRpmTolerance = 50;
    car.ignition = IgnitionType::Dis;
    car.sparkAngle = 10.5;
    car.firingOrder = "1-5-3-6-2-4";
    car.sparkPolarity = "+-+-+-";
    car.toothCount = 36;
    car.toothSkip = 1;
    car.toothTdp = 7;
    car.OC = 42;
    car.OO = 18;
    car.CO = 22.5;
    car.CC = 38;
    car.valveCount = 4;
    car.vvt = 1;
    return car;
}

TEST(CarTable, ANewCarIsWrittenWithNothingGiven) {
    // A default CarRecord has nothing given; the expected text lists the keys still written for
    // it, while idle rpm, spark angle and the valve angles are left out, and so is Default because
    // the index is -1.
    const IniFile ini = carTableToIni({{CarRecord{}}, -1});
    EXPECT_EQ(ini.serialize(), "[…]\n"
                               "IgnitionType=0\n"
                               "CylinderOrder=\n"
                               "SparkPolar=--++\n"
                               "ToothCount=-1\n"
                               "ToothSkip=-1\n"
                               "ToothTdp=-1\n"
                               "ValveCount=-1\n"
                               "Vvt=2\n");
    // Reading the written text back must give the same one-car table with no default.
    const CarTable back = carTableFromIni(IniFile::parse(ini.serialize()), true);
    EXPECT_EQ(back, (CarTable{{CarRecord{}}, -1}));
}

TEST(CarTable, RoundTripWithTheDefaultCar) {
    CarRecord other;
    other.description = "Другой";
    const CarTable table{{other, fullCar()}, 1};
    const IniFile ini = carTableToIni(table);
    // Only the default car carries Default=1, and a car with no idle rpm writes no RpmIdle key.
    EXPECT_EQ(ini.value(fullCar().description, "Default"), "1");
    EXPECT_FALSE(ini.hasKey("Другой", "Default"));
    EXPECT_FALSE(ini.hasKey("Другой", "RpmIdle"));
    EXPECT_EQ(carTableFromIni(IniFile::parse(ini.serialize()), true), table);
}

TEST(CarTable, MissingKeysReadAsNotGivenAndTheLastDefaultWins) {
    // Section B holds out-of-range Vvt and IgnitionType values, which load as not given. A and C
    // both say Default=1 and D says Default=0, so the later mark, C at index 2, becomes the
    // default.
    const IniFile ini = IniFile::parse("[A]\nDefault=1\n[B]\nOC=30\nVvt=7\nIgnitionType=9\n"
                                       "[C]\nDefault=1\n[D]\nDefault=0\n");
    const CarTable table = carTableFromIni(ini, true);
    ASSERT_EQ(table.cars.size(), 4u);
    EXPECT_EQ(table.defaultIndex, 2);
    CarRecord b;
    b.description = "B";
    b.OC = 30;
    EXPECT_EQ(table.cars[1], b); // Vvt and ignition type out of range read as not given
    // With the second argument false the Default keys are ignored and no default is chosen.
    EXPECT_EQ(carTableFromIni(ini, false).defaultIndex, -1);
}

// Sections are keyed by description, so two records with one description merge into one car, and
// the later record's values win, as idleRpm 900 shows.
TEST(CarTable, TwoCarsWithOneDescriptionBecomeOne) {
    CarRecord first = fullCar();
    CarRecord second = fullCar();
    second.idleRpm = 900;
    const CarTable back =
        carTableFromIni(IniFile::parse(carTableToIni({{first, second}, -1}).serialize()), true);
    ASSERT_EQ(back.cars.size(), 1u);
    EXPECT_EQ(back.cars[0].idleRpm, 900);
}

TEST(CarTableFiles, FallsBackToTheOldFileWithoutDefaultAndWritesTheNewOne) {
    test::TempDir dir;
    // A directory with no files loads without error as an empty table.
    auto empty = loadCarTable(dir.path());
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, CarTable{});

    // Only Ruler.ini exists here, with CRLF line ends. Its car is read, but its Default mark is
    // not honoured, so defaultIndex stays -1.
    test::writeFile(dir / "Ruler.ini", "[Старый]\r\nCylinderOrder=1-2-4-3\r\nDefault=1\r\n");
    auto old = loadCarTable(dir.path());
    ASSERT_TRUE(old.ok());
    ASSERT_EQ(old->cars.size(), 1u);
    EXPECT_EQ(old->cars[0].firingOrder, "1-2-4-3");
    EXPECT_EQ(old->defaultIndex, -1);

    CarTable table = *old;
    table.defaultIndex = 0;
    // Saving writes Car.ini, so the reload reads that file and the default now survives.
    ASSERT_TRUE(saveCarTable(table, dir.path()).ok());
    auto reloaded = loadCarTable(dir.path()); // Car.ini now comes first
    ASSERT_TRUE(reloaded.ok());
    EXPECT_EQ(*reloaded, table);
    EXPECT_EQ(defaultCar(*reloaded), table.cars[0]);
}

TEST(CarTable, DefaultMarkFollowsTheWindowsActions) {
    // toggleDefault(before, selected) clears the mark when the selected car is already the default
    // (2, 2 gives -1), and otherwise moves it to the selected car.
    const struct { int before, selected, after; } toggles[] = {{2, 2, -1}, {2, 1, 1}, {-1, 0, 0}};
    for (const auto& t : toggles)
        EXPECT_EQ(toggleDefault(t.before, t.selected), t.after);
    // defaultAfterRemove(default, removed): removing the default clears it, removing an earlier
    // car shifts it down by one, and removing a later car leaves it.
    EXPECT_EQ(defaultAfterRemove(2, 2), -1);
    EXPECT_EQ(defaultAfterRemove(2, 0), 1);
    EXPECT_EQ(defaultAfterRemove(2, 3), 2);
    // defaultAfterMove(default, from, to): the default follows its own car when moved, takes the
    // moved car's old index when a neighbour lands on it, and is untouched by moves that skip its
    // index.
    EXPECT_EQ(defaultAfterMove(2, 2, 3), 3);
    EXPECT_EQ(defaultAfterMove(2, 1, 2), 1);
    EXPECT_EQ(defaultAfterMove(2, 3, 2), 3);
    EXPECT_EQ(defaultAfterMove(2, 0, 1), 2);
    // Index 1 in a table of one car is out of range, so there is no default car.
    EXPECT_FALSE(defaultCar(CarTable{{CarRecord{}}, 1}).has_value());
}

// Each case sets one field on a full car and reads it back. Values are clamped to the field's
// range: idle rpm 400 becomes 500, tooth count 60.5 becomes 60, and nullopt stores not given.
TEST(CarWindow, FieldsAreClampedAndEmptyMeansNotGiven) {
    const struct {
        CarField field;
        std::optional<double> input;
        std::optional<double> stored;
    } cases[] = {
        {CarField::IdleRpm, 400, 500},
        {CarField::IdleRpm, 850.5, 850.5},
        {CarField::IdleTolerance, 900, 500},
        {CarField::SparkAngle, -5, 0},
        {CarField::ToothCount, 60.5, 60},
        {CarField::ToothCount, 0, 1},
        {CarField::ToothSkip, 12, 9},
        {CarField::ToothTdp, 1000, 999},
        {CarField::OC, -120, -90},
        {CarField::CC, 95, 90},
        {CarField::ValveCount, 1, 2},
        {CarField::ValveCount, std::nullopt, std::nullopt},
        {CarField::OO, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        CarRecord car = fullCar();
        setCarField(car, c.field, c.input);
        EXPECT_EQ(carFieldValue(car, c.field), c.stored) << static_cast<int>(c.field);
    }
    // Clearing a field of an empty record stores kIntNotGiven, which leaves it equal to a default
    // record.
    CarRecord car;
    setCarField(car, CarField::ToothSkip, std::nullopt);
    EXPECT_EQ(car.toothSkip, kIntNotGiven);
    EXPECT_EQ(car, CarRecord{});

    // A firing order with a repeated cylinder is refused, and an empty one is accepted and clears
    // the order.
    EXPECT_FALSE(setCarFiringOrder(car, "1-2-2"));
    EXPECT_TRUE(setCarFiringOrder(car, "1-3-4-2"));
    EXPECT_TRUE(setCarFiringOrder(car, "")); // an empty order passes
    EXPECT_EQ(car.firingOrder, "");
    // Descriptions are cut to 255 characters, not bytes: 300 x plus ё keeps 255 x, and 254 x plus
    // two ё keeps one two-byte ё.
    setCarDescription(car, std::string(300, 'x') + "ё");
    EXPECT_EQ(car.description, std::string(255, 'x'));
    setCarDescription(car, std::string(254, 'x') + "ёё");
    EXPECT_EQ(car.description, std::string(254, 'x') + "ё");
}

// Descriptions become section names, so text that would break a section line is refused: a leading
// ';', any '[' or ']', and newline, carriage return or tab. A ';' further in is allowed, and a
// refused value leaves the old description in place.
TEST(CarWindow, DescriptionsThatWouldBreakTheSectionLineAreRefused) {
    const struct {
        std::string_view text;
        bool valid;
    } cases[] = {
        {"ВАЗ | 2110 | 1.6 8V | 2005", true},
        {"", true},
        {"A; B (C)", true},
        {";ВАЗ", false},
        {"ВАЗ [2110]", false},
        {"[ВАЗ", false},
        {"ВАЗ]", false},
        {"ВАЗ\n2110", false},
        {"ВАЗ\r", false},
        {"ВАЗ\t2110", false},
    };
    for (const auto& c : cases) {
        CarRecord car;
        car.description = "Прежнее";
        EXPECT_EQ(isValidCarDescription(c.text), c.valid) << c.text;
        EXPECT_EQ(setCarDescription(car, c.text), c.valid) << c.text;
        EXPECT_EQ(car.description, c.valid ? std::string(c.text) : "Прежнее") << c.text;
        if (!c.valid)
            continue;
        // Every accepted description comes back from the file as its own section.
        CarRecord other;
        other.description = "Другой";
        const CarTable table{{car, other}, 0};
        EXPECT_EQ(carTableFromIni(IniFile::parse(carTableToIni(table).serialize()), true), table)
            << c.text;
    }
}

// polarityForOrder gives one sign per cylinder in the pattern "--++" repeated and cut to the
// count, and gives an empty string when the order is missing or not valid.
TEST(CarWindow, PolaritiesFollowTheFiringOrder) {
    CarRecord car;
    EXPECT_EQ(polarityForOrder(car), ""); // no order: no positions
    car.firingOrder = "1-3-4-2";
    EXPECT_EQ(polarityForOrder(car), "--++");
    car.firingOrder = "1-5-3-6-2-4";
    EXPECT_EQ(polarityForOrder(car), "--++--");
    car.firingOrder = "1-2";
    EXPECT_EQ(polarityForOrder(car), "--");
    car.firingOrder = "1-2-2"; // not a valid order
    EXPECT_EQ(polarityForOrder(car), "");
}

// carToSelect returns the index of the car equal to the current one, else 0, or -1 for an empty
// table.
TEST(CarWindow, SelectsTheCurrentCarElseTheFirst) {
    CarRecord other;
    other.description = "Другой";
    const CarTable table{{other, fullCar()}, -1};
    EXPECT_EQ(carToSelect(table, fullCar()), 1);
    EXPECT_EQ(carToSelect(table, CarRecord{}), 0);
    EXPECT_EQ(carToSelect(CarTable{}, fullCar()), -1);
}

// A record carrying only a firing order changes nothing else: RangeVvt, set beforehand, must
// survive because vvt is not given.
TEST(ApplyCar, AFiringOrderFromTheGeneralMenuChangesOnlyTheOrder) {
    RulerState s;
    s.RangeVvt = true;
    RulerState expected = s;
    ASSERT_TRUE(setFiringOrder(expected, "1-5-3-6-2-4"));
    applyCar(carWithFiringOrder("1-5-3-6-2-4"), s);
    EXPECT_EQ(s, expected);
}

// Every given value lands in the ruler state, with the same valve angles copied to every position,
// and vvt 1 turns RangeVvt on.
TEST(ApplyCar, TakesEveryGivenValue) {
    RulerState s;
    applyCar(fullCar(), s);
    EXPECT_EQ(s.CylinderOrder, "1-5-3-6-2-4");
    EXPECT_EQ(s.SparkAngle, 10.5);
    for (const ValveAngles& a : s.valveAngles)
        EXPECT_EQ(a, (ValveAngles{42, 18, 22.5, 38}));
    EXPECT_TRUE(s.RangeVvt);
    EXPECT_EQ(s.RulerValveCount, 4);
    EXPECT_EQ(s.RulerToothCount, 36);
    EXPECT_EQ(s.RulerToothSkip, 1);
    EXPECT_EQ(s.RulerToothTdp, 7);

    // The partial record is applied on top. Its invalid order is ignored, only CO changes among
    // the valve angles, vvt 0 turns RangeVvt off, and the tooth count that is not given keeps 36.
    CarRecord partial;
    partial.firingOrder = "1-2-2"; // not valid: the ruler keeps its order
    partial.CO = 10;
    partial.vvt = 0;
    applyCar(partial, s);
    EXPECT_EQ(s.CylinderOrder, "1-5-3-6-2-4");
    EXPECT_EQ(s.valveAngles[5], (ValveAngles{42, 18, 10, 38}));
    EXPECT_FALSE(s.RangeVvt);
    EXPECT_EQ(s.RulerToothCount, 36);
}

TEST(CarTexts, QuestionAndHints) {
    // The question quotes the car name, and the hint names the cylinder number.
    EXPECT_EQ(text::deleteCarQuestion("Лада"),
              "Вы действительно хотите удалить автомобиль \"Лада\"?");
    EXPECT_EQ(text::cylinderMarkHint(3), "Показать / скрыть разметку для цилиндра номер 3");
}

} // namespace
} // namespace harvik::ruler
