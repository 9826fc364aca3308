/*
 * Edits a copy of a BoxLook: the constructor lays out a grid with one group of widgets for the
 * background, a pseudo-transparency check box, and one group for the frame. addPart builds the
 * same widgets for either part and binds them to four fields of look_ through member pointers.
 * chooseColour changes one colour and its swatch. Each widget writes into look_ as soon as it
 * changes, so look() returns the edits whether the dialog was accepted or cancelled, and the
 * caller checks the dialog's result.
 */
#include "gui/chart/box_setup_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace harvik::gui::chart {
namespace {

// The icon size is set to the pixmap's so the 32 by 12 swatch is not scaled. A later call replaces
// the earlier swatch.
void paintSwatch(QPushButton* button, const QColor& colour) {
    QPixmap swatch(32, 12);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

} // namespace

BoxSetupDialog::BoxSetupDialog(const BoxLook& look, QWidget* parent)
    : QDialog(parent), look_(look) {
    setWindowTitle(QStringLiteral("Настройка блока"));
    auto* grid = new QGridLayout;
    // addPart fills row and row + 1, so the background takes rows 0 and 1, the pseudo-transparency
    // box row 2, and the frame starts at row 3.
    addPart(grid, 0, QStringLiteral("&Фон"), QStringLiteral("Цвет фона как у &графика"),
            &BoxLook::BgVisible, &BoxLook::BgColor, &BoxLook::BgColorAsChart,
            &BoxLook::BgTransparency);
    auto* pseudo = new QCheckBox(QStringLiteral("&Псевдопрозрачность"));
    pseudo->setToolTip(QStringLiteral("Смешивать цвет фона с цветом графика вместо наложения"));
    pseudo->setChecked(look_.BgPseudoTrans);
    // Like every widget here, this writes straight to look_. Neither OK nor Cancel copies anything
    // back.
    connect(pseudo, &QCheckBox::toggled, this, [this](bool on) { look_.BgPseudoTrans = on; });
    grid->addWidget(pseudo, 2, 1, 1, 3);
    addPart(grid, 3, QStringLiteral("&Рамка"), QStringLiteral("Цвет рамки как у &оси"),
            &BoxLook::RectVisible, &BoxLook::RectColor, &BoxLook::RectColorAsAxis,
            &BoxLook::RectTransparency);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

// The background and the frame differ only in the captions and in which fields of look_ the member
// pointers select. The widgets read those fields once at start and write them on every change.
void BoxSetupDialog::addPart(QGridLayout* grid, int row, const QString& caption,
                             const QString& asOwnerCaption, bool BoxLook::*visible,
                             QColor BoxLook::*colour, bool BoxLook::*asOwner,
                             int BoxLook::*transparency) {
    auto* shown = new QCheckBox(caption);
    shown->setChecked(look_.*visible);
    auto* colourButton = new QPushButton(QStringLiteral("Ц&вет…"));
    paintSwatch(colourButton, look_.*colour);
    auto* sameAsOwner = new QCheckBox(asOwnerCaption);
    sameAsOwner->setChecked(look_.*asOwner);
    auto* transparencyLabel = new QLabel(QStringLiteral("Прозрачность, %:"));
    auto* transparencyBox = new QSpinBox;
    transparencyBox->setRange(0, 100);
    transparencyBox->setValue(look_.*transparency);
    transparencyLabel->setBuddy(transparencyBox);

    // Reads the state from look_ rather than from the widgets. With the part hidden, only the
    // visibility box stays enabled. The colour button is also disabled while the part takes its
    // owner's colour. The widget pointers are captured by value and become children of the dialog
    // once the layout is installed.
    const auto enable = [=, this] {
        const bool on = look_.*visible;
        colourButton->setEnabled(on && !(look_.*asOwner));
        for (QWidget* w :
             std::initializer_list<QWidget*>{sameAsOwner, transparencyLabel, transparencyBox})
            w->setEnabled(on);
    };
    connect(shown, &QCheckBox::toggled, this, [=, this](bool on) {
        look_.*visible = on;
        enable();
    });
    connect(sameAsOwner, &QCheckBox::toggled, this, [=, this](bool on) {
        look_.*asOwner = on;
        enable();
    });
    connect(transparencyBox, &QSpinBox::valueChanged, this,
            [this, transparency](int v) { look_.*transparency = v; });
    connect(colourButton, &QPushButton::clicked, this,
            [this, colourButton, colour] { chooseColour(colourButton, colour); });
    // The check boxes were set before the connections existed, so no toggled signal ran, and the
    // enabled states are set here once.
    enable();

    grid->addWidget(shown, row, 0);
    grid->addWidget(colourButton, row, 1);
    // Spans columns 2 and 3 so this part uses the same four columns as the pseudo-transparency
    // box, which spans 1 to 3.
    grid->addWidget(sameAsOwner, row, 2, 1, 2);
    grid->addWidget(transparencyLabel, row + 1, 1);
    grid->addWidget(transparencyBox, row + 1, 2);
}

// Uses ChooseColor when it is set, and otherwise the system dialog, whose invalid colour means
// cancel. A cancel leaves both the field and the swatch unchanged.
void BoxSetupDialog::chooseColour(QPushButton* button, QColor BoxLook::*colour) {
    std::optional<QColor> chosen;
    if (ChooseColor) {
        chosen = ChooseColor(look_.*colour);
    } else {
        const QColor c = QColorDialog::getColor(look_.*colour, this);
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    look_.*colour = *chosen;
    paintSwatch(button, *chosen);
}

} // namespace harvik::gui::chart
