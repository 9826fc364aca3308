/*
 * Binds a line edit to one numeric field of a CarRecord. Every user edit is parsed and stored at
 * once. When editing ends, or when a record is bound, the field shows the stored value again, so
 * any value the record refused is replaced by the one it kept.
 */
#include "gui/cars/car_number_field.h"

#include <QRegularExpressionValidator>

#include <cmath>

namespace harvik::gui {

CarNumberField::CarNumberField(ruler::CarField field, QWidget* parent)
    : QLineEdit(parent), field_(field) {
    const ruler::CarFieldRange range = ruler::carFieldRange(field);
    // Digits before the point come from the larger magnitude of the range. For -90 … 720 that is
    // floor(log10 720) + 1 = 3, giving the pattern -?\d{0,3}([.,]\d{0,2})?.
    const int digits = static_cast<int>(std::log10(std::max(std::abs(range.low), range.high))) + 1;
    const QString pattern = QStringLiteral("%1\\d{0,%2}%3")
                                .arg(range.low < 0 ? QStringLiteral("-?") : QString())
                                .arg(digits)
                                .arg(range.integer ? QString() : QStringLiteral("([.,]\\d{0,2})?"));
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    connect(this, &QLineEdit::textEdited, this, &CarNumberField::store);
    connect(this, &QLineEdit::editingFinished, this, &CarNumberField::showStored);
}

void CarNumberField::bind(ruler::CarRecord* car) {
    car_ = car;
    showStored();
}

void CarNumberField::store(const QString& text) {
    if (!car_)
        return;
    if (text.isEmpty()) {
        // An empty field clears the value in the record.
        ruler::setCarField(*car_, field_, std::nullopt);
        return;
    }
    bool ok = false;
    // A comma is accepted as the decimal point.
    const double value = QString(text).replace(',', '.').toDouble(&ok);
    if (ok) // a lone sign or point waits for its digits
        ruler::setCarField(*car_, field_, value);
}

void CarNumberField::showStored() {
    const auto value = car_ ? ruler::carFieldValue(*car_, field_) : std::nullopt;
    // Up to 15 significant digits, so a stored value is shown as exactly as a double allows.
    setText(value ? QString::number(*value, 'g', 15) : QString());
}

} // namespace harvik::gui
