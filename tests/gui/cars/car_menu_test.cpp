/*
 * Tests the car menu built over a CarSelection: its general sub-menu of firing orders, the cars
 * after a separator, bold highlights, rebuilding after the table changes, and the button that
 * carries it. entries() flattens the menu and one level of sub-menus into strings with "*" for
 * bold, and find() walks a "/"-separated path of action texts to the action to trigger. Both emit
 * aboutToShow before reading the actions, so the menu sees the same signal it gets before it pops
 * up. Broadcast checks rely on the fixture recording the current car at each CarChanged.
 */
#include "gui/cars/car_menu.h"

#include "car_test_fixture.h"

#include <QShortcut>
#include <QTest>

namespace harvik::gui {
namespace {

using ruler::CarRecord;

// The entries as shown: "text" with "*" for bold ones; a sub-menu's entries follow its own,
// prefixed with its text and "/".
QStringList entries(QMenu& menu) {
    // Emitted so the menu can fill its actions as it would just before appearing; the
    // replaced-table test reads the new car only after this.
    emit menu.aboutToShow();
    QStringList lines;
    for (QAction* action : menu.actions()) {
        const QString shown = action->isSeparator() ? "-" : action->text();
        lines << shown + (action->font().bold() ? "*" : "");
        // Only one level of sub-menu is flattened; deeper menus would not appear in the list.
        if (action->menu()) {
            for (QAction* sub : action->menu()->actions())
                lines << shown + "/" + sub->text() + (sub->font().bold() ? "*" : "");
        }
    }
    return lines;
}

// Each path part must equal an action's text exactly, including the "&" of a mnemonic; any missing
// part gives nullptr.
QAction* find(QMenu& menu, const QString& path) {
    emit menu.aboutToShow();
    const QStringList parts = path.split('/');
    QMenu* at = &menu;
    for (int i = 0; i < parts.size(); ++i) {
        const QList<QAction*> actions = at->actions();
        const auto found = std::find_if(actions.begin(), actions.end(),
                                        [&](QAction* a) { return a->text() == parts[i]; });
        if (found == actions.end())
            return nullptr;
        if (i + 1 == parts.size())
            return *found;
        // A part that matches an action without a sub-menu sets at to null while parts remain.
        at = (*found)->menu();
    }
    return nullptr;
}

class CarMenuTest : public test::CarTest {};

TEST_F(CarMenuTest, ListsTheFiringOrdersAndTheCarsWithTheirHighlights) {
    load("[Лада]\nCylinderOrder=1-3-4-2\n[Fiat & Co]\nDefault=1\n");
    CarMenu menu(selection);
    const QStringList shown = entries(menu);
    // One general entry, its 19 firing orders, then the separator and the two cars: 23 lines.
    ASSERT_EQ(shown.size(), 1 + 19 + 3);
    EXPECT_EQ(shown[0], "&Общее");
    EXPECT_EQ(shown[1], "&Общее/1-2");
    EXPECT_EQ(shown[4], "&Общее/1-3-4-2*");
    EXPECT_EQ(shown[19], "&Общее/1-2-3-4-5-6-7-8");
    // The "&" in the car's name is doubled so it is not read as a mnemonic; Fiat is bold as the
    // Default=1 car.
    EXPECT_EQ(shown.mid(20), (QStringList{"-", "Лада", "Fiat && Co*"}));
    EXPECT_EQ(menu.actions()[0]->toolTip(), "Выберите общие параметры автомобиля");
}

TEST_F(CarMenuTest, AFiringOrderMakesACarWithOnlyThatOrderCurrent) {
    load("[Лада]\nCylinderOrder=1-3-4-2\nSparkAngle=10\n");
    CarMenu menu(selection);
    find(menu, "Лада")->trigger();
    // Choosing a firing order after a car broadcasts a second current car that is a fresh record
    // holding only that order.
    find(menu, "&Общее/1-5-3-6-2-4")->trigger();
    ASSERT_EQ(broadcasts.size(), 2u);
    EXPECT_EQ(broadcasts[0], selection.table().cars[0]);
    CarRecord onlyOrder;
    onlyOrder.firingOrder = "1-5-3-6-2-4";
    EXPECT_EQ(broadcasts[1], onlyOrder);
}

TEST_F(CarMenuTest, IsRebuiltAfterTheTableChanged) {
    load("[Лада]\n");
    CarMenu menu(selection);
    EXPECT_EQ(entries(menu).last(), "Лада");
    CarRecord niva;
    niva.description = "Нива";
    // Nива becomes the only car and, with default index 0, is shown bold once the menu is rebuilt.
    selection.replaceTable({{niva}, 0}, -1);
    EXPECT_EQ(entries(menu).last(), "Нива*");
    find(menu, "Нива")->trigger();
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(broadcasts[0], niva);
}

TEST_F(CarMenuTest, TheButtonCarriesTheMenuAndTheKeysOfItsWindow) {
    load("[Лада]\n");
    QWidget window;
    auto* button = new CarButton(selection, &window);
    button->installShortcuts(&window);
    EXPECT_EQ(button->menu(), button->carMenu());
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    const QList<QShortcut*> keys = window.findChildren<QShortcut*>();
    QStringList sequences;
    for (QShortcut* key : keys)
        sequences << key->key().toString();
    // Sorted because the order in which findChildren returns the shortcuts is not what is tested.
    sequences.sort();
    EXPECT_EQ(sequences, (QStringList{"Ctrl+F1", "F1"}));
}

} // namespace
} // namespace harvik::gui
