#pragma once
// The logic-probe selector: the shown probes directly in the menu.

#include "gui/sensors/catalogue_selector.h"

namespace harvik::sensors {
struct ProbeCatalogue;
}

namespace harvik::gui {

class ProbeSelector : public CatalogueSelector {
    Q_OBJECT
public:
    // The catalogue is shared with the other selectors and must outlive this one.
    ProbeSelector(const sensors::ProbeCatalogue& catalogue, QWidget* parent = nullptr);

protected:
    ShownEntry entryFor(std::string_view id) const override;
    void fillMenu(QMenu& menu) override;

private:
    const sensors::ProbeCatalogue& catalogue_;
};

} // namespace harvik::gui
