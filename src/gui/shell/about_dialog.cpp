/*
 * Builds the about dialog from a heading in an enlarged bold font and a caption line. A form
 * follows with the program's version and release constants, then the given device rows in their
 * order. Its one OK button accepts the dialog.
 */
#include "gui/shell/about_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace harvik::gui {

AboutDialog::AboutDialog(const std::vector<std::pair<QString, QString>>& deviceFields,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("О программе Harvik"));
    auto* layout = new QVBoxLayout(this);

    auto* name = new QLabel(QStringLiteral("Harvik"), this);
    QFont big = name->font();
    // The heading is 1.8 times the default point size, e.g. 9 pt becomes 16.2 pt.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    layout->addWidget(name);
    layout->addWidget(new QLabel(QStringLiteral("Диагностика двигателей с мотор-тестером"), this));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Версия:"), new QLabel(QString::fromLatin1(kProgramVersion), this));
    form->addRow(QStringLiteral("Выпуск:"), new QLabel(QString::fromLatin1(kProgramRelease), this));
    // An empty list leaves only the two program rows, as DeviceController::aboutFields gives when
    // there is no session.
    for (const auto& [label, value] : deviceFields)
        form->addRow(label, new QLabel(value, this));
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace harvik::gui
