// The oscilloscope window carries the car button when the program gives it the car selection:
// the button's menu lists the table, and F1 and Ctrl+F1 reach the menu and the car window.

#include "app/car_selection.h"
#include "gui/cars/car_menu.h"
#include "gui/scope/oscilloscope_window.h"
#include "recordings/signal_record.h"
#include "sensors/catalogue_set.h"
#include "support/files.h"
#include "support/temp_app_paths.h"
#include "util/ini_file.h"

#include <QShortcut>

#include <gtest/gtest.h>

namespace harvik::gui {
namespace {

TEST(OscilloscopeCarButton, ShowsTheCarsAndTakesTheCarKeys) {
    test::TempAppPaths temp;
    SignalRecord record;
    sensors::CatalogueSet catalogues;
    app::NotificationBus bus;
    IniFile ini;
    const auto options = temp.paths.dataPath("Options");
    std::filesystem::create_directories(options);
    test::writeFile(options / "Car.ini", "[Лада]\n");
    app::CarSelection cars(bus, options);
    bus.broadcast(app::Notification::LoadSettings);

    OscilloscopeContext context{record, catalogues, bus, ini, temp.paths};
    OscilloscopeWindow without(context);
    EXPECT_EQ(without.findChild<CarButton*>(), nullptr);

    context.cars = &cars;
    OscilloscopeWindow window(context);
    auto* button = window.findChild<CarButton*>();
    ASSERT_NE(button, nullptr);
    emit button->carMenu()->aboutToShow();
    EXPECT_EQ(button->carMenu()->actions().last()->text(), "Лада");
    QStringList keys;
    for (QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        if (shortcut->key().toString().endsWith("F1"))
            keys << shortcut->key().toString();
    }
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"Ctrl+F1", "F1"}));
}

} // namespace
} // namespace harvik::gui
