/*
 * Builds the shared form in a fixed row order: channel, sync, order, advance, sync cylinder, then
 * the toggle row. Windows insert their own rows by index into this form. Edits to the order, the
 * channel or the manual-cycle toggle emit changed. The Анализ button and F9 both emit
 * analyseRequested. revalidate frames controls whose values a recording cannot use. load and save
 * keep the settings in an INI section.
 */
#include "gui/analysis/cylinder_settings_panel.h"

#include "gui/analysis/window_keys.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace harvik::gui {

CylinderSettingsPanel::CylinderSettingsPanel(const SettingsPanelTexts& texts, WindowKeys& keys,
                                             QWidget* parent)
    : QWidget(parent), channelKey_(texts.channelKey) {
    form_ = new QFormLayout(this);
    form_->setContentsMargins(4, 4, 4, 4);
    channel_ = makeChannelBox(this, texts.channelHint);
    form_->addRow(texts.channelLabel, channel_);
    sync_ = makeSyncBox(this);
    form_->addRow(QStringLiteral("Синхро:"), sync_);
    order_ = makeOrderBox(this);
    // This is only the starting order. load replaces it when the INI holds one.
    order_->setCurrentText(QStringLiteral("1-3-4-2"));
    // The label is kept in a member so setUnidentified can recolour it later.
    orderLabel_ = new QLabel(QStringLiteral("Порядок:"), this);
    form_->addRow(orderLabel_, order_);
    advance_ = new QDoubleSpinBox(this);
    advance_->setRange(0, texts.largestAdvance);
    advance_->setDecimals(0);
    advance_->setSuffix(QStringLiteral("°"));
    advance_->setToolTip(QStringLiteral("Задайте значение угла опережения зажигания "
                                        "(используется для расчета позиции ВМТ)"));
    form_->addRow(QStringLiteral("УОЗ:"), advance_);
    syncCylinder_ = new QSpinBox(this);
    // The upper bound of 4 is only a start. revalidate and load raise it to the length of the
    // firing order.
    syncCylinder_->setRange(1, 4);
    syncCylinder_->setToolTip(
        QStringLiteral("Задайте номер цилиндра, к которому подключен датчик первого цилиндра "
                       "или цилиндра \"ближайшего\" к импульсу синхронизации"));
    form_->addRow(QStringLiteral("Цилиндр:"), syncCylinder_);
    auto* toggles = new QHBoxLayout;
    selectionOnly_ = makeToggle(this, QStringLiteral("O"),
                                QStringLiteral("Анализировать только выделенный "
                                               "участок сигнала"),
                                QKeySequence(Qt::Key_O), keys);
    manualCycle_ = makeToggle(this, QStringLiteral("M"),
                              QStringLiteral("Границы полного цикла (720°) по маркерам "
                                             "осциллографа"),
                              QKeySequence(Qt::Key_M), keys);
    analyse_ = new QPushButton(QStringLiteral("Анализ"), this);
    analyse_->setToolTip(texts.analyseHint);
    toggles->addWidget(selectionOnly_);
    toggles->addWidget(manualCycle_);
    toggles->addStretch();
    toggles->addWidget(analyse_);
    form_->addRow(toggles);
    // F9 joins the window's keys and emits the same signal as the button.
    keys.add(QKeySequence(Qt::Key_F9), [this] { emit analyseRequested(); });
    connect(analyse_, &QPushButton::clicked, this, &CylinderSettingsPanel::analyseRequested);
    // The wrapper lets signals that carry a text, an index or a bool all drive the argument-free
    // changed.
    const auto emitChanged = [this] {
        emit changed();
    };
    connect(order_, &QComboBox::currentTextChanged, this, emitChanged);
    connect(channel_, &QComboBox::currentIndexChanged, this, emitChanged);
    connect(manualCycle_, &QToolButton::toggled, this, emitChanged);
}

int CylinderSettingsPanel::channelIndex() const {
    // The channel number is the current item's data, not its row. With no current item, toInt
    // gives 0.
    return channel_->currentData().toInt();
}

std::optional<std::vector<std::uint8_t>> CylinderSettingsPanel::firingOrder() const {
    return orderOf(*order_);
}

void CylinderSettingsPanel::revalidate(const SourceFacts& facts) {
    const auto order = firingOrder();
    // An order that cannot be parsed gets the invalid frame.
    setInvalidFrame(*order_, !order);
    if (order)
        syncCylinder_->setMaximum(static_cast<int>(order->size()));
    setChannelCaptions(*channel_, facts.captions);
    // Without recorded samples there is nothing to check against, so no channel or sync frame is
    // set.
    const bool recorded = facts.samples > 0;
    setInvalidFrame(*channel_,
                    recorded && !facts.analogueOn[static_cast<std::size_t>(channelIndex())]);
    // In manual-cycle mode the cycle bounds come from the markers, so the sync box is disabled and
    // never framed.
    sync_->setEnabled(!manualCycle_->isChecked());
    setInvalidFrame(*sync_, recorded && sync_->isEnabled() && !facts.syncOn);
}

void CylinderSettingsPanel::setUnidentified(bool unidentified) {
    orderLabel_->setStyleSheet(unidentified ? QStringLiteral("color: red;") : QString());
    // The frame stays while the order cannot be parsed, even after the cylinders are identified.
    setInvalidFrame(*order_, unidentified || !firingOrder());
}

NamedButtons CylinderSettingsPanel::checks() const {
    return {{"btCalcSelect", selectionOnly_}, {"btMarkerCycle", manualCycle_}};
}

void CylinderSettingsPanel::load(const IniFile& ini, std::string_view section) {
    loadChecks(ini, section, checks());
    order_->setCurrentText(QString::fromStdString(
        ini.readString(section, "cbCylinderOrder", order_->currentText().toStdString())));
    advance_->setValue(ini.readDouble(section, "seSparkAngle", advance_->value()));
    const int channel =
        static_cast<int>(ini.readInt(section, channelKey_.toStdString(), channelIndex()));
    // The stored index is clamped into the combo's rows. For example, 9 with 4 rows selects row 3.
    channel_->setCurrentIndex(std::clamp(channel, 0, channel_->count() - 1));
    // The maximum must be raised before the value is set, or QSpinBox would clamp it. For example,
    // a stored 6 would become 4 under the starting bound.
    if (const auto order = firingOrder())
        syncCylinder_->setMaximum(static_cast<int>(order->size()));
    syncCylinder_->setValue(
        static_cast<int>(ini.readInt(section, "seCylinderTrigger", syncCylinder_->value())));
}

void CylinderSettingsPanel::save(IniFile& ini, std::string_view section) const {
    saveChecks(ini, section, checks());
    ini.writeString(section, "cbCylinderOrder", order_->currentText().toStdString());
    ini.writeDouble(section, "seSparkAngle", advance_->value());
    ini.writeInt(section, channelKey_.toStdString(), channelIndex());
    // The sync channel is always stored as the L input, which is the channel the efficacy run
    // reads for sync.
    ini.writeInt(section, "cbChTrigger", kInputLChannel);
    ini.writeInt(section, "seCylinderTrigger", syncCylinder_->value());
}

} // namespace harvik::gui
