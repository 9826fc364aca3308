/*
 * Holds the car table and the current car, driven by bus notifications: LoadSettings reloads the
 * table from the options folder and WriteSettings stores it, while choose, chooseFiringOrder,
 * applyDefault and replaceTable set the current car and broadcast CarChanged. Every load and every
 * replaced table bumps the revision.
 */
#include "app/car_selection.h"

#include <utility>

namespace harvik::app {

CarSelection::CarSelection(NotificationBus& bus, std::filesystem::path optionsFolder,
                           ErrorReport report)
    : bus_(bus), folder_(std::move(optionsFolder)), report_(std::move(report)) {
    // The listener captures this; the subscription member ends it when the selection is destroyed.
    subscription_ =
        bus_.subscribe(rank::CarSelection, [this](Notification code) { onNotification(code); });
}

void CarSelection::onNotification(Notification code) {
    if (code == Notification::LoadSettings)
        load();
    else if (code == Notification::WriteSettings)
        save();
}

void CarSelection::load() {
    // Loading clears the current car without broadcasting CarChanged.
    current_ = ruler::CarRecord{};
    auto loaded = ruler::loadCarTable(folder_);
    if (loaded) {
        table_ = std::move(loaded.value());
    } else {
        // A failed read leaves an empty table and hands the error to report when one is set; the
        // revision still grows.
        table_ = ruler::CarTable{};
        if (report_)
            report_(loaded.error());
    }
    ++revision_;
}

void CarSelection::save() const {
    if (const Status saved = ruler::saveCarTable(table_, folder_); !saved && report_)
        report_(saved.error());
}

void CarSelection::choose(const ruler::CarRecord& car) {
    current_ = car;
    bus_.broadcast(Notification::CarChanged);
}

void CarSelection::chooseFiringOrder(std::string_view order) {
    choose(ruler::carWithFiringOrder(order));
}

bool CarSelection::applyDefault() {
    const auto car = ruler::defaultCar(table_);
    if (!car)
        return false;
    choose(*car);
    return true;
}

void CarSelection::replaceTable(ruler::CarTable table, int selected) {
    table_ = std::move(table);
    ++revision_;
    // An index out of range, such as -1, keeps the current car and sends no CarChanged.
    if (selected >= 0 && selected < static_cast<int>(table_.cars.size()))
        choose(table_.cars[static_cast<std::size_t>(selected)]);
}

} // namespace harvik::app
