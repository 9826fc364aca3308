/*
 * Fills the shared selector from the sensor catalogue. Each menu group becomes a sub-menu with its
 * category's picture and name, holding the sensors whose indices the group lists. A right click on
 * the button clears the selection.
 */
#include "gui/sensors/sensor_selector.h"

#include "sensors/catalogue.h"

#include <QMenu>
#include <QMouseEvent>

namespace harvik::gui {

namespace {
const char* const kSetupHint = "Открыть окно настройки параметров датчиков";
const char* const kUntitledHint = "Для выбора / смены настройки щелкните по стрелке и выберете из "
                                  "выпадающего меню требуемую настройку канала";
} // namespace

SensorSelector::SensorSelector(const sensors::SensorCatalogue& catalogue, QWidget* parent)
    : CatalogueSelector(QString::fromUtf8(kSetupHint), parent), catalogue_(catalogue) {
    // setUntitledHint also refreshes, so the button shows the entry for the empty selection from
    // construction on.
    setUntitledHint(QString::fromUtf8(kUntitledHint));
}

CatalogueSelector::ShownEntry SensorSelector::entryFor(std::string_view id) const {
    const sensors::Sensor& sensor = catalogue_.sensorForSelection(id);
    return {sensor.name, sensor.hint, sensor.picture};
}

void SensorSelector::mousePressEvent(QMouseEvent* event) {
    // Other buttons keep the tool button's behaviour, including opening the menu.
    if (event->button() != Qt::RightButton) {
        CatalogueSelector::mousePressEvent(event);
        return;
    }
    event->accept();
    // An empty identifier selects no sensor and is emitted through selectionChanged just like a
    // menu choice; the event is accepted so the menu does not open.
    choose({});
}

void SensorSelector::fillMenu(QMenu& menu) {
    for (const sensors::MenuGroup& group : catalogue_.menu()) {
        const sensors::SensorCategory& category = catalogue_.categories[group.category];
        QMenu* sub =
            menu.addMenu(pictureIcon(category.picture), QString::fromStdString(category.name));
        // The tool-tip setting is per menu, so each sub-menu needs its own.
        sub->setToolTipsVisible(true);
        for (std::size_t index : group.entries) {
            const sensors::Sensor& sensor = category.sensors[index];
            addEntry(*sub, sensor.name, sensor.hint, sensor.picture, sensor.id);
        }
    }
}

} // namespace harvik::gui
