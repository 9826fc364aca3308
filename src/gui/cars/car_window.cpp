/*
 * Runs the modal car editor over a private copy of the selection's car table. The constructor
 * builds the list, its buttons and the fields panel, and wires them together. Each action that
 * reshapes the list first unbinds the panel, changes copies_ and its default index through the
 * ruler helpers, then calls showCars. showCars rebuilds the list, and through showSelected it
 * rebinds the panel and enables only the buttons that fit the chosen row. Only applyAndClose
 * writes back to the selection; Cancel just rejects.
 */
#include "gui/cars/car_window.h"

#include "app/car_selection.h"
#include "gui/cars/car_fields_panel.h"
#include "gui/cars/car_texts.h"
#include "ruler/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace harvik::gui {
namespace {

namespace text = ruler::text;

// The default deletion question. No is the default button, so pressing Enter keeps the car, and
// only an explicit Yes returns true.
bool askWithWarningBox(QWidget* parent, const QString& question) {
    QMessageBox box(QMessageBox::Warning, qtText(text::kCarDeleteCaption), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QToolButton* toolButton(QWidget* parent, std::string_view hint) {
    auto* button = new QToolButton(parent);
    button->setToolTip(qtText(hint));
    return button;
}

QToolButton* textButton(QWidget* parent, const QString& caption, std::string_view hint) {
    QToolButton* button = toolButton(parent, hint);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow, std::string_view hint) {
    QToolButton* button = toolButton(parent, hint);
    button->setArrowType(arrow);
    return button;
}

} // namespace

// An empty confirm falls back to the warning box. copies_ is a CarTable of its own, so edits stay
// off the selection until OK.
CarWindow::CarWindow(app::CarSelection& selection, QWidget* parent, Confirm confirm)
    : QDialog(parent), selection_(selection),
      confirm_(confirm ? std::move(confirm) : Confirm(askWithWarningBox)),
      copies_(selection.table()) {
    setWindowTitle(qtText(text::kCarWindowCaption));
    setModal(true);
    auto* columns = new QHBoxLayout;

    auto* left = new QVBoxLayout;
    list_ = new QListWidget(this);
    auto* listCaption = new QLabel(qtText(text::kCarList), this);
    listCaption->setBuddy(list_);
    left->addWidget(listCaption);
    left->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    add_ = textButton(this, qtText(text::kCarAdd), text::kCarAddHint);
    delete_ = textButton(this, qtText(text::kCarDelete), text::kCarDeleteHint);
    default_ = textButton(this, qtText(car_hints::kDefault), text::kCarDefaultHint);
    default_->setCheckable(true);
    up_ = arrowButton(this, Qt::UpArrow, text::kCarUpHint);
    down_ = arrowButton(this, Qt::DownArrow, text::kCarDownHint);
    for (QToolButton* b : {add_, delete_, default_, up_, down_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    left->addLayout(buttons);
    columns->addLayout(left, 2);

    fields_ = new CarFieldsPanel(this);
    columns->addWidget(fields_, 3);

    auto* bottom = new QHBoxLayout;
    ok_ = new QPushButton(qtText(text::kCarOk), this);
    ok_->setToolTip(qtText(text::kCarOkHint));
    ok_->setDefault(true);
    cancel_ = new QPushButton(qtText(text::kCarCancel), this);
    cancel_->setToolTip(qtText(text::kCarCancelHint));
    bottom->addStretch(1);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel_);

    auto* page = new QVBoxLayout(this);
    page->addLayout(columns, 1);
    page->addLayout(bottom);

    connect(add_, &QToolButton::clicked, this, &CarWindow::addCar);
    connect(delete_, &QToolButton::clicked, this, &CarWindow::deleteCar);
    connect(default_, &QToolButton::clicked, this, &CarWindow::toggleDefaultMark);
    connect(up_, &QToolButton::clicked, this, [this] { moveCar(-1); });
    connect(down_, &QToolButton::clicked, this, [this] { moveCar(1); });
    connect(list_, &QListWidget::currentRowChanged, this, &CarWindow::showSelected);
    // The panel edits the record it is bound to, which is copies_.cars at the current row, so the
    // item's text is read back from there.
    connect(fields_, &CarFieldsPanel::descriptionEdited, this, [this] {
        if (QListWidgetItem* item = list_->currentItem())
            item->setText(QString::fromStdString(copies_.cars[list_->currentRow()].description));
    });
    connect(ok_, &QPushButton::clicked, this, &CarWindow::applyAndClose);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    showCars(ruler::carToSelect(copies_, selection_.current()));
}

void CarWindow::showCars(int selected) {
    // The fields let go of the record before the copies move.
    fields_->setCar(nullptr);
    // Clearing and refilling would emit currentRowChanged for intermediate rows and call
    // showSelected each time; showSelected runs once below instead.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (std::size_t i = 0; i < copies_.cars.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(copies_.cars[i].description));
        QFont font = item->font();
        // The default car is the one bold row; a defaultIndex matching no row leaves every row
        // plain.
        font.setBold(static_cast<int>(i) == copies_.defaultIndex);
        item->setFont(font);
        list_->addItem(item);
    }
    list_->setCurrentRow(selected);
    // On an empty list, selected is -1, no row is current, and showSelected unbinds the panel and
    // disables the row buttons.
    showSelected();
}

void CarWindow::showSelected() {
    const int row = list_->currentRow();
    const bool any = row >= 0 && row < static_cast<int>(copies_.cars.size());
    // Any row outside the copies, -1 included, unbinds the panel. Down is off on the last row:
    // with 3 cars, row 2 gives 2 + 1 < 3, false.
    fields_->setCar(any ? &copies_.cars[static_cast<std::size_t>(row)] : nullptr);
    delete_->setEnabled(any);
    default_->setEnabled(any);
    default_->setChecked(any && row == copies_.defaultIndex);
    up_->setEnabled(any && row > 0);
    down_->setEnabled(any && row + 1 < static_cast<int>(copies_.cars.size()));
}

void CarWindow::addCar() {
    // The panel lets go before emplace_back, which may reallocate cars. The new blank car is the
    // last row, and its description gets focus, fully selected, for typing over.
    fields_->setCar(nullptr);
    copies_.cars.emplace_back();
    showCars(static_cast<int>(copies_.cars.size()) - 1);
    fields_->description()->setFocus(Qt::OtherFocusReason);
    fields_->description()->selectAll();
}

void CarWindow::deleteCar() {
    const int row = list_->currentRow();
    if (row < 0)
        return;
    const auto index = static_cast<std::size_t>(row);
    if (!confirm_(this,
                  QString::fromStdString(text::deleteCarQuestion(copies_.cars[index].description))))
        return;
    fields_->setCar(nullptr);
    copies_.cars.erase(copies_.cars.begin() + row);
    // Cars after the removed row shift down by one, so the default index is recomputed for the
    // shorter list.
    copies_.defaultIndex = ruler::defaultAfterRemove(copies_.defaultIndex, row);
    // The selection stays on the same row, or moves to the new last row. Deleting row 2 of 3
    // selects row 1, and deleting the only car passes -1.
    showCars(std::min(row, static_cast<int>(copies_.cars.size()) - 1));
}

void CarWindow::toggleDefaultMark() {
    const int row = list_->currentRow();
    if (row < 0)
        return;
    copies_.defaultIndex = ruler::toggleDefault(copies_.defaultIndex, row);
    showCars(row);
}

void CarWindow::moveCar(int step) {
    const int from = list_->currentRow();
    const int to = from + step;
    // From row 0 a step of -1 gives to = -1 and is ignored, as is a step past the last row.
    if (from < 0 || to < 0 || to >= static_cast<int>(copies_.cars.size()))
        return;
    fields_->setCar(nullptr);
    std::swap(copies_.cars[static_cast<std::size_t>(from)],
              copies_.cars[static_cast<std::size_t>(to)]);
    copies_.defaultIndex = ruler::defaultAfterMove(copies_.defaultIndex, from, to);
    // The selection follows the moved car to its new row.
    showCars(to);
}

void CarWindow::applyAndClose() {
    // The current row goes along with the table, and it is -1 when the list is empty.
    selection_.replaceTable(copies_, list_->currentRow());
    accept();
}

void openCarWindow(app::CarSelection& selection, QWidget* parent) {
    CarWindow window(selection, parent);
    window.exec();
}

} // namespace harvik::gui
