#pragma once
// A number field of the car window bound to one field of a car record: an empty field stores
// "not given", a filled one its value kept within the field's range (integers rounded); typing
// accepts only what can become a number of the field.

#include "ruler/car_table.h"

#include <QLineEdit>

namespace harvik::gui {

class CarNumberField : public QLineEdit {
    Q_OBJECT
public:
    CarNumberField(ruler::CarField field, QWidget* parent = nullptr);

    // The record it shows and edits; none: empty.
    void bind(ruler::CarRecord* car);
    ruler::CarField field() const { return field_; }

private:
    void store(const QString& text);
    void showStored();

    ruler::CarField field_;
    ruler::CarRecord* car_ = nullptr;
};

} // namespace harvik::gui
