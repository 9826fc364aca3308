/*
 * A column of twelve check boxes, one per cylinder, each coloured like that cylinder's lines and
 * all checked at the start. Any toggle re-emits changed. shown() maps a 1-based cylinder number to
 * its box. load and save keep every box's state in an INI section under 0-based keys.
 */
#include "gui/analysis/cylinder_panel.h"

#include "gui/analysis/cylinder_colours.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <string>

namespace harvik::gui {
namespace {

// Keys are 0-based, so cylinder 1 is kept as CylinderVisible0.
std::string keyOf(std::size_t c) {
    return "CylinderVisible" + std::to_string(c);
}

} // namespace

CylinderPanel::CylinderPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    for (std::size_t c = 0; c < checks_.size(); ++c) {
        checks_[c] = new QCheckBox(QString::number(c + 1), this);
        checks_[c]->setChecked(true);
        QPalette palette = checks_[c]->palette();
        palette.setColor(QPalette::WindowText, cylinderColour(static_cast<int>(c) + 1));
        checks_[c]->setPalette(palette);
        layout->addWidget(checks_[c]);
        connect(checks_[c], &QCheckBox::toggled, this, &CylinderPanel::changed);
    }
    layout->addStretch();
}

// Numbers outside 1 to 12 have no box and always count as shown.
bool CylinderPanel::shown(int cylinder) const {
    return cylinder < 1 || cylinder > static_cast<int>(kCylinders) ||
           checks_[static_cast<std::size_t>(cylinder - 1)]->isChecked();
}

QCheckBox& CylinderPanel::check(int cylinder) {
    // at() throws for numbers outside 1 to 12.
    return *checks_.at(static_cast<std::size_t>(cylinder - 1));
}

void CylinderPanel::setCount(int count) {
    // Hidden boxes keep their checked state, and shown() still reads it.
    for (std::size_t c = 0; c < checks_.size(); ++c)
        checks_[c]->setVisible(static_cast<int>(c) < count);
}

void CylinderPanel::load(const IniFile& ini, std::string_view section) {
    for (std::size_t c = 0; c < checks_.size(); ++c)
        checks_[c]->setChecked(ini.readBool(section, keyOf(c), checks_[c]->isChecked()));
}

void CylinderPanel::save(IniFile& ini, std::string_view section) const {
    for (std::size_t c = 0; c < checks_.size(); ++c)
        ini.writeBool(section, keyOf(c), checks_[c]->isChecked());
}

} // namespace harvik::gui
