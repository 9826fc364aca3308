/*
 * Builds the car window's form and keeps it in step with one CarRecord. The constructor lays out
 * the fields and connects each editor so that user changes go straight into the record. setCar
 * fills every editor from a record while loading_ is set, and the handlers skip writing while that
 * flag holds. Number fields are kept in numbers_ and bound to the record together. The firing
 * order, the ignition type and the polarity strip work together: showPolarities rebuilds the strip
 * from the stored order, and takePolarities copies the strip's signs back into the record.
 */
#include "gui/cars/car_fields_panel.h"

#include "gui/cars/car_number_field.h"
#include "gui/cars/car_texts.h"
#include "gui/cars/polarity_strip.h"
#include "ruler/cylinders.h"
#include "ruler/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QValidator>

namespace harvik::gui {
namespace {

using ruler::CarField;
namespace text = ruler::text;

// Refuses what would break the description's section line in Car.ini.
class DescriptionValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The whole text is checked on every edit; Invalid refuses the keystroke, so the field never
    // holds text the record would reject.
    State validate(QString& input, int&) const override {
        return ruler::isValidCarDescription(input.toStdString()) ? Acceptable : Invalid;
    }
};

const QColor kExhaust(244, 52, 50);
const QColor kIntake(53, 52, 241);

// Text in the zone's colour while enabled; a disabled field greys as every other.
void paintZone(QWidget* widget, const QColor& colour) {
    // Only the Active and Inactive groups are changed, which leaves the Disabled colours to the
    // style.
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, colour);
        palette.setColor(group, QPalette::WindowText, colour);
    }
    widget->setPalette(palette);
}

// The buddy's tooltip is copied when the label is made, so the buddy must get its tooltip first.
QLabel* caption(std::string_view text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(qtText(text), parent);
    label->setBuddy(buddy);
    label->setToolTip(buddy->toolTip());
    return label;
}

} // namespace

CarFieldsPanel::CarFieldsPanel(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    description_ = new QLineEdit(this);
    description_->setMaxLength(static_cast<int>(ruler::kCarDescriptionChars));
    description_->setValidator(new DescriptionValidator(description_));
    description_->setToolTip(qtText(text::kCarDescriptionHint));
    auto* format = new QLabel(qtText(text::kCarDescriptionLabel), this);
    // A disabled label is drawn greyed, as a hint rather than a caption.
    format->setEnabled(false);
    grid->addWidget(caption(text::kCarDescription, description_, this), 0, 0);
    grid->addWidget(format, 0, 1, 1, 3, Qt::AlignRight);
    grid->addWidget(description_, 1, 0, 1, 4);

    auto* idleRow = new QHBoxLayout;
    CarNumberField* idle = addNumber(CarField::IdleRpm, text::kCarIdleHint);
    CarNumberField* tolerance = addNumber(CarField::IdleTolerance, text::kCarIdleToleranceHint);
    idleRow->addWidget(caption(text::kCarIdle, idle, this));
    idleRow->addWidget(idle);
    idleRow->addWidget(caption(text::kCarIdleTolerance, tolerance, this));
    idleRow->addWidget(tolerance);
    idleRow->addStretch(1);
    ignition_ = new QComboBox(this);
    // The item index is later cast to IgnitionType, so this list must follow that enum's order.
    for (std::string_view type : text::kIgnitionTypes)
        ignition_->addItem(qtText(type));
    ignition_->setToolTip(qtText(text::kCarIgnitionHint));
    idleRow->addWidget(caption(text::kCarIgnition, ignition_, this));
    idleRow->addWidget(ignition_);
    idleRow->addStretch(1);
    CarNumberField* spark = addNumber(CarField::SparkAngle, text::kCarSparkHint);
    idleRow->addWidget(caption(text::kCarSpark, spark, this));
    idleRow->addWidget(spark);
    grid->addLayout(idleRow, 2, 0, 1, 4);

    order_ = new QComboBox(this);
    order_->setEditable(true);
    // Typed orders are not added to the list, which holds only the offered ones.
    order_->setInsertPolicy(QComboBox::NoInsert);
    // The empty first entry stands for a record without a firing order.
    order_->addItem(QString());
    for (std::string_view offered : ruler::offeredFiringOrders())
        order_->addItem(qtText(offered));
    order_->lineEdit()->setMaxLength(static_cast<int>(ruler::kCarOrderChars));
    order_->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), order_));
    order_->setCompleter(nullptr); // what is typed is the order, not the first list entry
    order_->setToolTip(qtText(text::kCarOrderHint));
    // The red frame's style sheet keeps the field's height.
    order_->setFixedHeight(order_->sizeHint().height());
    polarities_ = new PolarityStrip(this);
    // Keeping its size when hidden stops the row from collapsing when the ignition is not DIS.
    QSizePolicy keepRow = polarities_->sizePolicy();
    keepRow.setRetainSizeWhenHidden(true);
    polarities_->setSizePolicy(keepRow);
    // One line of text high.
    polarities_->setFixedHeight(fontMetrics().height());
    // The signs stand under the numbers of the order's text wherever the style puts it.
    order_->lineEdit()->installEventFilter(this);
    grid->addWidget(caption(text::kCarOrder, order_, this), 3, 0, 1, 2);
    grid->addWidget(order_, 3, 2, 1, 2);
    grid->addWidget(polarities_, 4, 2, 1, 2);

    // buildValveGroup creates vvt_, so it must run before vvt_ is connected below.
    grid->addWidget(buildCrankGroup(), 5, 0, 1, 2);
    grid->addWidget(buildValveGroup(), 5, 2, 1, 2);
    grid->setRowStretch(6, 1);

    // textEdited comes only from the user, not from setText. The list is told only when the record
    // accepted the text.
    connect(description_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (car_ && ruler::setCarDescription(*car_, typed.toStdString()))
            emit descriptionEdited();
    });
    // This signal also fires when setCar sets the index, hence the loading_ guard. An index of -1
    // means no current item.
    connect(ignition_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (loading_ || !car_ || index < 0)
            return;
        car_->ignition = static_cast<ruler::IgnitionType>(index);
        showPolarities(true);
    });
    connect(order_, &QComboBox::editTextChanged, this, &CarFieldsPanel::orderEdited);
    // A click on a sign goes into the record at once.
    connect(polarities_, &PolarityStrip::toggled, this, [this] {
        if (car_)
            takePolarities();
    });
    connect(vvt_, &QCheckBox::stateChanged, this, [this](int state) {
        if (loading_ || !car_)
            return;
        // Partly checked means not given; otherwise checked stores 1 and unchecked 0.
        car_->vvt = state == Qt::PartiallyChecked ? ruler::kVvtNotGiven : state == Qt::Checked;
    });
    // Starts with no record: empty fields, disabled.
    setCar(nullptr);
}

CarNumberField* CarFieldsPanel::addNumber(CarField field, std::string_view hint) {
    // Parented to the panel at first; the group builders move their fields into their boxes.
    auto* number = new CarNumberField(field, this);
    number->setToolTip(qtText(hint));
    // Wide enough for "-0000.00" plus 12 pixels of frame and padding.
    number->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0000.00")) + 12);
    // Registering the field here is what lets setCar bind it.
    numbers_[field] = number;
    return number;
}

QWidget* CarFieldsPanel::buildCrankGroup() {
    auto* group = new QGroupBox(qtText(text::kCarCrankGroup), this);
    auto* grid = new QGridLayout(group);
    const std::pair<CarField, std::pair<std::string_view, std::string_view>> rows[] = {
        {CarField::ToothCount, {text::kCarToothCount, car_hints::kToothCount}},
        {CarField::ToothSkip, {text::kCarToothSkip, car_hints::kToothSkip}},
        {CarField::ToothTdp, {text::kCarToothTdp, car_hints::kToothTdp}},
    };
    int row = 0;
    for (const auto& [field, texts] : rows) {
        CarNumberField* number = addNumber(field, texts.second);
        number->setParent(group);
        grid->addWidget(caption(texts.first, number, group), row, 0);
        grid->addWidget(number, row++, 1);
    }
    return group;
}

QWidget* CarFieldsPanel::buildValveGroup() {
    auto* group = new QGroupBox(qtText(text::kCarValveGroup), this);
    auto* grid = new QGridLayout(group);
    struct Cell {
        CarField field;
        std::string_view caption;
        std::string_view hint;
        QColor colour;
    };
    const Cell cells[] = {
        {CarField::OC, text::kCarOC, car_hints::kOC, kExhaust},
        {CarField::OO, text::kCarOO, car_hints::kOO, kIntake},
        {CarField::CO, text::kCarCO, car_hints::kCO, kExhaust},
        {CarField::CC, text::kCarCC, car_hints::kCC, kIntake},
    };
    // k / 2 is the row and (k % 2) * 2 the label column: OC and OO fill row 0, CO and CC row 1.
    // Each value sits right of its label.
    for (int k = 0; k < 4; ++k) {
        const Cell& cell = cells[k];
        CarNumberField* number = addNumber(cell.field, cell.hint);
        number->setParent(group);
        QLabel* label = caption(cell.caption, number, group);
        paintZone(number, cell.colour);
        paintZone(label, cell.colour);
        grid->addWidget(label, k / 2, (k % 2) * 2);
        grid->addWidget(number, k / 2, (k % 2) * 2 + 1);
    }
    CarNumberField* valves = addNumber(CarField::ValveCount, car_hints::kValveCount);
    valves->setParent(group);
    grid->addWidget(caption(text::kCarValveCount, valves, group), 2, 0);
    grid->addWidget(valves, 2, 1);
    vvt_ = new QCheckBox(qtText(text::kCarVvt), group);
    vvt_->setTristate(true);
    vvt_->setToolTip(qtText(car_hints::kVvt));
    grid->addWidget(vvt_, 2, 2, 1, 2);
    return group;
}

bool CarFieldsPanel::eventFilter(QObject* watched, QEvent* event) {
    // Lines the strip up with the text of the order's line edit whenever the style moves or
    // resizes that edit inside the combo box.
    if (watched == order_->lineEdit() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        constexpr int kLineEditTextMargin = 2; // QLineEdit's own space before its text
        polarities_->setContentsMargins(order_->lineEdit()->x() + kLineEditTextMargin, 0, 0, 0);
    }
    return QWidget::eventFilter(watched, event);
}

void CarFieldsPanel::setCar(ruler::CarRecord* car) {
    car_ = car;
    // While loading_ is set the handlers leave the record untouched, so showing a record never
    // rewrites it.
    loading_ = true;
    description_->setText(car ? QString::fromStdString(car->description) : QString());
    for (const auto& [field, number] : numbers_)
        number->bind(car);
    ignition_->setCurrentIndex(car ? static_cast<int>(car->ignition) : 0);
    order_->setEditText(car ? QString::fromStdString(car->firingOrder) : QString());
    setOrderRed(false);
    // A vvt of 1 is checked; any other value but kVvtNotGiven is unchecked.
    vvt_->setCheckState(!car                              ? Qt::Unchecked
                        : car->vvt == ruler::kVvtNotGiven ? Qt::PartiallyChecked
                        : car->vvt == 1                   ? Qt::Checked
                                                          : Qt::Unchecked);
    // Shows the stored polarities without writing them back.
    showPolarities(false);
    loading_ = false;
    // Disabling the panel greys every child field when there is no record.
    setEnabled(car != nullptr);
}

// editTextChanged also fires for setEditText, hence the loading_ guard.
void CarFieldsPanel::orderEdited(const QString& typed) {
    if (loading_ || !car_)
        return;
    const bool stored = ruler::setCarFiringOrder(*car_, typed.toStdString());
    // A refused order gets the red frame and leaves the polarities as they were.
    setOrderRed(!stored);
    if (stored)
        showPolarities(true);
}

void CarFieldsPanel::setOrderRed(bool red) {
    orderRed_ = red;
    // An empty style sheet gives the combo box back its normal frame.
    order_->setStyleSheet(red ? QStringLiteral("QComboBox { border: 1px solid red; }") : QString());
}

void CarFieldsPanel::showPolarities(bool takeIntoRecord) {
    // An order that does not parse, or any ignition but DIS, gives the strip no positions.
    const bool dis = car_ && car_->ignition == ruler::IgnitionType::Dis;
    const auto cylinders = dis ? ruler::parseFiringOrder(car_->firingOrder) : std::nullopt;
    polarities_->setOrder(cylinders.value_or(std::vector<std::uint8_t>{}),
                          cylinders ? ruler::polarityForOrder(*car_) : std::string());
    polarities_->setVisible(dis);
    if (dis && takeIntoRecord)
        takePolarities();
}

void CarFieldsPanel::takePolarities() {
    // Signs beyond the positions shown stay, so that a shorter order typed on the way to a
    // longer one loses none of them.
    const std::string shown = polarities_->signs();
    const std::string& stored = car_->sparkPolarity;
    // With 2 signs shown and 4 stored, the result is the 2 shown followed by the stored last 2.
    // With more shown than stored, the shown signs replace them all.
    car_->sparkPolarity = shown + stored.substr(std::min(shown.size(), stored.size()));
}

} // namespace harvik::gui
