/*
 * Runs a modal form with two spin boxes, in seconds, for the selection's start and end, both
 * limited to `full`. The bounds come back only on OK, and OK is enabled only while start is below
 * end, rechecked whenever either field changes.
 */
#include "gui/scope/selection_bounds_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace harvik::gui {
namespace {

constexpr int kDecimals = 6; // microseconds

QDoubleSpinBox* secondsField(QWidget* parent, double value, TimeSpan full) {
    auto* field = new QDoubleSpinBox(parent);
    field->setDecimals(kDecimals);
    field->setRange(full.lower, full.upper);
    // The step is a hundredth of the full range, never below the 1e-6 resolution. Example: a 0 to
    // 2 s range steps by 0.02, and a zero-width range by 1e-6.
    field->setSingleStep(std::max((full.upper - full.lower) / 100, std::pow(10.0, -kDecimals)));
    field->setSuffix(QStringLiteral(" с"));
    // The value is set after the range, so a shown bound outside `full` is clamped. Example: -1
    // with a full range of 0 to 2 becomes 0.
    field->setValue(value);
    return field;
}

} // namespace

std::optional<TimeSpan> askSelectionBounds(QWidget* parent, TimeSpan shown, TimeSpan full) {
    // The dialog lives on the stack and owns every widget made below, so the fields can still be
    // read after exec() returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Границы выделенного участка"));
    auto* form = new QFormLayout(&dialog);
    QDoubleSpinBox* start = secondsField(&dialog, shown.lower, full);
    QDoubleSpinBox* end = secondsField(&dialog, shown.upper, full);
    start->setToolTip(QStringLiteral("Время начала выделенного участка"));
    end->setToolTip(QStringLiteral("Время конца выделенного участка"));
    form->addRow(QStringLiteral("Начало:"), start);
    form->addRow(QStringLiteral("Конец:"), end);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // An empty or reversed range cannot be selected.
    const auto check = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(start->value() < end->value());
    };
    QObject::connect(start, &QDoubleSpinBox::valueChanged, &dialog, check);
    QObject::connect(end, &QDoubleSpinBox::valueChanged, &dialog, check);
    // The first check covers the initial values: a `shown` with equal bounds opens with OK
    // disabled.
    check();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return TimeSpan{start->value(), end->value()};
}

} // namespace harvik::gui
