#pragma once
// The car window's fields of one car record: description, idle speed, ignition, spark advance,
// firing order with the DIS polarities, crank sensor and valve timing. Every change is written
// into the record at once; without a record every field is empty and disabled.

#include "ruler/car_table.h"

#include <QWidget>

#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace harvik::gui {

class CarNumberField;
class PolarityStrip;

class CarFieldsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CarFieldsPanel(QWidget* parent = nullptr);

    // The record shown and edited (it must stay in place until the next call); none when null.
    void setCar(ruler::CarRecord* car);

    QLineEdit* description() const { return description_; }
    CarNumberField* numberField(ruler::CarField field) const { return numbers_.at(field); }
    QComboBox* ignition() const { return ignition_; }
    QComboBox* firingOrder() const { return order_; }
    bool orderFrameRed() const { return orderRed_; }
    PolarityStrip* polarities() const { return polarities_; }
    QCheckBox* vvt() const { return vvt_; }

signals:
    // The description was edited (the list shows it).
    void descriptionEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCrankGroup();
    QWidget* buildValveGroup();
    CarNumberField* addNumber(ruler::CarField field, std::string_view hint);
    void orderEdited(const QString& text);
    void setOrderRed(bool red);
    // The polarity labels for the record's order, shown for a DIS ignition only; after a user's
    // change the record's polarities are taken from them.
    void showPolarities(bool takeIntoRecord);
    void takePolarities();

    ruler::CarRecord* car_ = nullptr;
    bool loading_ = false;
    QLineEdit* description_ = nullptr;
    std::map<ruler::CarField, CarNumberField*> numbers_;
    QComboBox* ignition_ = nullptr;
    QComboBox* order_ = nullptr;
    bool orderRed_ = false;
    PolarityStrip* polarities_ = nullptr;
    QCheckBox* vvt_ = nullptr;
};

} // namespace harvik::gui
