#pragma once
// The car window ("Выбор автомобиля"), a modal dialog: the list of cars with add, delete,
// default mark and reordering, and the fields of the selected car. It works on copies: OK
// replaces the table and makes the selected car current; Отмена discards every change.

#include "ruler/car_table.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QToolButton;
class QPushButton;

namespace harvik::app {
class CarSelection;
}

namespace harvik::gui {

class CarFieldsPanel;

class CarWindow : public QDialog {
    Q_OBJECT
public:
    // Asks whether to delete a car; true for Yes.
    using Confirm = std::function<bool(QWidget* parent, const QString& question)>;

    // The list shows copies of the selection's cars, with the current car selected (else the
    // first). Without confirm the question is a warning box with Yes and No (No preselected).
    CarWindow(app::CarSelection& selection, QWidget* parent = nullptr, Confirm confirm = {});

    const ruler::CarTable& copies() const { return copies_; }
    QListWidget* list() const { return list_; }
    CarFieldsPanel* fields() const { return fields_; }
    QToolButton* addButton() const { return add_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* defaultButton() const { return default_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void addCar();
    void deleteCar();
    void toggleDefaultMark();
    void moveCar(int step);
    // The list again from the copies, with the row selected (-1: none).
    void showCars(int selected);
    void showSelected();
    void applyAndClose();

    app::CarSelection& selection_;
    Confirm confirm_;
    ruler::CarTable copies_;
    QListWidget* list_ = nullptr;
    CarFieldsPanel* fields_ = nullptr;
    QToolButton* add_ = nullptr;
    QToolButton* delete_ = nullptr;
    QToolButton* default_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the car window over parent and waits until it closes.
void openCarWindow(app::CarSelection& selection, QWidget* parent);

} // namespace harvik::gui
