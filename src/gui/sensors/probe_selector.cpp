/*
 * Fills the shared selector from the probe catalogue. The shown entry comes from
 * probeForSelection, and the menu is a flat list of the probes whose indices catalogue_.menu()
 * returns, in that order.
 */
#include "gui/sensors/probe_selector.h"

#include "sensors/catalogue.h"

#include <QMenu>

namespace harvik::gui {

namespace {
const char* const kSetupHint = "Открыть окно настройки";
} // namespace

ProbeSelector::ProbeSelector(const sensors::ProbeCatalogue& catalogue, QWidget* parent)
    : CatalogueSelector(QString::fromUtf8(kSetupHint), parent), catalogue_(catalogue) {
    // Shows the entry for the initial empty selection.
    refresh();
}

CatalogueSelector::ShownEntry ProbeSelector::entryFor(std::string_view id) const {
    const sensors::Probe& probe = catalogue_.probeForSelection(id);
    return {probe.name, probe.hint, probe.picture};
}

void ProbeSelector::fillMenu(QMenu& menu) {
    for (std::size_t index : catalogue_.menu()) {
        const sensors::Probe& probe = catalogue_.probes[index];
        addEntry(menu, probe.name, probe.hint, probe.picture, probe.id);
    }
}

} // namespace harvik::gui
