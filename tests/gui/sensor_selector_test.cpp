/*
 * Tests the sensor and probe selectors, tool buttons whose drop-down menus list a catalogue's
 * shown entries plus a setup entry. Small builders make sensors, probes and categories. openMenu
 * emits aboutToShow, when a selector rebuilds its menu, and flattens one level of submenus into
 * "category/entry" lines. findEntry searches the menu tree for an entry to trigger. A selector
 * keeps an identifier and looks up its text, tooltip, icon and checked entry in the catalogue it
 * holds by reference, so edits show after refresh or on the next opening.
 */
#include "gui/sensors/probe_selector.h"
#include "gui/sensors/sensor_selector.h"

#include "sensors/catalogue.h"

#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace harvik::gui {
namespace {

using sensors::Probe;
using sensors::ProbeCatalogue;
using sensors::Sensor;
using sensors::SensorCatalogue;
using sensors::SensorCategory;

// The hint is built from the name, so a tooltip can be predicted as "hint of" plus the name.
Sensor sensor(std::string name, std::string id, bool shown = true) {
    Sensor s;
    s.name = std::move(name);
    s.hint = "hint of " + s.name;
    s.id = std::move(id);
    s.shown = shown;
    return s;
}

Probe probe(std::string name, std::string id, bool shown = true) {
    Probe p;
    p.name = std::move(name);
    p.id = std::move(id);
    p.shown = shown;
    return p;
}

SensorCategory category(std::string name, std::vector<Sensor> sensors, bool shown = true) {
    SensorCategory c;
    c.name = std::move(name);
    c.shown = shown;
    c.sensors = std::move(sensors);
    return c;
}

// What an opened menu lists: "category/entry" per entry, with "*" after the checked one.
QStringList openMenu(QToolButton& selector) {
    QMenu* menu = selector.menu();
    // The selector builds its menu on aboutToShow, so emitting it here stands in for a user
    // opening the menu.
    emit menu->aboutToShow();
    QStringList lines;
    const auto describe = [](const QString& prefix, const QAction* action) {
        return prefix + action->text() + (action->isChecked() ? "*" : "");
    };
    // Only one level of nesting is walked, and separators are left out.
    for (const QAction* action : menu->actions()) {
        if (action->menu()) {
            for (const QAction* entry : action->menu()->actions())
                lines << describe(action->text() + "/", entry);
        } else if (!action->isSeparator()) {
            lines << describe("", action);
        }
    }
    return lines;
}

// Searches depth first and returns the first leaf entry with exactly that text, or nullptr;
// submenu titles themselves never match.
QAction* findEntry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* inner = findEntry(action->menu(), text))
                return inner;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

class SensorSelectorTest : public ::testing::Test {
protected:
    // P2 and the whole Hidden category are marked not shown, so no menu should list them.
    SensorCatalogue catalogue{{
        category("Давление", {sensor("P1", "AA"), sensor("P2", "BB", false), sensor("P3", "CC")}),
        category("Hidden", {sensor("H1", "DD")}, false),
        category("Ток", {sensor("I1", "EE")}),
    }};
};

TEST_F(SensorSelectorTest, MenuListsShownCategoriesAndSensorsWithTheCurrentChecked) {
    SensorSelector selector(catalogue);
    selector.setSelection("CC");
    EXPECT_EQ(openMenu(selector),
              (QStringList{"Давление/P1", "Давление/P3*", "Ток/I1", "&Настройка…"}));
    EXPECT_EQ(selector.text(), "P3");
    EXPECT_EQ(selector.toolTip(), "hint of P3");
}

TEST_F(SensorSelectorTest, MenuFollowsCatalogueEditsEachTimeItOpens) {
    SensorSelector selector(catalogue);
    // Three sensors in two shown categories, plus the setup entry.
    ASSERT_EQ(openMenu(selector).size(), 4);
    catalogue.categories[2].sensors.push_back(sensor("I2", "FF"));
    catalogue.categories[0].shown = false;
    EXPECT_EQ(openMenu(selector), (QStringList{"Ток/I1", "Ток/I2", "&Настройка…"}));
    // Only one submenu exists after the rebuild, so the menus of earlier openings are not left
    // behind.
    EXPECT_EQ(selector.menu()->findChildren<QMenu*>().size(), 1);
}

TEST_F(SensorSelectorTest, PictureBytesBecomeTheButtonIcon) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    catalogue.categories[0].sensors[0].picture.assign(bmp.begin(), bmp.end());
    // Four bytes that do not form a whole image: the selector then shows no icon instead of
    // failing.
    catalogue.categories[0].sensors[2].picture = {'B', 'M', 1, 2};

    SensorSelector selector(catalogue);
    selector.setSelection("AA");
    EXPECT_FALSE(selector.icon().isNull());
    selector.setSelection("CC");
    EXPECT_TRUE(selector.icon().isNull());
}

TEST_F(SensorSelectorTest, ChoosingAnEntrySelectsItAndReportsTheIdentifier) {
    SensorSelector selector(catalogue);
    QSignalSpy changed(&selector, &CatalogueSelector::selectionChanged);
    openMenu(selector);
    QAction* entry = findEntry(selector.menu(), "I1");
    ASSERT_TRUE(entry);
    entry->trigger();
    // One emission, whose first argument is the chosen identifier.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().front().toString(), "EE");
    EXPECT_EQ(selector.selection(), "EE");
    EXPECT_EQ(selector.text(), "I1");
}

TEST_F(SensorSelectorTest, SetupEntryAsksForTheCatalogueDialog) {
    SensorSelector selector(catalogue);
    QSignalSpy setup(&selector, &CatalogueSelector::setupRequested);
    openMenu(selector);
    findEntry(selector.menu(), "&Настройка…")->trigger();
    EXPECT_EQ(setup.count(), 1);
}

TEST_F(SensorSelectorTest, UnknownOrEmptyIdentifierShowsTheNoSensorEntry) {
    const QString untitled = "Для выбора / смены настройки щелкните по стрелке и выберете из "
                             "выпадающего меню требуемую настройку канала";
    // An identifier that no sensor has, and an empty one, are both kept as given but show no text,
    // the general hint and no checked entry.
    for (const QString& id : {QString("00000000000000000000000000000000"), QString()}) {
        SensorSelector selector(catalogue);
        selector.setSelection(id);
        EXPECT_EQ(selector.selection(), id);
        EXPECT_EQ(selector.text(), "");
        EXPECT_EQ(selector.toolTip(), untitled);
        for (const QString& line : openMenu(selector))
            EXPECT_FALSE(line.endsWith("*")) << line.toStdString();
    }
}

TEST_F(SensorSelectorTest, SelectorsSharingACatalogueFollowADeletedSensor) {
    SensorSelector first(catalogue);
    SensorSelector second(catalogue);
    first.setSelection("AA");
    second.setSelection("AA");
    EXPECT_EQ(second.text(), "P1");
    // Removes P1, the first sensor of the first category, from the shared catalogue; the selectors
    // see this only after refresh.
    catalogue.deleteSensor(0, 0);
    first.refresh();
    second.refresh();
    EXPECT_EQ(first.text(), "");
    EXPECT_EQ(second.text(), "");
    // The selector kept the identifier AA, so a new sensor with that identifier in another
    // category is picked up by the next refresh.
    catalogue.categories[2].sensors.push_back(sensor("P1 again", "AA"));
    first.refresh();
    EXPECT_EQ(first.text(), "P1 again");
}

TEST(ProbeSelector, MenuListsShownProbesDirectlyAndChoosingReportsTheIdentifier) {
    // Probes have no categories, so the menu lists them directly; L2 is hidden.
    ProbeCatalogue catalogue{{probe("L1", "11"), probe("L2", "22", false), probe("L3", "33")}};
    ProbeSelector selector(catalogue);
    selector.setSelection("33");
    EXPECT_EQ(openMenu(selector), (QStringList{"L1", "L3*", "&Настройка…"}));

    QSignalSpy changed(&selector, &CatalogueSelector::selectionChanged);
    findEntry(selector.menu(), "L1")->trigger();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().front().toString(), "11");
    EXPECT_EQ(selector.text(), "L1");

    // An identifier absent from the catalogue leaves the text empty.
    selector.setSelection("44");
    EXPECT_EQ(selector.text(), "");
}

} // namespace
} // namespace harvik::gui
