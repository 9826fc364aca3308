#pragma once
// The sensor selector: the shown sensor categories as sub-menus with their shown sensors; a
// right click selects no sensor.

#include "gui/sensors/catalogue_selector.h"

namespace harvik::sensors {
struct SensorCatalogue;
}

namespace harvik::gui {

class SensorSelector : public CatalogueSelector {
    Q_OBJECT
public:
    // The catalogue is shared with the other selectors and must outlive this one.
    SensorSelector(const sensors::SensorCatalogue& catalogue, QWidget* parent = nullptr);

protected:
    ShownEntry entryFor(std::string_view id) const override;
    void fillMenu(QMenu& menu) override;
    // A right click resets the selection: the channel gets no sensor.
    void mousePressEvent(QMouseEvent* event) override;

private:
    const sensors::SensorCatalogue& catalogue_;
};

} // namespace harvik::gui
