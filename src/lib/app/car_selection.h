#pragma once
// The car table and the current car for the whole run: loaded on LoadSettings, written on
// WriteSettings whether or not the car window exists, and the ways a car becomes current (the
// car window's OK, the car menu, the default car), each telling every window with CarChanged.

#include "app/notifications.h"
#include "ruler/car_table.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace harvik::app {

class CarSelection {
public:
    // Failures to read or write the table are passed to report (and otherwise ignored).
    using ErrorReport = std::function<void(const std::string& message)>;

    // The table lives in optionsFolder (Car.ini, or Ruler.ini before the first write); bus must
    // outlive the selection.
    CarSelection(NotificationBus& bus, std::filesystem::path optionsFolder,
                 ErrorReport report = {});

    const ruler::CarTable& table() const { return table_; }
    // What every window reads on CarChanged.
    const ruler::CarRecord& current() const { return current_; }
    // Grows whenever the table changes, so that the car menus know when to rebuild.
    std::uint64_t tableRevision() const { return revision_; }

    // The car becomes the current car.
    void choose(const ruler::CarRecord& car);
    // The current car becomes a new record with only this firing order given.
    void chooseFiringOrder(std::string_view order);
    // When the default index names a car, a copy of it becomes current; false otherwise.
    bool applyDefault();
    // The car window's OK: the edited table replaces the table, and the car at `selected`
    // (none when -1) becomes current.
    void replaceTable(ruler::CarTable table, int selected);

private:
    void onNotification(Notification code);
    void load();
    void save() const;

    NotificationBus& bus_;
    std::filesystem::path folder_;
    ErrorReport report_;
    ruler::CarTable table_;
    ruler::CarRecord current_;
    std::uint64_t revision_ = 0;
    Subscription subscription_; // last: ends before the members its listener uses
};

} // namespace harvik::app
