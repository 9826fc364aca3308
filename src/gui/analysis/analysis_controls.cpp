/*
 * Builds the Qt controls of the cylinder windows' settings panels and stores toggle states in an
 * INI section. Each control is created with its parent widget, so Qt deletes it along with the
 * parent. Toggle keys are registered with the window's WindowKeys, which clicks the button when
 * its key is pressed.
 */
#include "gui/analysis/analysis_controls.h"

#include "gui/chart/qt_text.h"

#include "analysis/sec_settings.h"
#include "gui/analysis/window_keys.h"
#include "recordings/channels.h"
#include "ruler/cylinders.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace harvik::gui {

QComboBox* makeOrderBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // The box is editable, but a typed order is never added to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (std::string_view order : ruler::offeredFiringOrders())
        box->addItem(qtText(order));
    // The validator limits only the characters; whether they form a firing order is checked later
    // by orderOf.
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), box));
    box->setMinimumContentsLength(14);
    return box;
}

std::optional<std::vector<std::uint8_t>> orderOf(const QComboBox& box) {
    auto order = analysis::parseFiringOrder(box.currentText().toStdString());
    if (!order)
        return std::nullopt;
    return *order;
}

QComboBox* makeChannelBox(QWidget* parent, const QString& hint) {
    auto* box = new QComboBox(parent);
    box->setToolTip(hint);
    // The item text is 1-8 as the user counts, and the item data is channel 0-7.
    for (int c = 0; c < kAnalogueChannels; ++c)
        box->addItem(QString::number(c + 1), c);
    box->setMinimumContentsLength(12);
    return box;
}

void setChannelCaptions(QComboBox& box, const std::array<QString, 8>& captions) {
    // An empty caption falls back to the channel's number; the loop stops at whichever is shorter,
    // the box or the array.
    for (int c = 0; c < box.count() && c < static_cast<int>(captions.size()); ++c)
        box.setItemText(c, captions[static_cast<std::size_t>(c)].isEmpty()
                               ? QString::number(c + 1)
                               : captions[static_cast<std::size_t>(c)]);
}

QComboBox* makeSyncBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItem(QStringLiteral("L"), kInputLChannel);
    return box;
}

QToolButton* makeToggle(QWidget* parent, const QString& letter, const QString& hint,
                        const QKeySequence& key, WindowKeys& keys) {
    auto* button = new QToolButton(parent);
    button->setText(letter);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolTip(hint + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                       QStringLiteral(")"));
    // A key press clicks the button, so it toggles and signals exactly as a mouse click would.
    keys.add(key, [button] { button->click(); });
    return button;
}

void setInvalidFrame(QWidget& control, bool invalid) {
    // An empty style sheet removes the red frame.
    control.setStyleSheet(invalid ? QStringLiteral("border: 1px solid red;") : QString());
}

void loadChecks(const IniFile& ini, std::string_view section, const NamedButtons& buttons) {
    // The current check state is the default when the INI has no value for the key.
    for (const auto& [key, button] : buttons)
        button->setChecked(ini.readBool(section, key, button->isChecked()));
}

void saveChecks(IniFile& ini, std::string_view section, const NamedButtons& buttons) {
    for (const auto& [key, button] : buttons)
        ini.writeBool(section, key, button->isChecked());
}

} // namespace harvik::gui
