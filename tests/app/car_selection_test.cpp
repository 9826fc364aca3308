/*
 * Checks how CarSelection loads its table on LoadSettings, writes Car.ini on WriteSettings and
 * broadcasts CarChanged when a car is chosen. The fixture owns a NotificationBus, records the
 * selection's current car at each CarChanged and collects every error message the selection
 * reports. Tests write their ini files first, then drive the selection through bus broadcasts and
 * its public calls.
 */
#include "app/car_selection.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace harvik::app {
namespace {

using ruler::CarRecord;
using ruler::CarTable;

// Builds the record the selection is expected to report; an empty order leaves firingOrder empty.
CarRecord car(const char* description, const char* order = "") {
    CarRecord c;
    c.description = description;
    c.firingOrder = order;
    return c;
}

// A selection on its own bus, with the CarChanged broadcasts and the reported errors counted.
class CarSelectionTest : public test::TempDirTest {
protected:
    // Built on first call, so a test can instead emplace its own selection with another folder;
    // the listener is subscribed only here, after the selection exists, because it reads
    // selection_.
    CarSelection& selection() {
        if (!selection_) {
            selection_.emplace(bus, dir, [this](const std::string& m) { errors.push_back(m); });
            listener = bus.subscribe(rank::Oscilloscope, [this](Notification n) {
                if (n == Notification::CarChanged)
                    seen.push_back(selection_->current());
            });
        }
        return *selection_;
    }

    NotificationBus bus;
    std::optional<CarSelection> selection_;
    Subscription listener;
    std::vector<CarRecord> seen; // the current car at each CarChanged
    std::vector<std::string> errors;
};

// Ruler.ini stands alone here: its car is read, but its Default=1 is not taken, so no car is
// current, applyDefault fails and nothing is broadcast.
TEST_F(CarSelectionTest, TheOldFileAloneLoadsWithoutDefaultAndTheExitWritesTheNewOne) {
    test::writeFile(dir / "Ruler.ini", "[Старый]\r\nCylinderOrder=1-2-4-3\r\nDefault=1\r\n");
    selection();
    bus.broadcast(Notification::LoadSettings);
    ASSERT_EQ(selection().table().cars.size(), 1u);
    EXPECT_EQ(selection().table().defaultIndex, -1);
    EXPECT_EQ(selection().current(), CarRecord{});
    EXPECT_FALSE(selection().applyDefault());
    EXPECT_TRUE(seen.empty());

    bus.broadcast(Notification::WriteSettings);
    const std::string written = test::readFile(dir / "Car.ini");
    // Cutting at the first '\n' also checks that the section header is the first line and carries
    // no trailing '\r'.
    EXPECT_EQ(written.substr(0, written.find('\n')), "[Старый]");
    EXPECT_NE(written.find("CylinderOrder=1-2-4-3"), std::string::npos);
    EXPECT_EQ(written.find("Default"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "Car.ini.tmp"));
    EXPECT_TRUE(errors.empty());
}

// Default=1 is zero-based, so applyDefault picks B; choose, chooseFiringOrder and a replaceTable
// with an index each add exactly one entry to seen, in call order.
TEST_F(CarSelectionTest, EveryWayToChooseACarBroadcastsIt) {
    test::writeFile(dir / "Car.ini", "[A]\nCylinderOrder=1-3-4-2\n[B]\nCylinderOrder=1-2\n"
                                     "Default=1\n");
    selection();
    bus.broadcast(Notification::LoadSettings);
    ASSERT_EQ(selection().table().defaultIndex, 1);
    const auto revision = selection().tableRevision();

    EXPECT_TRUE(selection().applyDefault());
    selection().choose(car("A", "1-3-4-2"));
    selection().chooseFiringOrder("1-5-3-6-2-4");
    selection().replaceTable(CarTable{{car("C")}, -1}, 0);
    selection().replaceTable(CarTable{}, -1); // nothing selected: no broadcast
    const std::vector<CarRecord> expected = {car("B", "1-2"), car("A", "1-3-4-2"),
                                             ruler::carWithFiringOrder("1-5-3-6-2-4"), car("C")};
    EXPECT_EQ(seen, expected);
    EXPECT_GT(selection().tableRevision(), revision);
    // The last table has defaultIndex -1, so there is no default left to apply.
    EXPECT_FALSE(selection().applyDefault());

    // A new load starts again from nothing given.
    bus.broadcast(Notification::LoadSettings);
    EXPECT_EQ(selection().current(), CarRecord{});
}

TEST_F(CarSelectionTest, AWriteFailureIsReportedAndLeavesTheOldFile) {
    test::writeFile(dir / "Car.ini", "[A]\n");
    selection();
    bus.broadcast(Notification::LoadSettings);
    selection().replaceTable(CarTable{{car("B")}, 0}, -1);
    // The temporary file cannot be created: a folder stands in its place.
    std::filesystem::create_directory(dir / "Car.ini.tmp");
    std::filesystem::create_directory(dir / "Car.ini.tmp" / "x");
    bus.broadcast(Notification::WriteSettings);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(test::readFile(dir / "Car.ini"), "[A]\n");
}

// selection() is never called, so no listener exists; the missing folder reads as an empty table
// and reports no error.
TEST_F(CarSelectionTest, AMissingFolderGivesAnEmptyTable) {
    selection_.emplace(bus, dir / "missing", [this](const std::string& m) { errors.push_back(m); });
    bus.broadcast(Notification::LoadSettings);
    EXPECT_TRUE(selection_->table().cars.empty());
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace harvik::app
