#pragma once
// A car selection over a temporary options folder on its own bus, with every CarChanged
// broadcast recorded (the current car at that moment).

#include "app/car_selection.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace harvik::gui::test {

class CarTest : public harvik::test::TempDirTest {
protected:
    // Loads the table from Car.ini holding these bytes (none: no file).
    void load(std::string_view carIni = {}) {
        if (!carIni.empty())
            harvik::test::writeFile(dir / "Car.ini", carIni);
        bus.broadcast(app::Notification::LoadSettings);
    }
    std::string writtenFile() {
        bus.broadcast(app::Notification::WriteSettings);
        return harvik::test::readFile(dir / "Car.ini");
    }

    app::NotificationBus bus;
    app::CarSelection selection{bus, dir};
    std::vector<ruler::CarRecord> broadcasts;
    app::Subscription listener =
        bus.subscribe(app::rank::Oscilloscope, [this](app::Notification n) {
            if (n == app::Notification::CarChanged)
                broadcasts.push_back(selection.current());
        });
};

} // namespace harvik::gui::test
